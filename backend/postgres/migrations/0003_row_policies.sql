-- Row-level security: one policy per command for each rule of the stand-in's POLICIES.md. Anonymous callers
-- read the two public tables and nothing else; no client writes those. service_role bypasses row security.
begin;

revoke all on all tables in schema public from anon, authenticated;
revoke all on all sequences in schema public from anon, authenticated;
-- An anonymous caller may aim reads and changes at every table, which then see no rows, but inserts nothing;
-- nobody deletes a "users" row or writes the two public tables.
grant select on public.app_versions, public.ads to anon, authenticated;
grant select, update on public.users to anon;
grant select, insert, update on public.users to authenticated;
grant select, update, delete on public.properties, public.property_logs, public.tenants,
  public.lease_contracts, public.lease_agreements, public.lease_payments, public.user_property_access,
  public.summary_counts, public.summary_count_totals to anon;
grant select, insert, update, delete on public.properties, public.property_logs, public.tenants,
  public.lease_contracts, public.lease_agreements, public.lease_payments, public.user_property_access,
  public.summary_counts, public.summary_count_totals to authenticated;
grant usage on sequence public.summary_count_totals_id_seq to authenticated;
grant all on all tables in schema public to service_role;
grant all on all sequences in schema public to service_role;

alter table public.users enable row level security;
alter table public.properties enable row level security;
alter table public.property_logs enable row level security;
alter table public.tenants enable row level security;
alter table public.lease_contracts enable row level security;
alter table public.lease_agreements enable row level security;
alter table public.lease_payments enable row level security;
alter table public.user_property_access enable row level security;
alter table public.summary_counts enable row level security;
alter table public.summary_count_totals enable row level security;
alter table public.app_versions enable row level security;
alter table public.ads enable row level security;

-- "users": the caller's own row, their members' rows and the row of the landlord who invited them; a user
-- writes only their own row, and inserts it with its locked columns empty. Nobody deletes one.
create policy users_read on public.users for select to authenticated
  using (user_id = rules.caller_id() or created_by = rules.caller_id() or user_id = rules.caller_inviter());
create policy users_insert on public.users for insert to authenticated
  with check (user_id = (select auth.uid())::text and role is null and created_by is null
              and not coalesce(is_blocked, false) and blocked_reason is null);
create policy users_update on public.users for update to authenticated
  using (user_id = rules.caller_id() or created_by = rules.caller_id() or user_id = rules.caller_inviter())
  with check (user_id = rules.caller_id());

-- Portfolio tables: the owner's rows, a member's only within their reach; writes need the insert rule, and a
-- change or removal also needs the read rule.
create policy properties_read on public.properties for select to authenticated
  using (rules.reads_portfolio_row('visible_node', user_id, property_id, null, null, null, created_by));
create policy properties_insert on public.properties for insert to authenticated
  with check (rules.writes_portfolio_row(true, user_id, property_id, parent_id));
create policy properties_update on public.properties for update to authenticated
  using (rules.reads_portfolio_row('visible_node', user_id, property_id, null, null, null, created_by))
  with check (rules.writes_portfolio_row(true, user_id, property_id, parent_id));
create policy properties_delete on public.properties for delete to authenticated
  using (rules.reads_portfolio_row('visible_node', user_id, property_id, null, null, null, created_by) and rules.writes_portfolio_row(true, user_id, property_id, parent_id));

create policy property_logs_read on public.property_logs for select to authenticated
  using (rules.reads_portfolio_row('granted_property', user_id, property_id, null, null, null));
create policy property_logs_insert on public.property_logs for insert to authenticated
  with check (rules.writes_portfolio_row(true, user_id, property_id, null));
create policy property_logs_update on public.property_logs for update to authenticated
  using (rules.reads_portfolio_row('granted_property', user_id, property_id, null, null, null))
  with check (rules.writes_portfolio_row(true, user_id, property_id, null));
create policy property_logs_delete on public.property_logs for delete to authenticated
  using (rules.reads_portfolio_row('granted_property', user_id, property_id, null, null, null) and rules.writes_portfolio_row(true, user_id, property_id, null));

create policy tenants_read on public.tenants for select to authenticated
  using (rules.reads_portfolio_row('tenant', user_id, property_id, null, null, tenant_id));
create policy tenants_insert on public.tenants for insert to authenticated
  with check (rules.writes_portfolio_row(true, user_id, property_id, null));
create policy tenants_update on public.tenants for update to authenticated
  using (rules.reads_portfolio_row('tenant', user_id, property_id, null, null, tenant_id))
  with check (rules.writes_portfolio_row(true, user_id, property_id, null));
create policy tenants_delete on public.tenants for delete to authenticated
  using (rules.reads_portfolio_row('tenant', user_id, property_id, null, null, tenant_id) and rules.writes_portfolio_row(true, user_id, property_id, null));

create policy lease_contracts_read on public.lease_contracts for select to authenticated
  using (rules.reads_portfolio_row('contract', user_id, property_id, contract_id, null, tenant_id));
create policy lease_contracts_insert on public.lease_contracts for insert to authenticated
  with check (rules.writes_portfolio_row(true, user_id, property_id, null));
create policy lease_contracts_update on public.lease_contracts for update to authenticated
  using (rules.reads_portfolio_row('contract', user_id, property_id, contract_id, null, tenant_id))
  with check (rules.writes_portfolio_row(true, user_id, property_id, null));
create policy lease_contracts_delete on public.lease_contracts for delete to authenticated
  using (rules.reads_portfolio_row('contract', user_id, property_id, contract_id, null, tenant_id) and rules.writes_portfolio_row(true, user_id, property_id, null));

create policy lease_agreements_read on public.lease_agreements for select to authenticated
  using (rules.reads_portfolio_row('agreement', user_id, property_id, contract_id, null, null));
create policy lease_agreements_insert on public.lease_agreements for insert to authenticated
  with check (rules.writes_portfolio_row(true, user_id, property_id, null));
create policy lease_agreements_update on public.lease_agreements for update to authenticated
  using (rules.reads_portfolio_row('agreement', user_id, property_id, contract_id, null, null))
  with check (rules.writes_portfolio_row(true, user_id, property_id, null));
create policy lease_agreements_delete on public.lease_agreements for delete to authenticated
  using (rules.reads_portfolio_row('agreement', user_id, property_id, contract_id, null, null) and rules.writes_portfolio_row(true, user_id, property_id, null));

create policy lease_payments_read on public.lease_payments for select to authenticated
  using (rules.reads_portfolio_row('payment', user_id, property_id, null, agreement_id, null));
create policy lease_payments_insert on public.lease_payments for insert to authenticated
  with check (rules.writes_portfolio_row(true, user_id, property_id, null));
create policy lease_payments_update on public.lease_payments for update to authenticated
  using (rules.reads_portfolio_row('payment', user_id, property_id, null, agreement_id, null))
  with check (rules.writes_portfolio_row(true, user_id, property_id, null));
create policy lease_payments_delete on public.lease_payments for delete to authenticated
  using (rules.reads_portfolio_row('payment', user_id, property_id, null, agreement_id, null) and rules.writes_portfolio_row(true, user_id, property_id, null));

create policy summary_counts_read on public.summary_counts for select to authenticated
  using (rules.reads_portfolio_row('granted_property', user_id, property_id, null, null, null));
create policy summary_counts_insert on public.summary_counts for insert to authenticated
  with check (rules.writes_portfolio_row(true, user_id, property_id, null));
create policy summary_counts_update on public.summary_counts for update to authenticated
  using (rules.reads_portfolio_row('granted_property', user_id, property_id, null, null, null))
  with check (rules.writes_portfolio_row(true, user_id, property_id, null));
create policy summary_counts_delete on public.summary_counts for delete to authenticated
  using (rules.reads_portfolio_row('granted_property', user_id, property_id, null, null, null) and rules.writes_portfolio_row(true, user_id, property_id, null));

create policy summary_count_totals_read on public.summary_count_totals for select to authenticated
  using (rules.reads_portfolio_row('owner_rows', user_id, null, null, null, null));
create policy summary_count_totals_insert on public.summary_count_totals for insert to authenticated
  with check (rules.writes_portfolio_row(false, user_id, null, null));
create policy summary_count_totals_update on public.summary_count_totals for update to authenticated
  using (rules.reads_portfolio_row('owner_rows', user_id, null, null, null, null))
  with check (rules.writes_portfolio_row(false, user_id, null, null));
create policy summary_count_totals_delete on public.summary_count_totals for delete to authenticated
  using (rules.reads_portfolio_row('owner_rows', user_id, null, null, null, null) and rules.writes_portfolio_row(false, user_id, null, null));

-- "user_property_access": a landlord's grants on their properties and to their members; a member's own.
create policy user_property_access_read on public.user_property_access for select to authenticated
  using (rules.reads_grant(user_id, property_id));
create policy user_property_access_insert on public.user_property_access for insert to authenticated
  with check (rules.writes_grant(user_id, property_id));
create policy user_property_access_update on public.user_property_access for update to authenticated
  using (rules.reads_grant(user_id, property_id))
  with check (rules.writes_grant(user_id, property_id));
create policy user_property_access_delete on public.user_property_access for delete to authenticated
  using (rules.reads_grant(user_id, property_id) and rules.writes_grant(user_id, property_id));

create policy app_versions_read on public.app_versions for select to anon, authenticated using (true);
create policy ads_read on public.ads for select to anon, authenticated using (true);

commit;
