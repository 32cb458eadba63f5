-- The functions the policies share, in a schema the REST layer does not expose. Each runs as its owner so
-- that it may look past the policies it serves, with a fixed search path so that no caller's objects stand in.
begin;

create schema rules;
revoke all on schema rules from public;
grant usage on schema rules to anon, authenticated, service_role;

-- The caller: the user of the request's claims, when that user has a "users" row.
create function rules.caller_id() returns text
language sql stable security definer set search_path = ''
as $$
  select u.user_id from public.users u where u.user_id = (select auth.uid())::text
$$;

-- A user's owner: the user for a landlord, the inviting landlord for a manager or assistant.
create function rules.owner_of(member text) returns text
language sql stable security definer set search_path = ''
as $$
  select case when u.role is null or u.role = 'landlord' then u.user_id else u.created_by end
  from public.users u where u.user_id = member
$$;

create function rules.caller_owner() returns text
language sql stable security definer set search_path = ''
as $$
  select rules.owner_of(rules.caller_id())
$$;

create function rules.caller_is_landlord() returns boolean
language sql stable security definer set search_path = ''
as $$
  select exists (select 1 from public.users u
                 where u.user_id = rules.caller_id() and (u.role is null or u.role = 'landlord'))
$$;

-- The landlord who invited the caller, if any.
create function rules.caller_inviter() returns text
language sql stable security definer set search_path = ''
as $$
  select u.created_by from public.users u where u.user_id = rules.caller_id()
$$;

create function rules.is_granted(property text) returns boolean
language sql stable security definer set search_path = ''
as $$
  select property <> '' and exists (select 1 from public.user_property_access a
                                    where a.user_id = rules.caller_id() and a.property_id = property)
$$;

-- The granted properties and every ancestor of them, so that a member can walk down to what they were granted.
create function rules.visible_nodes() returns setof text
language sql stable security definer set search_path = ''
as $$
  with recursive up(id) as (
    select a.property_id from public.user_property_access a where a.user_id = rules.caller_id()
    union
    select p.parent_id from public.properties p join up on p.property_id = up.id where p.parent_id is not null)
  select id from up
$$;

create function rules.is_visible_node(property text) returns boolean
language sql stable security definer set search_path = ''
as $$
  select property in (select rules.visible_nodes())
$$;

-- The owner's contracts a member reads: without a property or on a visible node.
create function rules.reads_contract(contract text) returns boolean
language sql stable security definer set search_path = ''
as $$
  select exists (select 1 from public.lease_contracts c
                 where c.contract_id = contract and c.user_id = rules.caller_owner()
                   and (c.property_id is null or rules.is_visible_node(c.property_id)))
$$;

create function rules.reads_agreement_contract(agreement text) returns boolean
language sql stable security definer set search_path = ''
as $$
  select exists (select 1 from public.lease_agreements g
                 where g.agreement_id = agreement and g.user_id = rules.caller_owner()
                   and rules.reads_contract(g.contract_id))
$$;

create function rules.reads_tenant_contract(tenant text) returns boolean
language sql stable security definer set search_path = ''
as $$
  select exists (select 1 from public.lease_contracts c
                 where c.tenant_id = tenant and c.user_id = rules.caller_owner() and rules.reads_contract(c.contract_id))
$$;

-- What a manager or assistant reads of their owner's rows in a portfolio table, by the table's reach.
-- A member also reads the nodes they created, which an upsert must read back before the member grants them.
create function rules.member_reaches(reach text, property text, contract text, agreement text, tenant text,
                                     creator text)
returns boolean
language sql stable security definer set search_path = ''
as $$
  select case reach
    when 'granted_property' then coalesce(rules.is_granted(property), false)
    when 'visible_node' then coalesce(rules.is_visible_node(property), false) or creator = rules.caller_id()
    when 'contract' then property is null or coalesce(rules.is_visible_node(property), false)
    when 'agreement' then coalesce(rules.is_visible_node(property), false) or rules.reads_contract(contract)
    when 'payment' then coalesce(rules.is_visible_node(property), false) or rules.reads_agreement_contract(agreement)
    when 'tenant' then coalesce(rules.is_visible_node(property), false) or rules.reads_tenant_contract(tenant)
    when 'owner_rows' then true
    else false
  end
$$;

-- The read rule of a portfolio row.
create function rules.reads_portfolio_row(reach text, owner text, property text, contract text, agreement text,
                                          tenant text, creator text default null)
returns boolean
language sql stable security definer set search_path = ''
as $$
  select owner is not null and owner = rules.caller_owner()
         and (rules.caller_is_landlord()
              or coalesce(rules.member_reaches(reach, property, contract, agreement, tenant, creator), false))
$$;

-- The insert rule of a portfolio row: the caller's owner's row; a member's only for a granted property (the row's
-- own id or its parent for a property). A table without a property column has no grant to check.
create function rules.writes_portfolio_row(has_property boolean, owner text, property text, parent text)
returns boolean
language sql stable security definer set search_path = ''
as $$
  select owner is not null and owner = rules.caller_owner()
         and (rules.caller_is_landlord() or not has_property
              or coalesce(rules.is_granted(property), false) or coalesce(rules.is_granted(parent), false))
$$;

create function rules.reads_grant(member text, property text) returns boolean
language sql stable security definer set search_path = ''
as $$
  select case when rules.caller_is_landlord() then
           exists (select 1 from public.properties p where p.property_id = property and p.user_id = rules.caller_id())
           or exists (select 1 from public.users u where u.user_id = member and u.created_by = rules.caller_id())
         else member = rules.caller_id() end
$$;

-- A landlord grants a property they own to a member they invited; a member grants only themselves a node of
-- their owner that they created.
create function rules.writes_grant(member text, property text) returns boolean
language sql stable security definer set search_path = ''
as $$
  select case when rules.caller_is_landlord() then
           exists (select 1 from public.properties p where p.property_id = property and p.user_id = rules.caller_id())
           and exists (select 1 from public.users u where u.user_id = member and u.created_by = rules.caller_id())
         else member = rules.caller_id()
              and exists (select 1 from public.properties p where p.property_id = property
                            and p.user_id = rules.caller_owner() and p.created_by = rules.caller_id())
         end
$$;

-- Whether a referenced row belongs to the caller's owner; another owner's row is answered as a missing one.
create function rules.names_owner_row(parent text, parent_column text, value text) returns boolean
language plpgsql stable security definer set search_path = ''
as $$
declare
  found boolean;
begin
  if parent = 'users' then
    execute format('select exists (select 1 from public.users r where r.%I = $1 and rules.owner_of(r.user_id) = $2)',
                   parent_column)
      into found using value, rules.caller_owner();
  else
    execute format('select exists (select 1 from public.%I r where r.%I = $1 and r.user_id = $2)', parent, parent_column)
      into found using value, rules.caller_owner();
  end if;
  return coalesce(found, false);
end
$$;

revoke all on all functions in schema rules from public;
grant execute on all functions in schema rules to anon, authenticated, service_role;

commit;
