/*
 * Stored procedures of the service database.
 * Run with: isql-fb -q -bail <database> -i procedures.sql  (after schema.sql). It may run again:
 * every procedure is created or altered in place (then run rules.sql after it).
 * Parameters are declared unquoted and in the order the callers pass them.
 * The amounts of a charge are the database's: each procedure that writes one takes its fee from
 * the event's classes, rounds, items or the company defaults, whatever its caller passed, and a
 * cheque must pay what its invoice's lines leave due.
 * Money rows are dated by the database server (CURRENT_DATE of the writing transaction), not by
 * the computer that writes them: the JDate, IDate and CDate parameters are kept for the callers
 * and not used.
 */

CREATE OR ALTER EXCEPTION E_NOT_OFFERED 'The event offers no such class, round or item';
CREATE OR ALTER EXCEPTION E_NOT_DUE 'The payment is not what is due on the invoice';
COMMIT;

SET TERM ^ ;

/* One row per account whose stored e-mail equals the given address exactly (case-sensitive;
   addresses are stored lower case), none when the address is free. The stored value is returned
   so the caller can compare it with what it asked for. */
CREATE OR ALTER PROCEDURE CHECK_EMAIL_INUSE (Email VARCHAR(100))
RETURNS (Email_Out VARCHAR(100))
AS
BEGIN
  FOR SELECT EMail
        FROM wNames
       WHERE EMail = :Email
        INTO :Email_Out
  DO
    SUSPEND;
END^

/* The classes of an event with their rounds, one row per class and round, the rows of one class
   together under its REC; a class without rounds gives one row with an empty Round. */
CREATE OR ALTER PROCEDURE SHOWCLASSES_ROUNDS (ProducerID INTEGER, Association VARCHAR(30), Event INTEGER)
RETURNS (RECC INTEGER, EClass VARCHAR(60), UseFee BOOLEAN, Fee NUMERIC(18,4), Comments VARCHAR(200),
         Round VARCHAR(12), RName VARCHAR(60), NoPay BOOLEAN, D_Fee NUMERIC(18,4), Pick BOOLEAN,
         Carry BOOLEAN)
AS
BEGIN
  FOR SELECT c.REC, c.EClass, c.UseFee, c.Fee, c.Comments,
             COALESCE(CAST(d.Round AS VARCHAR(12)), ''), d.RName,
             COALESCE(d.NoPay, FALSE), COALESCE(d.Fee, 0), COALESCE(d.Pick, FALSE), COALESCE(d.Carry, FALSE)
        FROM wClasses c
        LEFT JOIN wClassesDet d
          ON d.ProducerID = c.ProducerID AND d.Association = c.Association AND d.Event = c.Event
         AND d.EClass = c.EClass
       WHERE c.ProducerID = :ProducerID AND c.Association = :Association AND c.Event = :Event
       ORDER BY c.EOrder, c.REC, d.Round
        INTO :RECC, :EClass, :UseFee, :Fee, :Comments, :Round, :RName, :NoPay, :D_Fee, :Pick, :Carry
  DO
    SUSPEND;
END^

/* The first free order number of an account's class and round lines with that invoice number:
   one more than the highest below 100 (the bank fee is 100, extra items 200 and up), 1 when none. */
CREATE OR ALTER PROCEDURE GET_NEXT_EORDER_FROM_WJOURNAL (CustID INTEGER, Invoice INTEGER)
RETURNS (NEXT_EORDER INTEGER)
AS
BEGIN
  SELECT COALESCE(MAX(EOrder), 0) + 1
    FROM wJournal
   WHERE CustID = :CustID AND Invoice = :Invoice AND EOrder < 100
    INTO :NEXT_EORDER;
  SUSPEND;
END^

/* Class-fee line of a registration. */
CREATE OR ALTER PROCEDURE INSERT_INTO_WJOURNAL_FROM_WCL (
  UserName VARCHAR(100), ProducerID INTEGER, CustID INTEGER, Association VARCHAR(30), Event INTEGER,
  EOrder INTEGER, EClass VARCHAR(60), isProduct BOOLEAN, JDate DATE, Invoice INTEGER,
  RName VARCHAR(100), Horse VARCHAR(60), Race BOOLEAN, Carry BOOLEAN, Memo VARCHAR(200),
  Refund BOOLEAN, Refunded BOOLEAN, Funded BOOLEAN, FundedRec INTEGER, DCFee BOOLEAN,
  Charge BOOLEAN, ChargeRec INTEGER, ComFunded BOOLEAN, ComRec INTEGER, QTY INTEGER,
  Price NUMERIC(18,4), Credit NUMERIC(18,4), Account VARCHAR(50), Fixed BOOLEAN, Printed BOOLEAN,
  Posted BOOLEAN, ShowDelBtn BOOLEAN, Child BOOLEAN)
AS
BEGIN
  Price = (SELECT FIRST 1 c.Fee FROM wClasses c
            WHERE c.ProducerID = :ProducerID AND c.Association = :Association
              AND c.Event = :Event AND c.EClass = :EClass AND c.UseFee);
  IF (Price IS NULL) THEN EXCEPTION E_NOT_OFFERED;
  Credit = Price;
  QTY = 1;
  INSERT INTO wJournal (UserName, ProducerID, CustID, Association, Event, EOrder, EClass, isProduct,
                        JDate, Invoice, RName, Horse, Race, Carry, Memo, Refund, Refunded, Funded,
                        FundedRec, DCFee, Charge, ChargeRec, ComFunded, ComRec, Qty, Price, Credit,
                        Account, Fixed, Printed, Posted, ShowDelBtn, Child)
  VALUES (:UserName, :ProducerID, :CustID, :Association, :Event, :EOrder, :EClass, :isProduct,
          CURRENT_DATE, :Invoice, :RName, :Horse, :Race, :Carry, :Memo, :Refund, :Refunded, :Funded,
          :FundedRec, :DCFee, :Charge, :ChargeRec, :ComFunded, :ComRec, :QTY, :Price, :Credit,
          :Account, :Fixed, :Printed, :Posted, :ShowDelBtn, :Child);
END^

/* Round-fee line of a registration. */
CREATE OR ALTER PROCEDURE INSERT_INTO_WJOURNAL_FROM_WDET (
  UserName VARCHAR(100), ProducerID INTEGER, CustID INTEGER, Association VARCHAR(30), Event INTEGER,
  EOrder INTEGER, EClass VARCHAR(60), Round INTEGER, isProduct BOOLEAN, JDate DATE, Invoice INTEGER,
  RName VARCHAR(100), Horse VARCHAR(60), Race BOOLEAN, Carry BOOLEAN, Memo VARCHAR(200),
  Refund BOOLEAN, Refunded BOOLEAN, Funded BOOLEAN, FundedRec INTEGER, DCFee BOOLEAN,
  Charge BOOLEAN, ChargeRec INTEGER, ComFunded BOOLEAN, ComRec INTEGER, QTY INTEGER,
  Price NUMERIC(18,4), Credit NUMERIC(18,4), Account VARCHAR(50), Fixed BOOLEAN, Printed BOOLEAN,
  Posted BOOLEAN, ShowDelBtn BOOLEAN, Child BOOLEAN)
AS
BEGIN
  Price = (SELECT FIRST 1 d.Fee FROM wClassesDet d
            WHERE d.ProducerID = :ProducerID AND d.Association = :Association
              AND d.Event = :Event AND d.EClass = :EClass AND d.Round = :Round);
  IF (Price IS NULL) THEN EXCEPTION E_NOT_OFFERED;
  Credit = Price;
  QTY = 1;
  INSERT INTO wJournal (UserName, ProducerID, CustID, Association, Event, EOrder, EClass, Round,
                        isProduct, JDate, Invoice, RName, Horse, Race, Carry, Memo, Refund, Refunded,
                        Funded, FundedRec, DCFee, Charge, ChargeRec, ComFunded, ComRec, Qty, Price,
                        Credit, Account, Fixed, Printed, Posted, ShowDelBtn, Child)
  VALUES (:UserName, :ProducerID, :CustID, :Association, :Event, :EOrder, :EClass, :Round,
          :isProduct, CURRENT_DATE, :Invoice, :RName, :Horse, :Race, :Carry, :Memo, :Refund, :Refunded,
          :Funded, :FundedRec, :DCFee, :Charge, :ChargeRec, :ComFunded, :ComRec, :QTY, :Price,
          :Credit, :Account, :Fixed, :Printed, :Posted, :ShowDelBtn, :Child);
END^

/* Extra item charged with every race entry. */
CREATE OR ALTER PROCEDURE INSERT_INTO_WJOURNAL_FROM_WI_1 (
  UserName VARCHAR(100), ProducerID INTEGER, CustID INTEGER, Association VARCHAR(30), Event INTEGER,
  EOrder INTEGER, JDate DATE, Invoice INTEGER, Race BOOLEAN, Memo VARCHAR(200),
  Refund BOOLEAN, Refunded BOOLEAN, Funded BOOLEAN, FundedRec INTEGER, DCFee BOOLEAN,
  Charge BOOLEAN, ChargeRec INTEGER, ComFunded BOOLEAN, ComRec INTEGER, Credit NUMERIC(18,4),
  Account VARCHAR(50), Fixed BOOLEAN, Printed BOOLEAN, Posted BOOLEAN, ShowDelBtn BOOLEAN,
  Child BOOLEAN)
AS
BEGIN
  Credit = (SELECT FIRST 1 t.Fee FROM wItems t
             WHERE t.ProducerID = :ProducerID AND t.Association = :Association
               AND t.Event = :Event AND t.Rep AND t.Description = :Memo ORDER BY t.REC);
  IF (Credit IS NULL) THEN EXCEPTION E_NOT_OFFERED;
  INSERT INTO wJournal (UserName, ProducerID, CustID, Association, Event, EOrder, JDate, Invoice,
                        Race, Memo, Refund, Refunded, Funded, FundedRec, DCFee, Charge, ChargeRec,
                        ComFunded, ComRec, Credit, Account, Fixed, Printed, Posted, ShowDelBtn, Child)
  VALUES (:UserName, :ProducerID, :CustID, :Association, :Event, :EOrder, CURRENT_DATE, :Invoice,
          :Race, :Memo, :Refund, :Refunded, :Funded, :FundedRec, :DCFee, :Charge, :ChargeRec,
          :ComFunded, :ComRec, :Credit, :Account, :Fixed, :Printed, :Posted, :ShowDelBtn, :Child);
END^

/* Extra item charged once per account's open lines of the event. */
CREATE OR ALTER PROCEDURE INSERT_INTO_WJOURNAL_FROM_WI_2 (
  UserName VARCHAR(100), ProducerID INTEGER, CustID INTEGER, Association VARCHAR(30), Event INTEGER,
  EOrder INTEGER, JDate DATE, Invoice INTEGER, RName VARCHAR(100), Race BOOLEAN, Memo VARCHAR(200),
  Refund BOOLEAN, Refunded BOOLEAN, Funded BOOLEAN, FundedRec INTEGER, DCFee BOOLEAN,
  Charge BOOLEAN, ChargeRec INTEGER, ComFunded BOOLEAN, ComRec INTEGER, Credit NUMERIC(18,4),
  Account VARCHAR(50), Fixed BOOLEAN, Printed BOOLEAN, Posted BOOLEAN, ShowDelBtn BOOLEAN,
  Child BOOLEAN)
AS
BEGIN
  Credit = (SELECT FIRST 1 t.Fee FROM wItems t
             WHERE t.ProducerID = :ProducerID AND t.Association = :Association
               AND t.Event = :Event AND NOT t.Rep AND t.Description = :Memo ORDER BY t.REC);
  IF (Credit IS NULL) THEN EXCEPTION E_NOT_OFFERED;
  INSERT INTO wJournal (UserName, ProducerID, CustID, Association, Event, EOrder, JDate, Invoice,
                        RName, Race, Memo, Refund, Refunded, Funded, FundedRec, DCFee, Charge,
                        ChargeRec, ComFunded, ComRec, Credit, Account, Fixed, Printed, Posted,
                        ShowDelBtn, Child)
  VALUES (:UserName, :ProducerID, :CustID, :Association, :Event, :EOrder, CURRENT_DATE, :Invoice,
          :RName, :Race, :Memo, :Refund, :Refunded, :Funded, :FundedRec, :DCFee, :Charge,
          :ChargeRec, :ComFunded, :ComRec, :Credit, :Account, :Fixed, :Printed, :Posted,
          :ShowDelBtn, :Child);
END^

/* Bank processing fee line, once per account's open lines of the event. */
CREATE OR ALTER PROCEDURE INSERT_INTO_WJOURNAL_FROM_WI_3 (
  UserName VARCHAR(100), ProducerID INTEGER, CustID INTEGER, Association VARCHAR(30), Event INTEGER,
  EOrder INTEGER, JDate DATE, Invoice INTEGER, Race BOOLEAN, Memo VARCHAR(200),
  Refund BOOLEAN, Refunded BOOLEAN, Funded BOOLEAN, FundedRec INTEGER, DCFee BOOLEAN,
  Charge BOOLEAN, ChargeRec INTEGER, ComFunded BOOLEAN, ComRec INTEGER, Credit NUMERIC(18,4),
  Account VARCHAR(50), Fixed BOOLEAN, Printed BOOLEAN, Posted BOOLEAN, ShowDelBtn BOOLEAN,
  Child BOOLEAN)
AS
BEGIN
  Credit = COALESCE((SELECT Bill_Min FROM wDefaults WHERE Company = 'tavrolan'), 0);
  DCFee = TRUE;
  INSERT INTO wJournal (UserName, ProducerID, CustID, Association, Event, EOrder, JDate, Invoice,
                        Race, Memo, Refund, Refunded, Funded, FundedRec, DCFee, Charge, ChargeRec,
                        ComFunded, ComRec, Credit, Account, Fixed, Printed, Posted, ShowDelBtn, Child)
  VALUES (:UserName, :ProducerID, :CustID, :Association, :Event, :EOrder, CURRENT_DATE, :Invoice,
          :Race, :Memo, :Refund, :Refunded, :Funded, :FundedRec, :DCFee, :Charge, :ChargeRec,
          :ComFunded, :ComRec, :Credit, :Account, :Fixed, :Printed, :Posted, :ShowDelBtn, :Child);
END^

/* A new unpaid invoice of the account for the event, with the account's name and address and
   zero totals; its number is returned for callers that want it. (The money rules refuse an
   invoice inserted paid: Paid is false.) */
CREATE OR ALTER PROCEDURE INSERT_INTO_NEXT_INVOICE (
  ProducerID INTEGER, Association VARCHAR(30), Event INTEGER, IDate DATE, CustID INTEGER,
  IMemo VARCHAR(200), InHouse BOOLEAN, Paid BOOLEAN)
RETURNS (Invoice INTEGER)
AS
  DECLARE CustName VARCHAR(100);
  DECLARE Address VARCHAR(100);
  DECLARE CSZ VARCHAR(120);
BEGIN
  SELECT FIRST 1 RName, Address,
         COALESCE(City, '') || ', ' || COALESCE(State, '') || ' ' || COALESCE(Zip, '')
    FROM wNames
   WHERE CustID = :CustID
    INTO :CustName, :Address, :CSZ;
  INSERT INTO wInvoices (ProducerID, Association, Event, IDate, CustID, CustName, Terms, Address,
                         CSZ, IMemo, InHouse, Paid, Charges, Payment, Balance)
  VALUES (:ProducerID, :Association, :Event, CURRENT_DATE, :CustID, :CustName, 'Cash', :Address,
          :CSZ, :IMemo, :InHouse, :Paid, 0, 0, 0)
  RETURNING Invoice INTO :Invoice;
END^

/* Stores the three totals on the account's invoice: those of its lines (the amounts given are
   what the caller counted; the lines decide). */
CREATE OR ALTER PROCEDURE UPDATE_INVOICE (
  CustID INTEGER, Invoice INTEGER, Charges NUMERIC(18,4), Payment NUMERIC(18,4), Balance NUMERIC(18,4))
AS
BEGIN
  SELECT COALESCE(SUM(j.Credit), 0), COALESCE(SUM(j.Debit), 0) FROM wJournal j
   WHERE j.CustID = :CustID AND j.Invoice = :Invoice
    INTO :Charges, :Payment;
  Balance = Charges - Payment;
  UPDATE wInvoices
     SET Charges = :Charges, Payment = :Payment, Balance = :Balance
   WHERE Invoice = :Invoice AND CustID = :CustID;
END^

/* The payment line of a cheque and, in the same call, the cheque's bank data in wChecks. The
   cheque pays exactly what the lines of the account's unpaid invoice leave due (E_NOT_DUE
   otherwise); the line charges nothing, is marked paid by MARK_INVOICE_PAID with the rest, and
   its producer share is the payment less the bank processing fee. */
CREATE OR ALTER PROCEDURE INSERT_INTO_WJOURNAL_WCHECKS (
  UserName VARCHAR(100), ProducerID INTEGER, Association VARCHAR(30), Event INTEGER,
  isProduct BOOLEAN, JDate DATE, Invoice INTEGER, CustID INTEGER, RName VARCHAR(100),
  Memo VARCHAR(200), Vendor BOOLEAN, Refund BOOLEAN, Refunded BOOLEAN, Funded BOOLEAN,
  FundedRec INTEGER, DCFee BOOLEAN, Charge BOOLEAN, ChargeRec INTEGER, ComFunded BOOLEAN,
  ComRec INTEGER, pDebit NUMERIC(18,4), Debit NUMERIC(18,4), Credit NUMERIC(18,4),
  Account VARCHAR(50), PmtType VARCHAR(10), Paid BOOLEAN, CHBatch INTEGER, Printed BOOLEAN,
  Posted BOOLEAN, CDate DATE, RName2 VARCHAR(100), Memo2 VARCHAR(200), Amount NUMERIC(18,4),
  Bank_Name VARCHAR(100), Bank_Route VARCHAR(30), Account_Name VARCHAR(100),
  Account_Number VARCHAR(30), Savings BOOLEAN)
AS
  DECLARE JournalRec INTEGER;
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM wInvoices i
                   WHERE i.Invoice = :Invoice AND i.CustID = :CustID AND NOT i.Paid)) THEN
    EXCEPTION E_NOT_DUE;
  IF (Debit IS DISTINCT FROM (SELECT COALESCE(SUM(j.Credit), 0) - COALESCE(SUM(j.Debit), 0)
                                FROM wJournal j
                               WHERE j.CustID = :CustID AND j.Invoice = :Invoice)
      OR Debit <= 0) THEN
    EXCEPTION E_NOT_DUE;
  Credit = 0;
  Paid = FALSE;
  Amount = Debit;
  pDebit = Debit - COALESCE((SELECT Bill_Min FROM wDefaults WHERE Company = 'tavrolan'), 0);
  INSERT INTO wJournal (UserName, ProducerID, Association, Event, isProduct, JDate, Invoice, CustID,
                        RName, Memo, Vendor, Refund, Refunded, Funded, FundedRec, DCFee, Charge,
                        ChargeRec, ComFunded, ComRec, PDebit, Debit, Credit, Account, PmtType, Paid,
                        CHBatch, Printed, Posted)
  VALUES (:UserName, :ProducerID, :Association, :Event, :isProduct, CURRENT_DATE, :Invoice, :CustID,
          :RName, :Memo, :Vendor, :Refund, :Refunded, :Funded, :FundedRec, :DCFee, :Charge,
          :ChargeRec, :ComFunded, :ComRec, :pDebit, :Debit, :Credit, :Account, :PmtType, :Paid,
          :CHBatch, :Printed, :Posted)
  RETURNING Rec INTO :JournalRec;
  INSERT INTO wChecks (JOURNALREC, INVOICE, CUSTID, CDate, RName2, Memo2, Amount, Bank_Name,
                       Bank_Route, Account_Name, Account_Number, Savings)
  VALUES (:JournalRec, :Invoice, :CustID, CURRENT_DATE, :RName2, :Memo2, :Amount, :Bank_Name,
          :Bank_Route, :Account_Name, :Account_Number, :Savings);
END^

SET TERM ; ^

COMMIT;
