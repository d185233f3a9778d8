/*
 * The money rules of the service database, kept here rather than by the screens: every client
 * signs in with the same login, so a rule only a screen checks is a rule any stale or hostile
 * client breaks.
 * Run with: isql-fb -q -bail <database> -i rules.sql  (after schema.sql and procedures.sql).
 * It may run again on a database that has an older set of rules: every object is created or
 * altered in place.
 *
 * - A paid journal line (Paid set, or on a paid invoice) is never updated or deleted, and no line
 *   moves onto a paid invoice: E_PAID_LINE.
 * - A paid invoice is never updated or deleted: E_PAID_INVOICE.
 * - Among an account's open lines of an event there is one bank processing fee and one line of
 *   each once-per-event item (E_ONCE_PER_EVENT); an account holds one pass per event
 *   (E_PASS_BOUGHT).
 * - Every write of an account's journal lines or invoices first takes the account's row of
 *   wAccountLocks, and holds it until its transaction ends. Writers of one account therefore take
 *   turns, so a check made inside a writing transaction (the rules above, "already paid",
 *   "already entered", the next line order number) sees everything the others committed.
 */

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'WACCOUNTLOCKS')) THEN
    EXECUTE STATEMENT
      'CREATE TABLE wAccountLocks (
         CustID  INTEGER NOT NULL,
         Taken   INTEGER DEFAULT 0 NOT NULL,
         CONSTRAINT PK_WACCOUNTLOCKS PRIMARY KEY (CustID))';
END^

SET TERM ; ^
COMMIT;

CREATE OR ALTER EXCEPTION E_PAID_LINE 'A paid journal line cannot be changed or deleted';
CREATE OR ALTER EXCEPTION E_PAID_INVOICE 'A paid invoice cannot be changed or deleted';
CREATE OR ALTER EXCEPTION E_ONCE_PER_EVENT
  'This charge is already on the account''s open lines of the event';
CREATE OR ALTER EXCEPTION E_PASS_BOUGHT 'The account has already bought the pass of this event';
COMMIT;

SET TERM ^ ;

/* Takes the account's lock row (made on first use). A writer that waited for another's commit
   is told of an update conflict (reported as a deadlock); the row is then taken again, now that
   the other is done. A lock time-out is passed on. */
CREATE OR ALTER PROCEDURE LOCK_ACCOUNT_LINES (CustID INTEGER)
AS
  DECLARE tries INTEGER = 0;
BEGIN
  IF (CustID IS NULL) THEN EXIT;
  WHILE (TRUE) DO
  BEGIN
    BEGIN
      UPDATE wAccountLocks SET Taken = Taken + 1 WHERE CustID = :CustID;
      IF (ROW_COUNT = 0) THEN INSERT INTO wAccountLocks (CustID) VALUES (:CustID);
      LEAVE;
      WHEN GDSCODE deadlock, GDSCODE update_conflict, GDSCODE unique_key_violation DO
      BEGIN
        tries = tries + 1;
        IF (tries > 5) THEN EXCEPTION;
      END
    END
  END
END^

/* Under the account's lock, so two entries written at once never share an order number. */
CREATE OR ALTER PROCEDURE GET_NEXT_EORDER_FROM_WJOURNAL (CustID INTEGER, Invoice INTEGER)
RETURNS (NEXT_EORDER INTEGER)
AS
BEGIN
  EXECUTE PROCEDURE LOCK_ACCOUNT_LINES(:CustID);
  SELECT COALESCE(MAX(EOrder), 0) + 1
    FROM wJournal
   WHERE CustID = :CustID AND Invoice = :Invoice AND EOrder < 100
    INTO :NEXT_EORDER;
  SUSPEND;
END^

CREATE OR ALTER TRIGGER WJOURNAL_MONEY_RULES FOR wJournal
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 0
AS
BEGIN
  IF (NOT INSERTING) THEN
  BEGIN
    EXECUTE PROCEDURE LOCK_ACCOUNT_LINES(OLD.CustID);
    IF (OLD.Paid OR EXISTS (SELECT 1 FROM wInvoices i WHERE i.Invoice = OLD.Invoice AND i.Paid)) THEN
      EXCEPTION E_PAID_LINE;
  END
  IF (DELETING) THEN EXIT;

  IF (INSERTING OR NEW.CustID IS DISTINCT FROM OLD.CustID) THEN
    EXECUTE PROCEDURE LOCK_ACCOUNT_LINES(NEW.CustID);
  IF (UPDATING AND NEW.Invoice IS DISTINCT FROM OLD.Invoice AND
      EXISTS (SELECT 1 FROM wInvoices i WHERE i.Invoice = NEW.Invoice AND i.Paid)) THEN
    EXCEPTION E_PAID_LINE;

  IF (NEW.Invoice = -1 AND NEW.DCFee AND
      EXISTS (SELECT 1 FROM wJournal j
               WHERE j.CustID = NEW.CustID AND j.ProducerID = NEW.ProducerID
                 AND j.Association = NEW.Association AND j.Event = NEW.Event
                 AND j.Invoice = -1 AND j.DCFee AND j.Rec IS DISTINCT FROM NEW.Rec)) THEN
    EXCEPTION E_ONCE_PER_EVENT;
  IF (NEW.Invoice = -1 AND NEW.Fixed AND
      EXISTS (SELECT 1 FROM wItems t
               WHERE t.ProducerID = NEW.ProducerID AND t.Association = NEW.Association
                 AND t.Event = NEW.Event AND NOT t.Rep AND t.Description = NEW.Memo) AND
      EXISTS (SELECT 1 FROM wJournal j
               WHERE j.CustID = NEW.CustID AND j.ProducerID = NEW.ProducerID
                 AND j.Association = NEW.Association AND j.Event = NEW.Event
                 AND j.Invoice = -1 AND j.Fixed AND j.Memo = NEW.Memo
                 AND j.Rec IS DISTINCT FROM NEW.Rec)) THEN
    EXCEPTION E_ONCE_PER_EVENT;
  IF (NEW.PayAll AND NOT NEW.Refunded AND
      EXISTS (SELECT 1 FROM wJournal j
               WHERE j.CustID = NEW.CustID AND j.ProducerID = NEW.ProducerID
                 AND j.Association = NEW.Association AND j.Event = NEW.Event
                 AND j.PayAll AND NOT j.Refunded AND j.Rec IS DISTINCT FROM NEW.Rec)) THEN
    EXCEPTION E_PASS_BOUGHT;
END^

CREATE OR ALTER TRIGGER WINVOICES_MONEY_RULES FOR wInvoices
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 0
AS
BEGIN
  IF (INSERTING) THEN
  BEGIN
    EXECUTE PROCEDURE LOCK_ACCOUNT_LINES(NEW.CustID);
    EXIT;
  END
  EXECUTE PROCEDURE LOCK_ACCOUNT_LINES(OLD.CustID);
  IF (OLD.Paid) THEN EXCEPTION E_PAID_INVOICE;
END^

SET TERM ; ^

COMMIT;
