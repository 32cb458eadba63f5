-- A withdrawn grant gives nothing back through what the member made. A manager or assistant reads a node they
-- created only while its parent is a visible node, and grants themselves such a node only while they may write
-- its parent (as the app does on creation); once the landlord withdraws the place, both stay withdrawn.
begin;

-- The read rule of a "properties" row.
create function rules.reads_property(owner text, property text, parent text, creator text) returns boolean
language sql stable security definer set search_path = ''
as $$
  select owner is not null and owner = rules.caller_owner()
         and (rules.caller_is_landlord() or coalesce(rules.is_visible_node(property), false)
              or (creator = rules.caller_id() and coalesce(rules.is_visible_node(parent), false)))
$$;

-- The nodes a member created are read by rules.reads_property alone.
create or replace function rules.member_reaches(reach text, property text, contract text, agreement text, tenant text,
                                                creator text)
returns boolean
language sql stable security definer set search_path = ''
as $$
  select case reach
    when 'granted_property' then coalesce(rules.is_granted(property), false)
    when 'visible_node' then coalesce(rules.is_visible_node(property), false)
    when 'contract' then property is null or coalesce(rules.is_visible_node(property), false)
    when 'agreement' then coalesce(rules.is_visible_node(property), false) or rules.reads_contract(contract)
    when 'payment' then coalesce(rules.is_visible_node(property), false) or rules.reads_agreement_contract(agreement)
    when 'tenant' then coalesce(rules.is_visible_node(property), false) or rules.reads_tenant_contract(tenant)
    when 'owner_rows' then true
    else false
  end
$$;

alter policy properties_read on public.properties
  using (rules.reads_property(user_id, property_id, parent_id, created_by));
alter policy properties_update on public.properties
  using (rules.reads_property(user_id, property_id, parent_id, created_by));
alter policy properties_delete on public.properties
  using (rules.reads_property(user_id, property_id, parent_id, created_by));

create or replace function rules.reads_record(tbl text, id text) returns boolean
language sql stable security definer set search_path = ''
as $$
  select case tbl
    when 'properties' then exists (select 1 from public.properties r where r.property_id = id
      and rules.reads_property(r.user_id, r.property_id, r.parent_id, r.created_by))
    when 'tenants' then exists (select 1 from public.tenants r where r.tenant_id = id
      and rules.reads_portfolio_row('tenant', r.user_id, r.property_id, null, null, r.tenant_id))
    when 'lease_contracts' then exists (select 1 from public.lease_contracts r where r.contract_id = id
      and rules.reads_portfolio_row('contract', r.user_id, r.property_id, r.contract_id, null, r.tenant_id))
    else false
  end
$$;

create or replace function rules.writes_grant(member text, property text) returns boolean
language sql stable security definer set search_path = ''
as $$
  select case when rules.caller_is_landlord() then
           exists (select 1 from public.properties p where p.property_id = property and p.user_id = rules.caller_id())
           and exists (select 1 from public.users u where u.user_id = member and u.created_by = rules.caller_id())
         else member = rules.caller_id()
              and exists (select 1 from public.properties p where p.property_id = property
                            and p.user_id = rules.caller_owner() and p.created_by = rules.caller_id()
                            and rules.writes_stored_property(p.parent_id))
         end
$$;

revoke all on function rules.reads_property(text, text, text, text) from public;
grant execute on function rules.reads_property(text, text, text, text) to anon, authenticated, service_role;

commit;
