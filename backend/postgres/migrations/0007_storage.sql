-- The three public buckets. An object under a record's folder ("properties/<id>/", "tenants/<id>/",
-- "contracts/<id>/") is written only by a caller whose owner owns every object already in that folder, and who
-- may change the record once it exists; before the record exists, an empty folder is anyone's who is signed in.
-- A record of another owner with the same id takes over none of the objects. A session reads an object of the
-- caller's owner, while the caller may read its record once that exists. Nothing is written outside the record
-- folders. Every app upload replaces an existing object (an insert with an on-conflict update), so the insert
-- and update rules are one.
begin;

insert into storage.buckets (id, name, public) values
  ('property-files', 'property-files', true),
  ('tenant-files', 'tenant-files', true),
  ('contract-files', 'contract-files', true)
on conflict (id) do update set public = true;

-- Not empty, at most 1024 bytes, no leading or trailing "/", no empty, "." or ".." segment, no backslash or
-- control character.
create function rules.object_name_ok(name text) returns boolean
language sql immutable set search_path = ''
as $$
  select name is not null and name <> '' and octet_length(name) <= 1024
         and left(name, 1) <> '/' and right(name, 1) <> '/'
         and strpos(name, chr(92)) = 0 and name !~ '[\x01-\x1f]'
         and not ('' = any (string_to_array(name, '/')) or '.' = any (string_to_array(name, '/'))
                  or '..' = any (string_to_array(name, '/')))
$$;

-- The table of the record whose folder holds the object, or null outside the record folders.
create function rules.object_record_table(name text) returns text
language sql immutable set search_path = ''
as $$
  select case when cardinality(storage.foldername(name)) >= 2 and (storage.foldername(name))[2] <> '' then
    case (storage.foldername(name))[1]
      when 'properties' then 'properties'
      when 'tenants' then 'tenants'
      when 'contracts' then 'lease_contracts'
    end
  end
$$;

create function rules.record_exists(tbl text, id text) returns boolean
language sql stable security definer set search_path = ''
as $$
  select case tbl
    when 'properties' then exists (select 1 from public.properties r where r.property_id = id)
    when 'tenants' then exists (select 1 from public.tenants r where r.tenant_id = id)
    when 'lease_contracts' then exists (select 1 from public.lease_contracts r where r.contract_id = id)
    else false
  end
$$;

-- The read rule of the record's table (as in 0003_row_policies.sql).
create function rules.reads_record(tbl text, id text) returns boolean
language sql stable security definer set search_path = ''
as $$
  select case tbl
    when 'properties' then exists (select 1 from public.properties r where r.property_id = id
      and rules.reads_portfolio_row('visible_node', r.user_id, r.property_id, null, null, null, r.created_by))
    when 'tenants' then exists (select 1 from public.tenants r where r.tenant_id = id
      and rules.reads_portfolio_row('tenant', r.user_id, r.property_id, null, null, r.tenant_id))
    when 'lease_contracts' then exists (select 1 from public.lease_contracts r where r.contract_id = id
      and rules.reads_portfolio_row('contract', r.user_id, r.property_id, r.contract_id, null, r.tenant_id))
    else false
  end
$$;

-- The update rule of the record's table: the caller reads it and it passes the insert rule.
create function rules.changes_record(tbl text, id text) returns boolean
language sql stable security definer set search_path = ''
as $$
  select rules.reads_record(tbl, id) and case tbl
    when 'properties' then exists (select 1 from public.properties r where r.property_id = id
      and rules.writes_portfolio_row(true, r.user_id, r.property_id, r.parent_id))
    when 'tenants' then exists (select 1 from public.tenants r where r.tenant_id = id
      and rules.writes_portfolio_row(true, r.user_id, r.property_id, null))
    when 'lease_contracts' then exists (select 1 from public.lease_contracts r where r.contract_id = id
      and rules.writes_portfolio_row(true, r.user_id, r.property_id, null))
    else false
  end
$$;

-- Whether an object of someone outside the caller's portfolio lies under the prefix in the bucket.
create function rules.foreign_object_under(bucket text, prefix text) returns boolean
language sql stable security definer set search_path = ''
as $$
  select exists (select 1 from storage.objects o
                 where o.bucket_id = bucket and left(o.name, length(prefix)) = prefix
                   and (o.owner is null or rules.owner_of(o.owner::text) is distinct from rules.caller_owner()))
$$;

create function rules.app_bucket(bucket text) returns boolean
language sql immutable set search_path = ''
as $$
  select bucket in ('property-files', 'tenant-files', 'contract-files')
$$;

create function rules.writes_object(bucket text, name text) returns boolean
language sql stable security definer set search_path = ''
as $$
  select rules.caller_id() is not null and rules.app_bucket(bucket) and rules.object_name_ok(name)
         and rules.object_record_table(name) is not null
         and not rules.foreign_object_under(bucket, (storage.foldername(name))[1] || '/'
                                                    || (storage.foldername(name))[2] || '/')
         and (not rules.record_exists(rules.object_record_table(name), (storage.foldername(name))[2])
              or rules.changes_record(rules.object_record_table(name), (storage.foldername(name))[2]))
$$;

create function rules.reads_object(bucket text, name text, owner uuid) returns boolean
language sql stable security definer set search_path = ''
as $$
  select rules.caller_id() is not null and rules.app_bucket(bucket) and rules.object_name_ok(name)
         and rules.object_record_table(name) is not null
         and owner is not null and rules.owner_of(owner::text) = rules.caller_owner()
         and (not rules.record_exists(rules.object_record_table(name), (storage.foldername(name))[2])
              or rules.reads_record(rules.object_record_table(name), (storage.foldername(name))[2]))
$$;

revoke all on function rules.object_name_ok(text), rules.object_record_table(text), rules.record_exists(text, text),
  rules.reads_record(text, text), rules.changes_record(text, text), rules.foreign_object_under(text, text),
  rules.app_bucket(text), rules.writes_object(text, text), rules.reads_object(text, text, uuid) from public;
grant execute on function rules.object_name_ok(text), rules.object_record_table(text), rules.record_exists(text, text),
  rules.reads_record(text, text), rules.changes_record(text, text), rules.foreign_object_under(text, text),
  rules.app_bucket(text), rules.writes_object(text, text), rules.reads_object(text, text, uuid)
  to anon, authenticated, service_role;

create policy app_objects_read on storage.objects for select to authenticated
  using (rules.reads_object(bucket_id, name, owner));
create policy app_objects_insert on storage.objects for insert to authenticated
  with check (rules.writes_object(bucket_id, name));
create policy app_objects_update on storage.objects for update to authenticated
  using (rules.writes_object(bucket_id, name))
  with check (rules.writes_object(bucket_id, name));
create policy app_objects_delete on storage.objects for delete to authenticated
  using (rules.writes_object(bucket_id, name));

commit;
