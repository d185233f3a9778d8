/*
 * The money rules of the service database, kept here rather than by the screens: every client
 * signs in with the same login, so a rule only a screen checks is a rule any stale or hostile
 * client breaks.
 * Run with: isql-fb -q -bail <database> -i rules.sql  (after schema.sql and procedures.sql).
 * It may run again on a database that has an older set of rules: every object is created or
 * altered in place.
 *
 * - A paid journal line (Paid set, on whatever invoice or none, or a line on a paid invoice) is
 *   never updated or deleted, and no line is added to or moved onto a paid invoice: E_PAID_LINE.
 * - A paid invoice is never updated or deleted, and no invoice is inserted paid: E_PAID_INVOICE.
 *   An invoice becomes paid only through MARK_INVOICE_PAID, the database's payment step, and only
 *   when its lines settle it; the client's login may not update invoices itself
 *   (db/grant-client.sh).
 * - Among an account's open lines of an event there is one bank processing fee (the line with
 *   DCFee set, whatever its account) and one line of each once-per-event item
 *   (E_ONCE_PER_EVENT); an account holds one pass per event (E_PASS_BOUGHT).
 * - Every write of an account's journal lines or invoices first takes the account's row of
 *   wAccountLocks, and holds it until its transaction ends. Writers of one account therefore take
 *   turns, so a check made inside a writing transaction (the rules above, "already paid",
 *   "already entered", the next line order number) sees everything the others committed. Waiting
 *   for the lock is bounded by the writer's own lock time-out; then E_ACCOUNT_BUSY.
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
CREATE OR ALTER EXCEPTION E_ACCOUNT_BUSY
  'Another computer signed in to this account is saving; please try again';
COMMIT;

SET TERM ^ ;

/* Takes the account's lock row (made on first use). A writer that waited while another held it
   is told of an update conflict (reported as a deadlock) whether the other ended meanwhile or its
   own lock time-out ran out; it takes the row again while it has waited less than that time-out,
   so only a holder that outlasts it turns the wait into E_ACCOUNT_BUSY, and the whole wait stays
   under twice the time-out. A transaction that does not wait is told at once. */
CREATE OR ALTER PROCEDURE LOCK_ACCOUNT_LINES (CustID INTEGER)
AS
  DECLARE started TIMESTAMP;
  DECLARE patience INTEGER;
BEGIN
  IF (CustID IS NULL) THEN EXIT;
  started = CAST('NOW' AS TIMESTAMP);
  /* In milliseconds, half a second short of the time-out, which the server counts in seconds. */
  patience = 1000 * CAST(RDB$GET_CONTEXT('SYSTEM', 'LOCK_TIMEOUT') AS INTEGER) - 500;
  IF (patience < -500) THEN patience = 15000;  /* waits for good: each wait ends with the holder */
  WHILE (TRUE) DO
  BEGIN
    BEGIN
      UPDATE wAccountLocks SET Taken = Taken + 1 WHERE CustID = :CustID;
      IF (ROW_COUNT = 0) THEN INSERT INTO wAccountLocks (CustID) VALUES (:CustID);
      LEAVE;
      WHEN GDSCODE deadlock, GDSCODE update_conflict, GDSCODE unique_key_violation,
           GDSCODE lock_conflict, GDSCODE lock_timeout DO
      BEGIN
        IF (DATEDIFF(MILLISECOND FROM started TO CAST('NOW' AS TIMESTAMP)) >= patience) THEN
          EXCEPTION E_ACCOUNT_BUSY;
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

/* The database's payment step: marks the account's unpaid invoice paid when its lines settle it
   (a payment among them, and the payments equal the charges), its lines first; the invoice's
   totals become those of its lines and its payment type PmtType (kept when NULL). Marked tells
   whether this call marked it. */
CREATE OR ALTER PROCEDURE MARK_INVOICE_PAID (CustID INTEGER, Invoice INTEGER, PmtType VARCHAR(10))
RETURNS (Marked BOOLEAN)
AS
  DECLARE charges NUMERIC(18,4);
  DECLARE payment NUMERIC(18,4);
BEGIN
  Marked = FALSE;
  EXECUTE PROCEDURE LOCK_ACCOUNT_LINES(:CustID);
  IF (NOT EXISTS (SELECT 1 FROM wInvoices i
                   WHERE i.Invoice = :Invoice AND i.CustID = :CustID AND NOT i.Paid)) THEN EXIT;
  SELECT COALESCE(SUM(j.Credit), 0), COALESCE(SUM(j.Debit), 0) FROM wJournal j
   WHERE j.CustID = :CustID AND j.Invoice = :Invoice
    INTO :charges, :payment;
  IF (payment <= 0 OR charges <> payment) THEN EXIT;
  UPDATE wJournal j SET j.Paid = TRUE
   WHERE j.CustID = :CustID AND j.Invoice = :Invoice AND NOT j.Paid;
  UPDATE wInvoices i
     SET i.Charges = :charges, i.Payment = :payment, i.Balance = 0,
         i.PmtType = COALESCE(:PmtType, i.PmtType), i.Paid = TRUE
   WHERE i.Invoice = :Invoice AND i.CustID = :CustID AND NOT i.Paid;
  Marked = TRUE;
END^

/* A pay-to-watch pass of the event for the account, at the event's price: an unpaid invoice with
   the account's name and address, its charge and its payment lines, then the payment step marks
   it paid. Invoice is the new invoice's number. E_PASS_BOUGHT when the account holds the pass
   already, E_NOT_OFFERED for an event that is not there. */
CREATE OR ALTER PROCEDURE BUY_PASS (
  CustID INTEGER, ProducerID INTEGER, Association VARCHAR(30), Event INTEGER)
RETURNS (Invoice INTEGER)
AS
  DECLARE price NUMERIC(18,4);
  DECLARE eventName VARCHAR(100);
  DECLARE payWatch BOOLEAN;
  DECLARE email VARCHAR(100);
  DECLARE custName VARCHAR(100);
  DECLARE address VARCHAR(100);
  DECLARE csz VARCHAR(120);
  DECLARE salesAccount VARCHAR(50);
  DECLARE paymentsAccount VARCHAR(50);
  DECLARE marked BOOLEAN;
  DECLARE millionths BIGINT;
  DECLARE share BIGINT;
  DECLARE rest BIGINT;
BEGIN
  EXECUTE PROCEDURE LOCK_ACCOUNT_LINES(:CustID);
  SELECT e.PayAllAmt, e.EName, e.PayWatch FROM wEvents e
   WHERE e.ProducerID = :ProducerID AND e.Association = :Association AND e.Event = :Event
    INTO :price, :eventName, :payWatch;
  IF (price IS NULL) THEN EXCEPTION E_NOT_OFFERED;
  SELECT n.EMail, n.RName, n.Address,
         COALESCE(n.City, '') || ', ' || COALESCE(n.State, '') || ' ' || COALESCE(n.Zip, '')
    FROM wNames n WHERE n.CustID = :CustID
    INTO :email, :custName, :address, :csz;
  SELECT d.PWSales, d.CPayments FROM wDefaults d WHERE d.Company = 'tavrolan'
    INTO :salesAccount, :paymentsAccount;
  INSERT INTO wInvoices (ProducerID, Association, Event, IDate, CustID, CustName, PayWatch, Terms,
                         Address, CSZ, InHouse, IMemo, Charges, Payment, Balance, Paid, PmtType)
  VALUES (:ProducerID, :Association, :Event, CURRENT_DATE, :CustID, :custName, :payWatch, 'Cash',
          :address, :csz, FALSE, :eventName, :price, :price, 0, FALSE, 'CH')
  RETURNING Invoice INTO :Invoice;
  INSERT INTO wJournal (UserName, CustID, ProducerID, Association, Event, isProduct, JDate,
                        Invoice, RName, Memo, Qty, Price, Credit, Account, Fixed, Paid)
  VALUES (:email, :CustID, :ProducerID, :Association, :Event, FALSE, CURRENT_DATE, :Invoice,
          :custName, :eventName, 1, :price, :price, :salesAccount, TRUE, FALSE);
  /* The producer's share is three quarters, rounded half to even at four decimals. */
  millionths = ABS(CAST(price * 10000 AS BIGINT)) * 75;
  share = millionths / 100;
  rest = millionths - share * 100;
  IF (rest > 50 OR (rest = 50 AND MOD(share, 2) = 1)) THEN share = share + 1;
  IF (price < 0) THEN share = -share;
  INSERT INTO wJournal (UserName, CustID, ProducerID, Association, Event, isProduct, JDate,
                        Invoice, RName, Memo, PayAll, Qty, Price, PmtType, PDebit, Debit, Account,
                        Paid)
  VALUES (:email, :CustID, :ProducerID, :Association, :Event, FALSE, CURRENT_DATE, :Invoice,
          :custName, :eventName, TRUE, 1, :price, 'CH',
          CAST(:share AS NUMERIC(18,4)) / 10000, :price,
          :paymentsAccount, FALSE);
  EXECUTE PROCEDURE MARK_INVOICE_PAID(:CustID, :Invoice, 'CH') RETURNING_VALUES :marked;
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
  IF ((INSERTING OR NEW.Invoice IS DISTINCT FROM OLD.Invoice) AND
      EXISTS (SELECT 1 FROM wInvoices i WHERE i.Invoice = NEW.Invoice AND i.Paid)) THEN
    EXCEPTION E_PAID_LINE 'Nothing can be added to a paid invoice';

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
    IF (NEW.Paid) THEN
      EXCEPTION E_PAID_INVOICE 'An invoice is made unpaid: only its payment marks it paid';
    EXIT;
  END
  EXECUTE PROCEDURE LOCK_ACCOUNT_LINES(OLD.CustID);
  IF (OLD.Paid) THEN EXCEPTION E_PAID_INVOICE;
END^

SET TERM ; ^

COMMIT;
