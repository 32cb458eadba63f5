-- Tenants' identity documents and signed contracts are read only by who may read their record: their buckets
-- stop answering the public route, and a session reads them under the storage objects' read policy
-- (0007_storage.sql, 0011_object_owners.sql). Stored URLs keep their public form; clients read such an object
-- at the session route of the same bucket and path. Property pictures stay public.
begin;

update storage.buckets set public = false where id in ('tenant-files', 'contract-files');

commit;
