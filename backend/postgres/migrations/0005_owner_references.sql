-- A column with a foreign key names a row of the caller's owner or is empty. Another owner's row is answered
-- exactly as a missing one, so the answer tells nothing about what exists. Checked before the row policies, as
-- the stand-in does; the table owner and service_role are not checked.
begin;

-- Arguments: (column, parent table, parent column) for each foreign key of the table.
create function rules.refuse_foreign_references() returns trigger
language plpgsql set search_path = ''
as $$
declare
  k int;
  value text;
begin
  if current_user not in ('anon', 'authenticated') then
    return new;
  end if;
  for k in 0 .. tg_nargs / 3 - 1 loop
    value := to_jsonb(new) ->> tg_argv[3 * k];
    if value is not null and not rules.names_owner_row(tg_argv[3 * k + 1], tg_argv[3 * k + 2], value) then
      raise foreign_key_violation using
        message = format('insert or update on table "%s" violates foreign key constraint "%s_%s_fkey"',
                         tg_table_name, tg_table_name, tg_argv[3 * k]),
        detail = format('Key (%s)=(%s) is not present in table "%s".', tg_argv[3 * k], value, tg_argv[3 * k + 1]);
    end if;
  end loop;
  return new;
end
$$;

create trigger properties_owner_references before insert or update on public.properties
  for each row execute function rules.refuse_foreign_references('parent_id', 'properties', 'property_id');
create trigger property_logs_owner_references before insert or update on public.property_logs
  for each row execute function rules.refuse_foreign_references('property_id', 'properties', 'property_id');
create trigger lease_contracts_owner_references before insert or update on public.lease_contracts
  for each row execute function rules.refuse_foreign_references('tenant_id', 'tenants', 'tenant_id',
                                                                'property_id', 'properties', 'property_id');
create trigger lease_agreements_owner_references before insert or update on public.lease_agreements
  for each row execute function rules.refuse_foreign_references('contract_id', 'lease_contracts', 'contract_id',
                                                                'property_id', 'properties', 'property_id');
create trigger lease_payments_owner_references before insert or update on public.lease_payments
  for each row execute function rules.refuse_foreign_references('agreement_id', 'lease_agreements', 'agreement_id',
                                                                'property_id', 'properties', 'property_id');
create trigger user_property_access_owner_references before insert or update on public.user_property_access
  for each row execute function rules.refuse_foreign_references('user_id', 'users', 'user_id',
                                                                'property_id', 'properties', 'property_id');

commit;
