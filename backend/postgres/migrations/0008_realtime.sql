-- The app's one realtime channel follows the signed-in user's own "users" row; row changes reach a subscriber
-- through the row policies.
begin;

do $$
declare
  publication constant text := 'supabase_realtime';
begin
  if not exists (select 1 from pg_publication where pubname = publication) then
    execute format('create publication %I', publication);
  end if;
  execute format('alter publication %I add table public.users', publication);
end
$$;

commit;
