/*
 * Row security: every installation carries the same client login, so the database itself decides
 * whose rows a session reaches. A session is bound to one account by signing in (SIGN_IN, or
 * CREATE_ACCOUNT for a new one); the binding lives in a global temporary table, one row per
 * attachment, that only the database's own code writes and that goes with the attachment.
 * - The account's tables are read through views that show only the bound account's rows (v...);
 *   the client login has no right on those base tables at all.
 * - A trigger on each base table refuses to insert, change or delete a row of any other account
 *   (or of no account when the session is not bound), whatever the statement or procedure that
 *   writes it. The owner login (the one that made the database) is not bound and keeps every
 *   right: it loads demo data, publishes updates and runs the back office.
 * - The client login inserts no journal line or invoice itself: charges, payments and passes are
 *   written by the database's procedures at the event's prices, and a changed quantity's charge
 *   follows from the line's unit price (db/procedures.sql, db/rules.sql).
 * - Password hashes never leave the database: the client asks for the salt and cost of an
 *   address, derives the key itself (PBKDF2-HMAC-SHA256) and hands it over; the database compares
 *   it with the stored hash. New hashes always get the database's own cost. Failed attempts are
 *   counted per account, and after five in a row the account takes no sign-in for five minutes.
 * Run with: isql-fb -q -bail <database> -i row_security.sql  (after rules.sql and
 * round_changes.sql). It may run again: every object is created or altered in place.
 */

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'WSESSIONACCOUNT')) THEN
    EXECUTE STATEMENT
      'CREATE GLOBAL TEMPORARY TABLE wSessionAccount (
         CustID  INTEGER NOT NULL) ON COMMIT PRESERVE ROWS';
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'WSIGNINFAILURES')) THEN
    EXECUTE STATEMENT
      'CREATE TABLE wSignInFailures (
         CustID       INTEGER NOT NULL,
         Failures     INTEGER DEFAULT 0 NOT NULL,
         LastFailure  TIMESTAMP,
         CONSTRAINT PK_WSIGNINFAILURES PRIMARY KEY (CustID))';
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_WJOURNAL_CUSTID')) THEN
    EXECUTE STATEMENT 'CREATE INDEX IX_WJOURNAL_CUSTID ON wJournal (CustID)';
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_WINVOICES_CUSTID')) THEN
    EXECUTE STATEMENT 'CREATE INDEX IX_WINVOICES_CUSTID ON wInvoices (CustID)';
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_WNAMES_EMAIL')) THEN
    EXECUTE STATEMENT 'CREATE INDEX IX_WNAMES_EMAIL ON wNames (EMail)';
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_WPRODUCERS_CUSTID')) THEN
    EXECUTE STATEMENT 'CREATE INDEX IX_WPRODUCERS_CUSTID ON wProducers (CustID)';
END^

SET TERM ; ^
COMMIT;

CREATE OR ALTER EXCEPTION E_NOT_SIGNED_IN 'This session is not signed in to the account of that row';
CREATE OR ALTER EXCEPTION E_BAD_QUANTITY 'A quantity is a whole number from 1 to 9999';
COMMIT;

SET TERM ^ ;

/* The account this attachment signed in to; NULL when it has not. */
CREATE OR ALTER FUNCTION SESSION_CUSTID RETURNS INTEGER
AS
BEGIN
  RETURN (SELECT FIRST 1 CustID FROM wSessionAccount);
END^

/* True for the login that made the database (it owns the tables), which is never bound. */
CREATE OR ALTER FUNCTION OWNER_SESSION RETURNS BOOLEAN
AS
BEGIN
  RETURN EXISTS (SELECT 1 FROM RDB$RELATIONS
                  WHERE RDB$RELATION_NAME = 'WNAMES' AND RDB$OWNER_NAME = CURRENT_USER);
END^

/* Whether this session may write a row of that account. Never NULL: a trigger's
   IF (NOT SESSION_OWNS(...)) would let an unbound session through. */
CREATE OR ALTER FUNCTION SESSION_OWNS (CustID INTEGER) RETURNS BOOLEAN
AS
BEGIN
  IF (OWNER_SESSION()) THEN RETURN TRUE;
  RETURN COALESCE(CustID = SESSION_CUSTID(), FALSE);
END^

/* Whether the producer is the bound account's own one (association 'ME'); never NULL. */
CREATE OR ALTER FUNCTION SESSION_OWNS_PRODUCER (ProducerID INTEGER, Association VARCHAR(30))
RETURNS BOOLEAN
AS
BEGIN
  IF (OWNER_SESSION()) THEN RETURN TRUE;
  RETURN COALESCE(Association = 'ME', FALSE) AND
         EXISTS (SELECT 1 FROM wProducers p
                  WHERE p.ProducerID = :ProducerID AND p.Association = 'ME'
                    AND p.CustID = SESSION_CUSTID());
END^

/* The cost every new password hash gets. */
CREATE OR ALTER PROCEDURE PASSWORD_COST RETURNS (Iterations INTEGER)
AS
BEGIN
  Iterations = 600000;
  SUSPEND;
END^

/* Parts of a stored hash "pbkdf2_sha256$<iterations>$<salt>$<key>"; NULLs for anything else. */
CREATE OR ALTER PROCEDURE SPLIT_PASSWORD_HASH (Stored VARCHAR(200))
RETURNS (Iterations INTEGER, Salt VARCHAR(100), PasswordKey VARCHAR(100))
AS
  DECLARE rest VARCHAR(200);
  DECLARE cut INTEGER;
BEGIN
  IF (Stored NOT STARTING WITH 'pbkdf2_sha256$') THEN EXIT;
  rest = SUBSTRING(Stored FROM 15);
  cut = POSITION('$' IN rest);
  IF (cut < 2 OR cut > 9) THEN EXIT;
  IF (SUBSTRING(rest FROM 1 FOR cut - 1) SIMILAR TO '[0-9]+') THEN
    Iterations = CAST(SUBSTRING(rest FROM 1 FOR cut - 1) AS INTEGER);
  ELSE
    EXIT;
  rest = SUBSTRING(rest FROM cut + 1);
  cut = POSITION('$' IN rest);
  IF (cut < 2) THEN
  BEGIN
    Iterations = NULL;
    EXIT;
  END
  Salt = SUBSTRING(rest FROM 1 FOR cut - 1);
  PasswordKey = SUBSTRING(rest FROM cut + 1);
END^

/* A key or salt as the client sends it: Base64 of the right number of bytes. */
CREATE OR ALTER FUNCTION IS_BASE64_OF (Text VARCHAR(100), Bytes INTEGER) RETURNS BOOLEAN
AS
BEGIN
  RETURN Text IS NOT NULL AND CHAR_LENGTH(Text) = 4 * ((Bytes + 2) / 3) AND
         Text SIMILAR TO '[A-Za-z0-9+/]+={0,2}';
END^

/* The salt and cost of each account of the address, in the order SIGN_IN takes their keys. */
CREATE OR ALTER PROCEDURE SIGN_IN_SALTS (EMail VARCHAR(100))
RETURNS (Salt VARCHAR(100), Iterations INTEGER)
AS
  DECLARE stored VARCHAR(200);
  DECLARE ignored VARCHAR(100);
BEGIN
  FOR SELECT UPassword FROM wNames WHERE EMail = :EMail ORDER BY CustID INTO :stored DO
  BEGIN
    Salt = NULL;
    Iterations = NULL;
    EXECUTE PROCEDURE SPLIT_PASSWORD_HASH(:stored) RETURNING_VALUES :Iterations, :Salt, :ignored;
    SUSPEND;
  END
END^

/* The salt and cost of the bound account's own password. */
CREATE OR ALTER PROCEDURE SESSION_SALT RETURNS (Salt VARCHAR(100), Iterations INTEGER)
AS
  DECLARE stored VARCHAR(200);
  DECLARE ignored VARCHAR(100);
BEGIN
  SELECT UPassword FROM wNames WHERE CustID = SESSION_CUSTID() INTO :stored;
  IF (ROW_COUNT = 0) THEN EXIT;
  EXECUTE PROCEDURE SPLIT_PASSWORD_HASH(:stored) RETURNING_VALUES :Iterations, :Salt, :ignored;
  SUSPEND;
END^

/* Locked: five failures in a row, the last less than five minutes ago. */
CREATE OR ALTER FUNCTION SIGN_IN_LOCKED (CustID INTEGER) RETURNS BOOLEAN
AS
BEGIN
  RETURN EXISTS (SELECT 1 FROM wSignInFailures f
                  WHERE f.CustID = :CustID AND f.Failures >= 5
                    AND f.LastFailure > DATEADD(-5 MINUTE TO CURRENT_TIMESTAMP));
END^

/* Counted outside the caller's transaction: rolling back does not undo a failure. */
CREATE OR ALTER PROCEDURE NOTE_SIGN_IN_FAILURE (CustID INTEGER)
AS
BEGIN
  IN AUTONOMOUS TRANSACTION DO
    UPDATE OR INSERT INTO wSignInFailures (CustID, Failures, LastFailure)
      VALUES (:CustID,
              COALESCE((SELECT Failures FROM wSignInFailures WHERE CustID = :CustID), 0) + 1,
              CURRENT_TIMESTAMP)
      MATCHING (CustID);
END^

CREATE OR ALTER PROCEDURE CLEAR_SIGN_IN_FAILURES (CustID INTEGER)
AS
BEGIN
  IF (EXISTS (SELECT 1 FROM wSignInFailures WHERE CustID = :CustID)) THEN
    IN AUTONOMOUS TRANSACTION DO
      DELETE FROM wSignInFailures WHERE CustID = :CustID;
END^

/* The i-th of the keys, separated by commas (counted from 1); NULL past the last. */
CREATE OR ALTER FUNCTION NTH_KEY (Keys VARCHAR(1000), N INTEGER) RETURNS VARCHAR(100)
AS
  DECLARE rest VARCHAR(1000);
  DECLARE cut INTEGER;
BEGIN
  rest = Keys;
  WHILE (N > 1 AND rest IS NOT NULL) DO
  BEGIN
    cut = POSITION(',' IN rest);
    IF (cut = 0) THEN rest = NULL; ELSE rest = SUBSTRING(rest FROM cut + 1);
    N = N - 1;
  END
  IF (rest IS NULL) THEN RETURN NULL;
  cut = POSITION(',' IN rest);
  IF (cut > 0) THEN rest = SUBSTRING(rest FROM 1 FOR cut - 1);
  RETURN rest;
END^

/* Binds this attachment to the one account of the address whose stored key the given one
   matches. Keys holds one key per row of SIGN_IN_SALTS, in its order, separated by commas.
   Outcome: 'OK' (bound; Renew: its hash has less than today's cost, so the client should set the
   same password again), 'WRONG' (no single match; each account of the address counts a
   failure) or 'LOCKED' (an account of the address failed too often lately: nothing compared).
   Any earlier binding of the attachment ends first. */
CREATE OR ALTER PROCEDURE SIGN_IN (EMail VARCHAR(100), Keys VARCHAR(1000))
RETURNS (CustID INTEGER, Outcome VARCHAR(20), Renew BOOLEAN)
AS
  DECLARE n INTEGER = 0;
  DECLARE matches INTEGER = 0;
  DECLARE id INTEGER;
  DECLARE stored VARCHAR(200);
  DECLARE cost INTEGER;
  DECLARE storedKey VARCHAR(100);
  DECLARE matchedCost INTEGER;
  DECLARE ignored VARCHAR(100);
BEGIN
  DELETE FROM wSessionAccount;
  Renew = FALSE;
  IF (EXISTS (SELECT 1 FROM wNames a WHERE a.EMail = :EMail AND SIGN_IN_LOCKED(a.CustID))) THEN
  BEGIN
    Outcome = 'LOCKED';
    SUSPEND;
    EXIT;
  END
  FOR SELECT a.CustID, a.UPassword FROM wNames a WHERE a.EMail = :EMail ORDER BY a.CustID
      INTO :id, :stored DO
  BEGIN
    n = n + 1;
    storedKey = NULL;
    cost = NULL;
    EXECUTE PROCEDURE SPLIT_PASSWORD_HASH(:stored) RETURNING_VALUES :cost, :ignored, :storedKey;
    IF (storedKey IS NOT NULL AND storedKey = NTH_KEY(:Keys, :n)) THEN
    BEGIN
      matches = matches + 1;
      CustID = id;
      matchedCost = cost;
    END
  END
  IF (matches = 1) THEN
  BEGIN
    INSERT INTO wSessionAccount (CustID) VALUES (:CustID);
    EXECUTE PROCEDURE CLEAR_SIGN_IN_FAILURES(:CustID);
    Renew = matchedCost < (SELECT Iterations FROM PASSWORD_COST);
    Outcome = 'OK';
  END
  ELSE
  BEGIN
    FOR SELECT a.CustID FROM wNames a WHERE a.EMail = :EMail INTO :id DO
      EXECUTE PROCEDURE NOTE_SIGN_IN_FAILURE(:id);
    CustID = NULL;
    Outcome = 'WRONG';
  END
  SUSPEND;
END^

/* Ends the binding: the attachment reaches no account's rows until it signs in again. */
CREATE OR ALTER PROCEDURE SIGN_OUT
AS
BEGIN
  DELETE FROM wSessionAccount;
END^

/* A new account with the database's defaults, its password stored as the salt and key the client
   derived with PASSWORD_COST; the attachment is bound to it. Outcome 'IN_USE' when the address
   has an account already, 'BAD_KEY' for a salt or key not of the stored form. */
CREATE OR ALTER PROCEDURE CREATE_ACCOUNT (
  EMail VARCHAR(100), RName VARCHAR(100), Salt VARCHAR(100), PasswordKey VARCHAR(100))
RETURNS (CustID INTEGER, Outcome VARCHAR(20))
AS
BEGIN
  DELETE FROM wSessionAccount;
  IF (NOT IS_BASE64_OF(Salt, 16) OR NOT IS_BASE64_OF(PasswordKey, 32)) THEN
    Outcome = 'BAD_KEY';
  ELSE IF (EXISTS (SELECT 1 FROM wNames a WHERE a.EMail = :EMail)) THEN
    Outcome = 'IN_USE';
  ELSE
  BEGIN
    INSERT INTO wNames (EMail, UPassword, RName, isContract, Bank_Online, ACH_Commissions,
                        Created, Restricted, BackOffice, Priv, Terms)
    VALUES (:EMail,
            'pbkdf2_sha256$' || (SELECT Iterations FROM PASSWORD_COST) || '$' || :Salt || '$' ||
              :PasswordKey,
            :RName, TRUE, TRUE, TRUE, CURRENT_DATE, FALSE, FALSE, 'Guest', 'Cash')
    RETURNING CustID INTO :CustID;
    INSERT INTO wSessionAccount (CustID) VALUES (:CustID);
    Outcome = 'OK';
  END
  SUSPEND;
END^

/* The bound account's e-mail and password, with the current password's key as proof. A NULL new
   salt and key keep the password. Outcome 'OK', 'WRONG' (the current key does not match; counted
   as a failed sign-in), 'LOCKED', 'IN_USE' (another account has the new address), 'BAD_KEY' or
   'NOT_SIGNED_IN'. */
CREATE OR ALTER PROCEDURE CHANGE_EMAIL_PASSWORD (
  CurrentKey VARCHAR(100), NewEMail VARCHAR(100), NewSalt VARCHAR(100), NewKey VARCHAR(100))
RETURNS (Outcome VARCHAR(20))
AS
  DECLARE id INTEGER;
  DECLARE stored VARCHAR(200);
  DECLARE storedKey VARCHAR(100);
  DECLARE ignored VARCHAR(100);
  DECLARE ignoredCost INTEGER;
BEGIN
  id = SESSION_CUSTID();
  SELECT UPassword FROM wNames WHERE CustID = :id INTO :stored;
  IF (id IS NULL OR ROW_COUNT = 0) THEN
    Outcome = 'NOT_SIGNED_IN';
  ELSE IF (SIGN_IN_LOCKED(id)) THEN
    Outcome = 'LOCKED';
  ELSE
  BEGIN
    EXECUTE PROCEDURE SPLIT_PASSWORD_HASH(:stored) RETURNING_VALUES :ignoredCost, :ignored, :storedKey;
    IF (storedKey IS NULL OR CurrentKey IS DISTINCT FROM storedKey) THEN
    BEGIN
      EXECUTE PROCEDURE NOTE_SIGN_IN_FAILURE(:id);
      Outcome = 'WRONG';
    END
    ELSE IF (NewEMail IS NULL OR TRIM(NewEMail) = '') THEN
      Outcome = 'BAD_EMAIL';
    ELSE IF (EXISTS (SELECT 1 FROM wNames a WHERE a.EMail = :NewEMail AND a.CustID <> :id)) THEN
      Outcome = 'IN_USE';
    ELSE IF ((NewSalt IS NOT NULL OR NewKey IS NOT NULL) AND
             (NOT IS_BASE64_OF(NewSalt, 16) OR NOT IS_BASE64_OF(NewKey, 32))) THEN
      Outcome = 'BAD_KEY';
    ELSE
    BEGIN
      UPDATE wNames
         SET EMail = :NewEMail,
             UPassword = IIF(:NewKey IS NULL, UPassword,
                             'pbkdf2_sha256$' || (SELECT Iterations FROM PASSWORD_COST) || '$' ||
                               :NewSalt || '$' || :NewKey)
       WHERE CustID = :id AND UPassword = :stored;
      /* Not IIF: its CHAR result would hand the client 'OK' padded with blanks. */
      IF (ROW_COUNT = 1) THEN
      BEGIN
        Outcome = 'OK';
        EXECUTE PROCEDURE CLEAR_SIGN_IN_FAILURES(:id);
      END
      ELSE
        Outcome = 'WRONG';
    END
  END
  SUSPEND;
END^

/* Who is coming to an event: the names on its race entries and their accounts' cities, the one
   thing of other accounts' rows that every viewer of the event reads. */
CREATE OR ALTER PROCEDURE WHOS_COMING (ProducerID INTEGER, Association VARCHAR(30), Event INTEGER)
RETURNS (RName VARCHAR(100), City VARCHAR(60))
AS
BEGIN
  FOR SELECT DISTINCT j.RName, n.City FROM wJournal j JOIN wNames n ON n.CustID = j.CustID
       WHERE j.ProducerID = :ProducerID AND j.Association = :Association AND j.Event = :Event
         AND j.Race = TRUE
        INTO :RName, :City DO
    SUSPEND;
END^

SET TERM ; ^
COMMIT;

/* ---- What a session reads of its own account ------------------------------------------------ */

/* The account's own row, without its password hash. */
CREATE OR ALTER VIEW vNames AS
  SELECT CustID, EMail, RName, Address, Address2, City, State, Zip, Country, Phone, Bank_Name,
         Bank_Route, Account_Name, Account_Number, Savings, Use_Category, ECategory, EType,
         Use_Location, ECity, EState, Use_Association, EAssociation, Priv, Producer, isContract,
         Bank_Online, ACH_Commissions, Restricted, BackOffice, Created, Terms
    FROM wNames WHERE CustID = SESSION_CUSTID();
CREATE OR ALTER VIEW vChildren AS
  SELECT * FROM wChildren WHERE CUSTID = SESSION_CUSTID();
CREATE OR ALTER VIEW vHorses AS
  SELECT * FROM wHorses WHERE CUSTID = SESSION_CUSTID();
CREATE OR ALTER VIEW vMembers AS
  SELECT * FROM wMembers WHERE CUSTID = SESSION_CUSTID();
CREATE OR ALTER VIEW vTeams AS
  SELECT * FROM wTeams WHERE CUSTID = SESSION_CUSTID();
CREATE OR ALTER VIEW vRosters AS
  SELECT * FROM wRosters WHERE CUSTID = SESSION_CUSTID();
CREATE OR ALTER VIEW vFavorites AS
  SELECT * FROM wFavorites WHERE CustID = SESSION_CUSTID();
CREATE OR ALTER VIEW vJournal AS
  SELECT * FROM wJournal WHERE CustID = SESSION_CUSTID();
CREATE OR ALTER VIEW vInvoices AS
  SELECT * FROM wInvoices WHERE CUSTID = SESSION_CUSTID();
CREATE OR ALTER VIEW vComments AS
  SELECT * FROM WCOMMENTS WHERE CUSTID = SESSION_CUSTID();
/* The addresses invited to one's own events. */
CREATE OR ALTER VIEW vJoins AS
  SELECT j.* FROM wJoins j
   WHERE j.Association = 'ME'
     AND EXISTS (SELECT 1 FROM wProducers p
                  WHERE p.ProducerID = j.ProducerID AND p.Association = 'ME'
                    AND p.CustID = SESSION_CUSTID());
COMMIT;

/* ---- Nobody writes another account's rows ---------------------------------------------------- */

SET TERM ^ ;

CREATE OR ALTER TRIGGER WNAMES_OWN_ROWS FOR wNames
ACTIVE BEFORE UPDATE OR DELETE POSITION 20
AS
BEGIN
  IF (NOT SESSION_OWNS(OLD.CustID) OR (UPDATING AND NEW.CustID IS DISTINCT FROM OLD.CustID AND
                                         NOT OWNER_SESSION())) THEN
    EXCEPTION E_NOT_SIGNED_IN;
END^

CREATE OR ALTER TRIGGER WCHILDREN_OWN_ROWS FOR wChildren
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 20
AS
BEGIN
  IF ((NOT INSERTING AND NOT SESSION_OWNS(OLD.CUSTID)) OR
      (NOT DELETING AND NOT SESSION_OWNS(NEW.CUSTID))) THEN
    EXCEPTION E_NOT_SIGNED_IN;
END^

CREATE OR ALTER TRIGGER WHORSES_OWN_ROWS FOR wHorses
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 20
AS
BEGIN
  IF ((NOT INSERTING AND NOT SESSION_OWNS(OLD.CUSTID)) OR
      (NOT DELETING AND NOT SESSION_OWNS(NEW.CUSTID))) THEN
    EXCEPTION E_NOT_SIGNED_IN;
END^

CREATE OR ALTER TRIGGER WMEMBERS_OWN_ROWS FOR wMembers
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 20
AS
BEGIN
  IF ((NOT INSERTING AND NOT SESSION_OWNS(OLD.CUSTID)) OR
      (NOT DELETING AND NOT SESSION_OWNS(NEW.CUSTID))) THEN
    EXCEPTION E_NOT_SIGNED_IN;
END^

CREATE OR ALTER TRIGGER WTEAMS_OWN_ROWS FOR wTeams
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 20
AS
BEGIN
  IF ((NOT INSERTING AND NOT SESSION_OWNS(OLD.CUSTID)) OR
      (NOT DELETING AND NOT SESSION_OWNS(NEW.CUSTID))) THEN
    EXCEPTION E_NOT_SIGNED_IN;
END^

/* A roster line belongs to one of the account's own teams. */
CREATE OR ALTER TRIGGER WROSTERS_OWN_ROWS FOR wRosters
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 20
AS
BEGIN
  IF ((NOT INSERTING AND NOT SESSION_OWNS(OLD.CUSTID)) OR
      (NOT DELETING AND NOT SESSION_OWNS(NEW.CUSTID))) THEN
    EXCEPTION E_NOT_SIGNED_IN;
  IF (NOT DELETING AND NOT OWNER_SESSION() AND
      NOT EXISTS (SELECT 1 FROM wTeams t WHERE t.TEAMID = NEW.TEAMID AND t.CUSTID = NEW.CUSTID)) THEN
    EXCEPTION E_NOT_SIGNED_IN;
END^

CREATE OR ALTER TRIGGER WFAVORITES_OWN_ROWS FOR wFavorites
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 20
AS
BEGIN
  IF ((NOT INSERTING AND NOT SESSION_OWNS(OLD.CustID)) OR
      (NOT DELETING AND NOT SESSION_OWNS(NEW.CustID))) THEN
    EXCEPTION E_NOT_SIGNED_IN;
END^

CREATE OR ALTER TRIGGER WJOURNAL_OWN_ROWS FOR wJournal
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 20
AS
BEGIN
  IF ((NOT INSERTING AND NOT SESSION_OWNS(OLD.CustID)) OR
      (NOT DELETING AND NOT SESSION_OWNS(NEW.CustID))) THEN
    EXCEPTION E_NOT_SIGNED_IN;
END^

CREATE OR ALTER TRIGGER WINVOICES_OWN_ROWS FOR wInvoices
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 20
AS
BEGIN
  IF ((NOT INSERTING AND NOT SESSION_OWNS(OLD.CUSTID)) OR
      (NOT DELETING AND NOT SESSION_OWNS(NEW.CUSTID))) THEN
    EXCEPTION E_NOT_SIGNED_IN;
END^

CREATE OR ALTER TRIGGER WCOMMENTS_OWN_ROWS FOR WCOMMENTS
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 20
AS
BEGIN
  IF ((NOT INSERTING AND NOT SESSION_OWNS(OLD.CUSTID)) OR
      (NOT DELETING AND NOT SESSION_OWNS(NEW.CUSTID))) THEN
    EXCEPTION E_NOT_SIGNED_IN;
END^

CREATE OR ALTER TRIGGER WCHECKS_OWN_ROWS FOR wChecks
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 20
AS
BEGIN
  IF ((NOT INSERTING AND NOT SESSION_OWNS(OLD.CUSTID)) OR
      (NOT DELETING AND NOT SESSION_OWNS(NEW.CUSTID))) THEN
    EXCEPTION E_NOT_SIGNED_IN;
END^

/* Only the account's own lock: holding another's would stall that account's writers. */
CREATE OR ALTER TRIGGER WACCOUNTLOCKS_OWN_ROWS FOR wAccountLocks
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 20
AS
BEGIN
  IF ((NOT INSERTING AND NOT SESSION_OWNS(OLD.CustID)) OR
      (NOT DELETING AND NOT SESSION_OWNS(NEW.CustID))) THEN
    EXCEPTION E_NOT_SIGNED_IN;
END^

/* Comments on live streams and archives, and highlights, are read by everyone and written only
   as oneself. */
CREATE OR ALTER TRIGGER WLIVESTREAMCOMMENTS_OWN_ROWS FOR WLIVESTREAMCOMMENTS
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 20
AS
BEGIN
  IF ((NOT INSERTING AND NOT SESSION_OWNS(OLD.CUSTID)) OR
      (NOT DELETING AND NOT SESSION_OWNS(NEW.CUSTID))) THEN
    EXCEPTION E_NOT_SIGNED_IN;
END^

CREATE OR ALTER TRIGGER WVODCOMMENTS_OWN_ROWS FOR WVODCOMMENTS
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 20
AS
BEGIN
  IF ((NOT INSERTING AND NOT SESSION_OWNS(OLD.CUSTID)) OR
      (NOT DELETING AND NOT SESSION_OWNS(NEW.CUSTID))) THEN
    EXCEPTION E_NOT_SIGNED_IN;
END^

CREATE OR ALTER TRIGGER VIDEOBOOKMARKS_OWN_ROWS FOR VIDEOBOOKMARKS
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 20
AS
BEGIN
  IF ((NOT INSERTING AND NOT SESSION_OWNS(OLD.CUSTID)) OR
      (NOT DELETING AND NOT SESSION_OWNS(NEW.CUSTID))) THEN
    EXCEPTION E_NOT_SIGNED_IN;
END^

/* A signed-in account makes only its own producer row (association 'ME'). */
CREATE OR ALTER TRIGGER WPRODUCERS_OWN_ROWS FOR wProducers
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 20
AS
BEGIN
  IF (OWNER_SESSION()) THEN EXIT;
  IF ((NOT INSERTING AND (OLD.Association IS DISTINCT FROM 'ME' OR NOT SESSION_OWNS(OLD.CustID))) OR
      (NOT DELETING AND (NEW.Association IS DISTINCT FROM 'ME' OR NOT SESSION_OWNS(NEW.CustID)))) THEN
    EXCEPTION E_NOT_SIGNED_IN;
END^

/* Events and their invited addresses are written only under one's own producer. */
CREATE OR ALTER TRIGGER WEVENTS_OWN_ROWS FOR wEvents
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 20
AS
BEGIN
  IF ((NOT INSERTING AND NOT SESSION_OWNS_PRODUCER(OLD.ProducerID, OLD.Association)) OR
      (NOT DELETING AND NOT SESSION_OWNS_PRODUCER(NEW.ProducerID, NEW.Association))) THEN
    EXCEPTION E_NOT_SIGNED_IN;
END^

CREATE OR ALTER TRIGGER WJOINS_OWN_ROWS FOR wJoins
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 20
AS
BEGIN
  IF ((NOT INSERTING AND NOT SESSION_OWNS_PRODUCER(OLD.ProducerID, OLD.Association)) OR
      (NOT DELETING AND NOT SESSION_OWNS_PRODUCER(NEW.ProducerID, NEW.Association))) THEN
    EXCEPTION E_NOT_SIGNED_IN;
END^

/* ---- Nobody sets a price ------------------------------------------------------------------------ */

/* The client changes a line's quantity on its open lines; the charge follows from the line's own
   unit price, whatever charge the statement names. A line without a unit price keeps its charge.
   Charges are written only by the database's own procedures, which take the event's fees. */
CREATE OR ALTER TRIGGER WJOURNAL_CHARGE_FROM_PRICE FOR wJournal
ACTIVE BEFORE UPDATE POSITION 30
AS
BEGIN
  IF (OWNER_SESSION()) THEN EXIT;
  IF (NEW.Qty IS DISTINCT FROM OLD.Qty AND OLD.Price <> 0 AND
      (NEW.Qty IS NULL OR NEW.Qty < 1 OR NEW.Qty > 9999)) THEN
    EXCEPTION E_BAD_QUANTITY;
  IF (NEW.Qty IS DISTINCT FROM OLD.Qty OR NEW.Credit IS DISTINCT FROM OLD.Credit) THEN
    NEW.Credit = IIF(OLD.Price <> 0, NEW.Qty * OLD.Price, OLD.Credit);
END^

SET TERM ; ^
COMMIT;
