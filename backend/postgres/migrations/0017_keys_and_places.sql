-- Keys and places stay put: no update changes a row's key (its files and the rows naming it hang on it), and a
-- manager's or assistant's node never moves to the root. The guards of 0004 and 0010, each with these checks.
begin;

create or replace function rules.refuse_locked_column_change() returns trigger
language plpgsql set search_path = ''
as $$
begin
  if current_user not in ('anon', 'authenticated') then
    return new;
  end if;
  if new.user_id is distinct from old.user_id then
    raise insufficient_privilege using message = 'permission denied to change "user_id" of table "users"';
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

-- Arguments: whether the table has "created_by", whether it has "property_id", its key column.
create or replace function rules.guard_portfolio_write() returns trigger
language plpgsql set search_path = ''
as $$
declare
  has_creator boolean := tg_argv[0]::boolean;
  has_property boolean := tg_argv[1]::boolean;
  was jsonb;
  now_row jsonb;
  col text;
begin
  if current_user not in ('anon', 'authenticated') then
    return case tg_op when 'DELETE' then old else new end;
  end if;
  if tg_op = 'INSERT' then
    -- A new row's creator is the caller, filled in when empty. The proposed row of an upsert into a stored row is
    -- judged by the update it turns into (the insert policy sees the proposed row either way, so this is no
    -- policy), and changes no creator.
    if has_creator and not rules.row_exists(tg_table_name, tg_argv[2], to_jsonb(new) ->> tg_argv[2]) then
      if to_jsonb(new) ->> 'created_by' is null then
        new := jsonb_populate_record(new, jsonb_build_object('created_by', rules.caller_id()));
      elsif to_jsonb(new) ->> 'created_by' is distinct from rules.caller_id() then
        raise insufficient_privilege
          using message = format('new row violates row-level security policy for table "%s"', tg_table_name);
      end if;
    end if;
  else
    was := to_jsonb(old);
    if tg_op = 'UPDATE' then
      -- An empty creator names none: the stored one stays, as a retried insert of the app's sends it.
      if has_creator and to_jsonb(new) ->> 'created_by' is null then
        new := jsonb_populate_record(new, jsonb_build_object('created_by', was -> 'created_by'));
      end if;
      now_row := to_jsonb(new);
      foreach col in array case when has_creator then array[tg_argv[2], 'user_id', 'created_by']
                               else array[tg_argv[2], 'user_id'] end loop
        if now_row -> col is distinct from was -> col then
          raise insufficient_privilege
            using message = format('permission denied to change "%s" of table "%s"', col, tg_table_name);
        end if;
      end loop;
    end if;
    if not rules.caller_is_landlord()
       and not rules.writes_portfolio_row(has_property, was ->> 'user_id', was ->> 'property_id',
                                          case when tg_table_name = 'properties' then was ->> 'parent_id' end) then
      raise insufficient_privilege
        using message = format('new row violates row-level security policy for table "%s"', tg_table_name);
    end if;
  end if;
  -- The proposed row of an upsert whose node exists is judged by the update it turns into, against the old parent.
  if tg_table_name = 'properties' and tg_op <> 'DELETE' and to_jsonb(new) ->> 'parent_id' is not null
     and (case when tg_op = 'INSERT' then not rules.row_exists('properties', 'property_id', to_jsonb(new) ->> 'property_id')
               else (to_jsonb(new) ->> 'parent_id') is distinct from (was ->> 'parent_id') end) then
    if rules.places_under_itself(to_jsonb(new) ->> 'property_id', to_jsonb(new) ->> 'parent_id') then
      raise check_violation
        using message = 'new row for relation "properties" violates check constraint "properties_parent_not_descendant"';
    end if;
    if not rules.caller_is_landlord() and not rules.writes_stored_property(to_jsonb(new) ->> 'parent_id') then
      raise insufficient_privilege using message = 'new row violates row-level security policy for table "properties"';
    end if;
  end if;
  -- The root is the landlord's: a member's node keeps a place they may write.
  if tg_table_name = 'properties' and tg_op = 'UPDATE' and to_jsonb(new) ->> 'parent_id' is null
     and (was ->> 'parent_id') is not null and not rules.caller_is_landlord() then
    raise insufficient_privilege using message = 'new row violates row-level security policy for table "properties"';
  end if;
  return case tg_op when 'DELETE' then old else new end;
end
$$;

-- A grant is replaced by a delete and an insert, never moved to another user or property, nor given another id.
create or replace function rules.refuse_grant_id_change() returns trigger
language plpgsql set search_path = ''
as $$
begin
  if current_user in ('anon', 'authenticated') then
    if new.id is distinct from old.id then
      raise insufficient_privilege using message = 'permission denied to change "id" of table "user_property_access"';
    end if;
    if new.user_id is distinct from old.user_id then
      raise insufficient_privilege using message = 'permission denied to change "user_id" of table "user_property_access"';
    end if;
    if new.property_id is distinct from old.property_id then
      raise insufficient_privilege
        using message = 'permission denied to change "property_id" of table "user_property_access"';
    end if;
  end if;
  return new;
end
$$;

commit;
