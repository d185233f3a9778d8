#!/usr/bin/env bash
# Gives the client's database login what the client and the updater really do in one service
# database, and nothing more. Every installation carries this login, so whoever has one
# installation has it:
# - it reads the public tables (events, producers, classes, results, schedules, archives, cameras,
#   comments, update tables, server blocks) and writes none of those but the few a screen writes
#   as the signed-in account (own events and producer row, comments, highlights), which their
#   triggers keep to that account (db/row_security.sql);
# - it reaches the accounts' own tables only through the v... views, which show the signed-in
#   account's rows alone, and writes there only the columns a screen writes;
# - it executes the procedures; sign-in, new accounts and password changes go only through them,
#   and it never reads a password hash.
# The database's own code (procedures, functions, triggers, views) gets the rights on every table
# it names, read from the system tables, so that it works for a caller who has none of them.
# The owner login (ISC_USER / ISC_PASSWORD, the one db/create.sh ran with) publishes updates and
# server blocks and keeps every right.
# Rights given before are taken back first: the lists below are the whole of them.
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

# Tables only read.
read_only="wAppClasses wApps wArchives wAssociations wBlocks wClasses wClassesDet wDefaults
  wFieldCams wFields wFormats wItems wMedia wRiders wRoundChanges wSchedule wUpdates wUpdatesDet wVersion
  wVersionDet"
# Tables and views a screen writes: name:rights. The base tables here are public to read; their
# triggers refuse a row of another account.
written="VIDEOBOOKMARKS:SELECT,INSERT WLIVESTREAMCOMMENTS:SELECT,INSERT,UPDATE,DELETE
  WVODCOMMENTS:SELECT,INSERT wEvents:SELECT,INSERT,UPDATE,DELETE wProducers:SELECT,INSERT
  vChildren:SELECT,INSERT,UPDATE,DELETE vHorses:SELECT,INSERT,UPDATE,DELETE
  vMembers:SELECT,INSERT,UPDATE,DELETE vTeams:SELECT,INSERT,UPDATE,DELETE
  vRosters:SELECT,INSERT,UPDATE,DELETE vFavorites:SELECT,INSERT,DELETE
  vJournal:SELECT,INSERT,UPDATE,DELETE vInvoices:SELECT,INSERT,UPDATE,DELETE
  vComments:SELECT,INSERT,UPDATE
  vJoins:SELECT,INSERT,DELETE vNames:SELECT"
# The columns of one's own account row that screens change (the e-mail and password change
# through CHANGE_EMAIL_PASSWORD; the privileges, producer flag and contract terms never).
names_columns="RName, Address, Address2, City, State, Zip, Country, Phone, Bank_Name, Bank_Route,
  Account_Name, Account_Number, Savings, Use_Category, ECategory, EType, Use_Location, ECity,
  EState, Use_Association, EAssociation"
procedures="CHECK_EMAIL_INUSE SHOWCLASSES_ROUNDS GET_NEXT_EORDER_FROM_WJOURNAL
  INSERT_INTO_WJOURNAL_FROM_WCL INSERT_INTO_WJOURNAL_FROM_WDET INSERT_INTO_WJOURNAL_FROM_WI_1
  INSERT_INTO_WJOURNAL_FROM_WI_2 INSERT_INTO_WJOURNAL_FROM_WI_3 INSERT_INTO_NEXT_INVOICE
  UPDATE_INVOICE INSERT_INTO_WJOURNAL_WCHECKS LOCK_ACCOUNT_LINES PASSWORD_COST SIGN_IN_SALTS
  SIGN_IN SIGN_OUT SESSION_SALT CREATE_ACCOUNT CHANGE_EMAIL_PASSWORD WHOS_COMING"
exceptions="E_PAID_LINE E_PAID_INVOICE E_ONCE_PER_EVENT E_PASS_BOUGHT E_NOT_SIGNED_IN"

{
  echo "REVOKE ALL ON ALL FROM USER $client;"
  for t in $read_only; do echo "GRANT SELECT ON $t TO USER $client;"; done
  for entry in $written; do
    rights=${entry#*:}
    echo "GRANT ${rights//,/, } ON ${entry%%:*} TO USER $client;"
  done
  echo "GRANT UPDATE (${names_columns//$'\n'/}) ON vNames TO USER $client;"
  for p in $procedures; do echo "GRANT EXECUTE ON PROCEDURE $p TO USER $client;"; done
  for e in $exceptions; do echo "GRANT USAGE ON EXCEPTION $e TO USER $client;"; done
  # The views call the session's functions in their conditions on the caller's behalf.
  for f in SESSION_CUSTID OWNER_SESSION SESSION_OWNS SESSION_OWNS_PRODUCER; do
    echo "GRANT EXECUTE ON FUNCTION $f TO USER $client;"
  done
  # isql runs the grants above in its own transaction and the block below in another: the
  # first is committed before the block writes the same system rows.
  echo "COMMIT;"
  # The database's own code: every table, view, procedure, function and exception a routine or
  # view names, as its dependencies record them. Granting again changes nothing.
  cat <<'SQL'
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE dependent VARCHAR(63);
  DECLARE dependent_type SMALLINT;
  DECLARE used VARCHAR(63);
  DECLARE used_type SMALLINT;
  DECLARE grantee VARCHAR(80);
BEGIN
  FOR SELECT DISTINCT TRIM(d.RDB$DEPENDENT_NAME), d.RDB$DEPENDENT_TYPE,
             TRIM(d.RDB$DEPENDED_ON_NAME), d.RDB$DEPENDED_ON_TYPE
        FROM RDB$DEPENDENCIES d
       WHERE d.RDB$DEPENDENT_TYPE IN (1, 2, 5, 15) AND d.RDB$DEPENDED_ON_TYPE IN (0, 1, 5, 7, 15)
         AND d.RDB$DEPENDED_ON_NAME NOT STARTING WITH 'RDB$'
         AND d.RDB$DEPENDED_ON_NAME NOT STARTING WITH 'MON$'
         AND d.RDB$DEPENDENT_NAME IS DISTINCT FROM d.RDB$DEPENDED_ON_NAME
        INTO :dependent, :dependent_type, :used, :used_type
  DO
  BEGIN
    grantee = DECODE(dependent_type, 1, 'VIEW ', 2, 'TRIGGER ', 5, 'PROCEDURE ', 'FUNCTION ') ||
              '"' || dependent || '"';
    IF (used_type IN (0, 1)) THEN
      EXECUTE STATEMENT 'GRANT SELECT, INSERT, UPDATE, DELETE ON "' || used || '" TO ' || grantee;
    ELSE IF (used_type = 5) THEN
      EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE "' || used || '" TO ' || grantee;
    ELSE IF (used_type = 15) THEN
      EXECUTE STATEMENT 'GRANT EXECUTE ON FUNCTION "' || used || '" TO ' || grantee;
    ELSE
      EXECUTE STATEMENT 'GRANT USAGE ON EXCEPTION "' || used || '" TO ' || grantee;
  END
END^
SET TERM ; ^
COMMIT;
SQL
} | isql-fb -q -bail "$target"
