-- An object uploaded before its record exists (a new tenant's ID scan, sent ahead of the tenant's row) is read,
-- replaced and removed only by its uploader (the object's "owner", who wrote it last) and the landlord it belongs
-- to; anyone of that landlord may still add another object beside it. Once the record exists, its rules decide.
begin;

-- Whether the caller may reach an object of its owner whose record does not exist yet.
create function rules.reaches_unfiled_object(uploader uuid) returns boolean
language sql stable security definer set search_path = ''
as $$
  select rules.caller_is_landlord() or (uploader is not null and uploader::text = rules.caller_id())
$$;

create or replace function rules.reads_object(bucket text, name text, owner uuid) returns boolean
language sql stable security definer set search_path = ''
as $$
  select rules.caller_id() is not null and rules.app_bucket(bucket) and rules.object_name_ok(name)
         and rules.object_record_table(name) is not null
         and rules.object_owner(bucket, name, owner) = rules.caller_owner()
         and case when rules.record_exists(rules.object_record_table(name), (storage.foldername(name))[2])
                  then rules.reads_record(rules.object_record_table(name), (storage.foldername(name))[2])
                  else rules.reaches_unfiled_object(owner) end
$$;

-- The write rule of an object row: on insert the new row (its uploader is the caller), on update and delete the
-- stored one.
create function rules.writes_object(bucket text, name text, uploader uuid) returns boolean
language sql stable security definer set search_path = ''
as $$
  select rules.caller_id() is not null and rules.app_bucket(bucket) and rules.object_name_ok(name)
         and rules.object_record_table(name) is not null
         and not rules.foreign_object_under(bucket, (storage.foldername(name))[1] || '/'
                                                    || (storage.foldername(name))[2] || '/')
         and case when rules.record_exists(rules.object_record_table(name), (storage.foldername(name))[2])
                  then rules.changes_record(rules.object_record_table(name), (storage.foldername(name))[2])
                  else rules.reaches_unfiled_object(uploader) end
$$;

alter policy app_objects_insert on storage.objects with check (rules.writes_object(bucket_id, name, owner));
alter policy app_objects_update on storage.objects
  using (rules.writes_object(bucket_id, name, owner))
  with check (rules.writes_object(bucket_id, name, owner));
alter policy app_objects_delete on storage.objects using (rules.writes_object(bucket_id, name, owner));

drop function rules.writes_object(text, text);

revoke all on function rules.reaches_unfiled_object(uuid), rules.writes_object(text, text, uuid) from public;
grant execute on function rules.reaches_unfiled_object(uuid), rules.writes_object(text, text, uuid)
  to anon, authenticated, service_role;

commit;
