#!/usr/bin/env bash
# Gives the client's database login what the client needs in one service database, and nothing
# more: SELECT, INSERT, UPDATE and DELETE on the tables and views, EXECUTE on the procedures,
# USAGE on the sequences and exceptions. No right to create, alter or drop anything; the owner
# login (ISC_USER / ISC_PASSWORD, the one db/create.sh ran with) keeps those.
# Usage: db/grant-client.sh <database> <client user>
set -euo pipefail
target=$1
client=$2
: "${ISC_USER:?ISC_USER must be set}" "${ISC_PASSWORD:?ISC_PASSWORD must be set}"
# The name goes into GRANT statements: a plain identifier only.
if ! [[ $client =~ ^[A-Za-z][A-Za-z0-9_]{0,30}$ ]]; then
  echo "not a plain user name: $client" >&2
  exit 2
fi
isql-fb -q -bail "$target" <<SQL
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE name VARCHAR(63);
BEGIN
  FOR SELECT TRIM(RDB\$RELATION_NAME) FROM RDB\$RELATIONS WHERE COALESCE(RDB\$SYSTEM_FLAG, 0) = 0 INTO :name DO
    EXECUTE STATEMENT 'GRANT SELECT, INSERT, UPDATE, DELETE ON "' || name || '" TO USER $client';
  FOR SELECT TRIM(RDB\$PROCEDURE_NAME) FROM RDB\$PROCEDURES WHERE COALESCE(RDB\$SYSTEM_FLAG, 0) = 0 INTO :name DO
    EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE "' || name || '" TO USER $client';
  FOR SELECT TRIM(RDB\$GENERATOR_NAME) FROM RDB\$GENERATORS WHERE COALESCE(RDB\$SYSTEM_FLAG, 0) = 0 INTO :name DO
    EXECUTE STATEMENT 'GRANT USAGE ON SEQUENCE "' || name || '" TO USER $client';
  FOR SELECT TRIM(RDB\$EXCEPTION_NAME) FROM RDB\$EXCEPTIONS WHERE COALESCE(RDB\$SYSTEM_FLAG, 0) = 0 INTO :name DO
    EXECUTE STATEMENT 'GRANT USAGE ON EXCEPTION "' || name || '" TO USER $client';
END^
SET TERM ; ^
COMMIT;
SQL
