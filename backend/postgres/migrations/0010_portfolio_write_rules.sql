-- A manager's or assistant's change or removal needs the old row to pass the insert rule too, not just the read
-- rule; owner and creator of a portfolio row and the ids of a grant are set once; a property's parent is a node of
-- the same owner that is not the node itself or below it, and for a member a node they may write. Checked in
-- triggers that run after the owner-reference triggers (names sort after them) and before the row policies'
-- checks of the new row, as the stand-in checks them. The table owner and service_role are not checked.
begin;

-- Whether the parent's ancestors, the parent included, hold the node: placing the node there makes a cycle.
create function rules.places_under_itself(node text, parent text) returns boolean
language sql stable security definer set search_path = ''
as $$
  with recursive up(id) as (
    select parent
    union
    select p.parent_id from public.properties p join up on p.property_id = up.id where p.parent_id is not null)
  select exists (select 1 from up where id = node)
$$;

-- Whether the stored property passes the insert rule for the caller.
create function rules.writes_stored_property(property text) returns boolean
language sql stable security definer set search_path = ''
as $$
  select exists (select 1 from public.properties p where p.property_id = property
                   and rules.writes_portfolio_row(true, p.user_id, p.property_id, p.parent_id))
$$;

-- Whether the table holds a row of that key.
create function rules.row_exists(tbl text, key_column text, key text) returns boolean
language plpgsql stable security definer set search_path = ''
as $$
declare
  found boolean;
begin
  execute format('select exists (select 1 from public.%I r where r.%I::text = $1)', tbl, key_column) into found using key;
  return found;
end
$$;

-- Arguments: whether the table has "created_by", whether it has "property_id", its key column.
create function rules.guard_portfolio_write() returns trigger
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
      foreach col in array case when has_creator then array['user_id', 'created_by'] else array['user_id'] end loop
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
  return case tg_op when 'DELETE' then old else new end;
end
$$;

create trigger properties_write_guard before insert or update or delete on public.properties
  for each row execute function rules.guard_portfolio_write('true', 'true', 'property_id');
create trigger property_logs_write_guard before insert or update or delete on public.property_logs
  for each row execute function rules.guard_portfolio_write('false', 'true', 'log_id');
create trigger tenants_write_guard before insert or update or delete on public.tenants
  for each row execute function rules.guard_portfolio_write('true', 'true', 'tenant_id');
create trigger lease_contracts_write_guard before insert or update or delete on public.lease_contracts
  for each row execute function rules.guard_portfolio_write('true', 'true', 'contract_id');
create trigger lease_agreements_write_guard before insert or update or delete on public.lease_agreements
  for each row execute function rules.guard_portfolio_write('true', 'true', 'agreement_id');
create trigger lease_payments_write_guard before insert or update or delete on public.lease_payments
  for each row execute function rules.guard_portfolio_write('true', 'true', 'payment_id');
create trigger summary_counts_write_guard before insert or update or delete on public.summary_counts
  for each row execute function rules.guard_portfolio_write('false', 'true', 'property_id');
create trigger summary_count_totals_write_guard before insert or update or delete on public.summary_count_totals
  for each row execute function rules.guard_portfolio_write('false', 'false', 'id');

-- A grant is replaced by a delete and an insert, never moved to another user or property.
create function rules.refuse_grant_id_change() returns trigger
language plpgsql set search_path = ''
as $$
begin
  if current_user in ('anon', 'authenticated') then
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

create trigger user_property_access_write_guard before update on public.user_property_access
  for each row execute function rules.refuse_grant_id_change();

-- A removal sees the rows the caller reads; a member's removal of a row they may not write is refused by the
-- trigger rather than skipped, as the stand-in answers it.
alter policy properties_delete on public.properties
  using (rules.reads_portfolio_row('visible_node', user_id, property_id, null, null, null, created_by));
alter policy property_logs_delete on public.property_logs
  using (rules.reads_portfolio_row('granted_property', user_id, property_id, null, null, null));
alter policy tenants_delete on public.tenants
  using (rules.reads_portfolio_row('tenant', user_id, property_id, null, null, tenant_id));
alter policy lease_contracts_delete on public.lease_contracts
  using (rules.reads_portfolio_row('contract', user_id, property_id, contract_id, null, tenant_id));
alter policy lease_agreements_delete on public.lease_agreements
  using (rules.reads_portfolio_row('agreement', user_id, property_id, contract_id, null, null));
alter policy lease_payments_delete on public.lease_payments
  using (rules.reads_portfolio_row('payment', user_id, property_id, null, agreement_id, null));
alter policy summary_counts_delete on public.summary_counts
  using (rules.reads_portfolio_row('granted_property', user_id, property_id, null, null, null));
alter policy summary_count_totals_delete on public.summary_count_totals
  using (rules.reads_portfolio_row('owner_rows', user_id, null, null, null, null));

-- The user's own row by the request's claims: an upsert of a first row (as the app sends it, "on conflict
-- (user_id) do update") must read the row back before the row is there for rules.caller_id() to find.
alter policy users_read on public.users
  using (user_id = (select auth.uid())::text or created_by = rules.caller_id() or user_id = rules.caller_inviter());

revoke all on function rules.places_under_itself(text, text), rules.writes_stored_property(text),
  rules.row_exists(text, text, text) from public;
grant execute on function rules.places_under_itself(text, text), rules.writes_stored_property(text),
  rules.row_exists(text, text, text) to anon, authenticated, service_role;

commit;
