-- Role, block and owner of a user are set by the landlord's account functions or an administrator, never by the
-- user: a request role that changes one is refused; an unchanged value passes.
begin;

create function rules.refuse_locked_column_change() returns trigger
language plpgsql set search_path = ''
as $$
begin
  if current_user not in ('anon', 'authenticated') then
    return new;
  end if;
  if new.role is distinct from old.role then
    raise insufficient_privilege using message = 'permission denied to change "role" of table "users"';
  end if;
  if new.created_by is distinct from old.created_by then
    raise insufficient_privilege using message = 'permission denied to change "created_by" of table "users"';
  end if;
  if coalesce(new.is_blocked, false) is distinct from coalesce(old.is_blocked, false) then
    raise insufficient_privilege using message = 'permission denied to change "is_blocked" of table "users"';
  end if;
  if new.blocked_reason is distinct from old.blocked_reason then
    raise insufficient_privilege using message = 'permission denied to change "blocked_reason" of table "users"';
  end if;
  return new;
end
$$;

create trigger users_locked_columns before update on public.users
  for each row execute function rules.refuse_locked_column_change();

commit;
