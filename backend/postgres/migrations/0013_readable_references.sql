-- A write names in a reference column only a row its caller may read, or one the same statement made before it:
-- naming a row is no way to read it (a contract naming a tenant would open the tenant to its writer). One check
-- for every single-column foreign key of the public tables, read from the catalogue, run as the caller so that
-- the parent table's own read policy decides. It runs after the owner-reference triggers (names sort after them)
-- and before the write guards. The tenant read rule follows only contracts on the caller's granted nodes.
begin;

-- Not security definer: the parent row is looked up under the caller's row policies.
create function rules.refuse_unreadable_references() returns trigger
language plpgsql set search_path = ''
as $$
declare
  ref record;
  value text;
  readable boolean;
begin
  if current_user not in ('anon', 'authenticated') then
    return new;
  end if;
  for ref in
    select a.attname as col, c.confrelid::regclass::text as parent, pa.attname as parent_col
    from pg_catalog.pg_constraint c
    join pg_catalog.pg_attribute a on a.attrelid = c.conrelid and a.attnum = c.conkey[1]
    join pg_catalog.pg_attribute pa on pa.attrelid = c.confrelid and pa.attnum = c.confkey[1]
    where c.conrelid = tg_relid and c.contype = 'f' and cardinality(c.conkey) = 1
  loop
    value := to_jsonb(new) ->> ref.col;
    if value is not null then
      execute format('select exists (select 1 from %s r where r.%I::text = $1)', ref.parent, ref.parent_col)
        into readable using value;
      if not readable then
        raise insufficient_privilege
          using message = format('new row violates row-level security policy for table "%s"', tg_table_name);
      end if;
    end if;
  end loop;
  return new;
end
$$;

do $$
declare
  tbl text;
begin
  for tbl in
    select distinct k.relname::text from pg_catalog.pg_constraint c
    join pg_catalog.pg_class k on k.oid = c.conrelid join pg_catalog.pg_namespace n on n.oid = k.relnamespace
    where n.nspname = 'public' and c.contype = 'f'
  loop
    execute format('create trigger %I before insert or update on public.%I for each row execute function '
                   'rules.refuse_unreadable_references()', tbl || '_readable_references', tbl);
  end loop;
end
$$;

create or replace function rules.reads_tenant_contract(tenant text) returns boolean
language sql stable security definer set search_path = ''
as $$
  select exists (select 1 from public.lease_contracts c
                 where c.tenant_id = tenant and c.user_id = rules.caller_owner()
                   and coalesce(rules.is_granted(c.property_id), false))
$$;

revoke all on function rules.refuse_unreadable_references() from public;
grant execute on function rules.refuse_unreadable_references() to anon, authenticated, service_role;

commit;
