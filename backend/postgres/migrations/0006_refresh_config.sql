-- The one remote procedure: the server time (UTC, "Z") and the offline grace period, for any caller with the key.
begin;

create function public.get_refresh_config() returns json
language sql stable set search_path = ''
as $$
  select json_build_object(
    'server_now', to_char(clock_timestamp() at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"'),
    'grace_period_seconds', 604800,
    'grace_period_display', json_build_object('value', 7, 'unit', 'days'))
$$;

revoke all on function public.get_refresh_config() from public;
grant execute on function public.get_refresh_config() to anon, authenticated, service_role;

commit;
