#!/usr/bin/env bash
# Creates a service database and loads the schema, the stored procedures, the money rules and
# the rounds' change counter and the row security into it.
# Usage: db/create.sh <database>   e.g. 127.0.0.1/3060:Corvella or 127.0.0.1/3060:/path/x.fdb
# The login comes from ISC_USER / ISC_PASSWORD. Prints the database name on success.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
target=$1
: "${ISC_USER:?ISC_USER must be set}" "${ISC_PASSWORD:?ISC_PASSWORD must be set}"
isql-fb -q -bail <<SQL
SET SQL DIALECT 3;
CREATE DATABASE '$target' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;
COMMIT;
SQL
isql-fb -q -bail "$target" -i "$here/schema.sql"
isql-fb -q -bail "$target" -i "$here/procedures.sql"
isql-fb -q -bail "$target" -i "$here/rules.sql"
isql-fb -q -bail "$target" -i "$here/round_changes.sql"
isql-fb -q -bail "$target" -i "$here/row_security.sql"
echo "$target"
