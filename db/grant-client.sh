#!/usr/bin/env bash
# Gives the client's database login what the client and the updater really do in one service
# database, and nothing more. Every installation carries this login, so whoever has one
# installation has it: it reads the update tables (wVersion, wVersionDet, wUpdates, wUpdatesDet)
# and the server blocks (wBlocks) but never writes them; the owner login (ISC_USER /
# ISC_PASSWORD, the one db/create.sh ran with) publishes updates and blocks. It writes only the
# tables a screen writes, by a statement or by a posted dataset, and executes the procedures.
# The procedures and triggers hold the rights on what only they touch (the account locks, the
# bank checks, the invoices' totals and paid marks), so the login cannot write those rows itself:
# it inserts an invoice unpaid and never updates one; UPDATE_INVOICE stores the totals and
# MARK_INVOICE_PAID, the database's payment step, marks an invoice paid.
# Rights given before (to every table) are taken back first: the list below is the whole of them.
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
# Tables a screen writes: name:rights.
written="VIDEOBOOKMARKS:SELECT,INSERT WCOMMENTS:SELECT,INSERT,UPDATE WLIVESTREAMCOMMENTS:SELECT,INSERT,UPDATE,DELETE
  WVODCOMMENTS:SELECT,INSERT wChildren:SELECT,INSERT,UPDATE,DELETE wEvents:SELECT,INSERT,UPDATE,DELETE
  wFavorites:SELECT,INSERT,DELETE wHorses:SELECT,INSERT,UPDATE,DELETE wInvoices:SELECT,INSERT,DELETE
  wJoins:SELECT,INSERT,DELETE wJournal:SELECT,INSERT,UPDATE,DELETE wMembers:SELECT,INSERT,UPDATE,DELETE
  wNames:SELECT,INSERT,UPDATE wProducers:SELECT,INSERT wRosters:SELECT,INSERT,UPDATE,DELETE
  wTeams:SELECT,INSERT,UPDATE,DELETE"
procedures="CHECK_EMAIL_INUSE SHOWCLASSES_ROUNDS GET_NEXT_EORDER_FROM_WJOURNAL
  INSERT_INTO_WJOURNAL_FROM_WCL INSERT_INTO_WJOURNAL_FROM_WDET INSERT_INTO_WJOURNAL_FROM_WI_1
  INSERT_INTO_WJOURNAL_FROM_WI_2 INSERT_INTO_WJOURNAL_FROM_WI_3 INSERT_INTO_NEXT_INVOICE
  UPDATE_INVOICE INSERT_INTO_WJOURNAL_WCHECKS LOCK_ACCOUNT_LINES MARK_INVOICE_PAID"
exceptions="E_PAID_LINE E_PAID_INVOICE E_ONCE_PER_EVENT E_PASS_BOUGHT E_ACCOUNT_BUSY"

{
  echo "REVOKE ALL ON ALL FROM USER $client;"
  for t in $read_only; do echo "GRANT SELECT ON $t TO USER $client;"; done
  for entry in $written; do
    rights=${entry#*:}
    echo "GRANT ${rights//,/, } ON ${entry%%:*} TO USER $client;"
  done
  for p in $procedures; do echo "GRANT EXECUTE ON PROCEDURE $p TO USER $client;"; done
  for e in $exceptions; do echo "GRANT USAGE ON EXCEPTION $e TO USER $client;"; done
  # What only the database's own code touches.
  echo "GRANT SELECT, INSERT, UPDATE ON wAccountLocks TO PROCEDURE LOCK_ACCOUNT_LINES;"
  echo "GRANT EXECUTE ON PROCEDURE LOCK_ACCOUNT_LINES TO PROCEDURE GET_NEXT_EORDER_FROM_WJOURNAL;"
  echo "GRANT INSERT ON wChecks TO PROCEDURE INSERT_INTO_WJOURNAL_WCHECKS;"
  echo "GRANT UPDATE ON wInvoices TO PROCEDURE UPDATE_INVOICE;"
  echo "GRANT SELECT, UPDATE ON wInvoices TO PROCEDURE MARK_INVOICE_PAID;"
  echo "GRANT SELECT, UPDATE ON wJournal TO PROCEDURE MARK_INVOICE_PAID;"
  echo "GRANT EXECUTE ON PROCEDURE LOCK_ACCOUNT_LINES TO PROCEDURE MARK_INVOICE_PAID;"
  for trig in WJOURNAL_MONEY_RULES WINVOICES_MONEY_RULES; do
    echo "GRANT EXECUTE ON PROCEDURE LOCK_ACCOUNT_LINES TO TRIGGER $trig;"
  done
  echo "COMMIT;"
} | isql-fb -q -bail "$target"
