-- Accounts in the database: a blocked user writes nothing, and the address of a "users" row belongs to whoever
-- verified it. The account functions run with the service role and are not held by these rules.
begin;

create function rules.caller_is_blocked() returns boolean
language sql stable security definer set search_path = ''
as $$
  select coalesce((select u.is_blocked from public.users u where u.user_id = (select auth.uid())::text), false)
$$;

-- The address of the caller's account, as the auth service verified it.
create function rules.caller_account_email() returns text
language sql stable security definer set search_path = ''
as $$
  select a.email from auth.users a where a.id = (select auth.uid())
$$;

revoke all on function rules.caller_is_blocked(), rules.caller_account_email() from public;
grant execute on function rules.caller_is_blocked(), rules.caller_account_email() to anon, authenticated, service_role;

-- Restrictive, so they hold beside every table's own policies: an insert or a change is refused (42501), a delete
-- reaches no row. Reads stay, so that the client still learns of the block and signs out.
do $$
declare
  t text;
begin
  foreach t in array array['users', 'properties', 'property_logs', 'tenants', 'lease_contracts', 'lease_agreements',
                           'lease_payments', 'user_property_access', 'summary_counts', 'summary_count_totals'] loop
    execute format('create policy %I on public.%I as restrictive for insert to authenticated'
                   ' with check (not rules.caller_is_blocked())', t || '_not_blocked_insert', t);
    execute format('create policy %I on public.%I as restrictive for update to authenticated'
                   ' using (true) with check (not rules.caller_is_blocked())', t || '_not_blocked_update', t);
    execute format('create policy %I on public.%I as restrictive for delete to authenticated'
                   ' using (not rules.caller_is_blocked())', t || '_not_blocked_delete', t);
  end loop;
end
$$;

create policy app_objects_not_blocked_insert on storage.objects as restrictive for insert to authenticated
  with check (not rules.caller_is_blocked());
create policy app_objects_not_blocked_update on storage.objects as restrictive for update to authenticated
  using (true) with check (not rules.caller_is_blocked());
create policy app_objects_not_blocked_delete on storage.objects as restrictive for delete to authenticated
  using (not rules.caller_is_blocked());

-- A user's own new row carries no address or the account's own; afterwards the address is locked like the role.
create policy users_insert_own_address on public.users as restrictive for insert to authenticated
  with check (email is null or lower(email) = lower(rules.caller_account_email()));

create function rules.refuse_email_change() returns trigger
language plpgsql set search_path = ''
as $$
begin
  if current_user in ('anon', 'authenticated') and new.email is distinct from old.email then
    raise insufficient_privilege using message = 'permission denied to change "email" of table "users"';
  end if;
  return new;
end
$$;

create trigger users_locked_email before update on public.users
  for each row execute function rules.refuse_email_change();

commit;
