-- An object belongs to the owner it was uploaded for: the uploader's owner at upload time, kept beside the
-- object, as the stand-in keeps it. A removed member has no owner any more, yet their uploads stay their
-- landlord's to read, replace and remove.
begin;

create table rules.object_owners (
  bucket_id text not null,
  name text not null,
  owner text not null,
  primary key (bucket_id, name)
);
revoke all on rules.object_owners from public, anon, authenticated;

-- Kept for every write, whoever makes it; an uploader without an owner leaves what was kept.
create function rules.keep_object_owner() returns trigger
language plpgsql security definer set search_path = ''
as $$
begin
  if tg_op <> 'INSERT' and (tg_op = 'DELETE' or new.bucket_id is distinct from old.bucket_id
                            or new.name is distinct from old.name) then
    delete from rules.object_owners k where k.bucket_id = old.bucket_id and k.name = old.name;
  end if;
  if tg_op = 'DELETE' then
    return old;
  end if;
  insert into rules.object_owners (bucket_id, name, owner)
    select new.bucket_id, new.name, rules.owner_of(new.owner::text)
    where new.owner is not null and rules.owner_of(new.owner::text) is not null
  on conflict (bucket_id, name) do update set owner = excluded.owner;
  return new;
end
$$;

create trigger objects_keep_owner after insert or update or delete on storage.objects
  for each row execute function rules.keep_object_owner();

insert into rules.object_owners (bucket_id, name, owner)
  select o.bucket_id, o.name, rules.owner_of(o.owner::text) from storage.objects o
  where o.owner is not null and rules.owner_of(o.owner::text) is not null
on conflict (bucket_id, name) do nothing;

-- The owner an object was uploaded for; for an object from before it was kept, the uploader's owner now.
create function rules.object_owner(object_bucket text, object_name text, uploader uuid) returns text
language sql stable security definer set search_path = ''
as $$
  select coalesce((select k.owner from rules.object_owners k where k.bucket_id = object_bucket and k.name = object_name),
                  rules.owner_of(uploader::text))
$$;

create or replace function rules.foreign_object_under(bucket text, prefix text) returns boolean
language sql stable security definer set search_path = ''
as $$
  select exists (select 1 from storage.objects o
                 where o.bucket_id = bucket and left(o.name, length(prefix)) = prefix
                   and rules.object_owner(o.bucket_id, o.name, o.owner) is distinct from rules.caller_owner())
$$;

create or replace function rules.reads_object(bucket text, name text, owner uuid) returns boolean
language sql stable security definer set search_path = ''
as $$
  select rules.caller_id() is not null and rules.app_bucket(bucket) and rules.object_name_ok(name)
         and rules.object_record_table(name) is not null
         and rules.object_owner(bucket, name, owner) = rules.caller_owner()
         and (not rules.record_exists(rules.object_record_table(name), (storage.foldername(name))[2])
              or rules.reads_record(rules.object_record_table(name), (storage.foldername(name))[2]))
$$;

revoke all on function rules.object_owner(text, text, uuid) from public;
grant execute on function rules.object_owner(text, text, uuid) to anon, authenticated, service_role;

commit;
