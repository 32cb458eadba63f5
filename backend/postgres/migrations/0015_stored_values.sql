-- Dates and numbers are stored only in the forms the stand-in stores (tools/local_backend/StoredValues.h): a
-- date-time is ISO-8601 text of a real day (no "infinity", "epoch", "now", "today" or other spellings the
-- timestamp reader also takes), a number is finite (no NaN or Infinity). Rows written before stay as they are
-- (not valid yet for the old constraint's rows); every new write is checked.
begin;

alter domain public.app_datetime drop constraint if exists app_datetime_check;
-- The form first, so the cast only ever sees text it reads as a plain date-time.
alter domain public.app_datetime add constraint app_datetime_check check (
  value is null or case
    when value ~ '^[0-9]{4}-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])([T ]([01][0-9]|2[0-3]):[0-5][0-9](:[0-5][0-9](\.[0-9]{1,9})?)?(Z|[+-](0[0-9]|1[0-4])(:?[0-5][0-9])?)?)?$'
      then isfinite(value::timestamptz)
    else false
  end) not valid;

create function rules.finite_number(n double precision) returns boolean
  language sql immutable
  as $$ select n is null or n not in ('NaN'::double precision, 'Infinity'::double precision, '-Infinity'::double precision) $$;

alter table public.properties
  add constraint properties_finite_numbers
    check (rules.finite_number(property_area) and rules.finite_number(bedroom_count)
           and rules.finite_number(bathroom_count)) not valid;
alter table public.property_logs
  add constraint property_logs_finite_amount check (rules.finite_number(amount)) not valid;
alter table public.lease_agreements
  add constraint lease_agreements_finite_rent check (rules.finite_number(rent_price)) not valid;
alter table public.lease_payments
  add constraint lease_payments_finite_amount check (rules.finite_number(paid_amount)) not valid;

commit;
