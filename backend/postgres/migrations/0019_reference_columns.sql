-- The readable-reference rule (0013_readable_references.sql) reads one list of reference columns instead of the
-- declared foreign keys alone: a tenant's "property_id" becomes a foreign key (existing rows stay as they are, not
-- valid yet for the constraint; every new write is checked), and the summaries' "property_id" and "parent_id",
-- which the platform's counts write in their own order, name properties without one.
begin;

alter table public.tenants
  add constraint tenants_property_id_fkey foreign key (property_id) references public.properties (property_id) not valid;

create trigger tenants_owner_references before insert or update on public.tenants
  for each row execute function rules.refuse_foreign_references('property_id', 'properties', 'property_id');

-- Every column that names a row of a public table by that table's key.
create table rules.reference_columns (
  tbl text not null,
  col text not null,
  parent text not null,
  parent_col text not null,
  primary key (tbl, col)
);
revoke all on rules.reference_columns from public;
-- Read by the check below, which runs as the caller so that the parent table's own read policy decides.
grant select on rules.reference_columns to anon, authenticated, service_role;

insert into rules.reference_columns (tbl, col, parent, parent_col)
  select k.relname::text, a.attname::text, pk.relname::text, pa.attname::text
  from pg_catalog.pg_constraint c
  join pg_catalog.pg_class k on k.oid = c.conrelid
  join pg_catalog.pg_namespace n on n.oid = k.relnamespace
  join pg_catalog.pg_class pk on pk.oid = c.confrelid
  join pg_catalog.pg_attribute a on a.attrelid = c.conrelid and a.attnum = c.conkey[1]
  join pg_catalog.pg_attribute pa on pa.attrelid = c.confrelid and pa.attnum = c.confkey[1]
  where n.nspname = 'public' and c.contype = 'f' and cardinality(c.conkey) = 1;
insert into rules.reference_columns (tbl, col, parent, parent_col) values
  ('summary_counts', 'property_id', 'properties', 'property_id'),
  ('summary_counts', 'parent_id', 'properties', 'property_id');

-- Not security definer: the parent row is looked up under the caller's row policies.
create or replace function rules.refuse_unreadable_references() returns trigger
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
  for ref in select r.col, r.parent, r.parent_col from rules.reference_columns r where r.tbl = tg_table_name loop
    value := to_jsonb(new) ->> ref.col;
    if value is not null then
      execute format('select exists (select 1 from public.%I r where r.%I::text = $1)', ref.parent, ref.parent_col)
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
  for tbl in select distinct r.tbl from rules.reference_columns r
             where not exists (select 1 from pg_catalog.pg_trigger g
                               where g.tgrelid = ('public.' || quote_ident(r.tbl))::regclass
                                 and g.tgname = r.tbl || '_readable_references') loop
    execute format('create trigger %I before insert or update on public.%I for each row execute function '
                   'rules.refuse_unreadable_references()', tbl || '_readable_references', tbl);
  end loop;
end
$$;

commit;
