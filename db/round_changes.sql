/*
 * The change counter of every class round, kept by the database: every transaction that changes
 * a round's entries (a rider added, removed or changed, a result entered), the round's own row
 * or the division format it uses leaves one row in wRoundChanges for that round, by whatever
 * login it writes. A standings viewer counts the rows of its round, which is cheap, and reads the
 * entries again only when the count moved.
 * The row names its transaction (TxID), and a change looks for it before it adds one: a change
 * undone (a failed statement, a savepoint rolled back, a PSQL WHEN block) takes the row it added
 * with it, so the next change of that round adds it again, and COMMIT RETAIN starts a transaction
 * of a new number. Nothing is kept outside the table, so a transaction may change any number of
 * rounds.
 * Rows are only ever added, never updated: two writers of one round never wait for each other
 * here, and a count read before the entries covers every change committed by then.
 * Run with: isql-fb -q -bail <database> -i round_changes.sql  (after schema.sql). It may run
 * again: every object is created or altered in place, and a counter made before gets the column
 * and the index it lacks.
 */

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'WROUNDCHANGES')) THEN
    EXECUTE STATEMENT
      'CREATE TABLE wRoundChanges (
         ProducerID   INTEGER,
         Association  VARCHAR(30),
         Event        INTEGER,
         EClass       VARCHAR(60),
         Round        INTEGER,
         TxID         BIGINT)';
  ELSE IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                        WHERE RDB$RELATION_NAME = 'WROUNDCHANGES' AND RDB$FIELD_NAME = 'TXID')) THEN
    EXECUTE STATEMENT 'ALTER TABLE wRoundChanges ADD TxID BIGINT';
END^

SET TERM ; ^
COMMIT;
SET TERM ^ ;

/* One index serves the viewers' count (its first five columns) and the writer's look-up. */
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_WROUNDCHANGES_NOTED')) THEN
  BEGIN
    IF (EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_WROUNDCHANGES_ROUND')) THEN
      EXECUTE STATEMENT 'DROP INDEX IX_WROUNDCHANGES_ROUND';
    EXECUTE STATEMENT
      'CREATE INDEX IX_WROUNDCHANGES_NOTED ON wRoundChanges
         (ProducerID, Association, Event, EClass, Round, TxID)';
  END
END^

SET TERM ; ^
COMMIT;
SET TERM ^ ;

/* One row per transaction and round. A row without a whole round key belongs to no standings. */
CREATE OR ALTER PROCEDURE NOTE_ROUND_CHANGE (
  ProducerID INTEGER, Association VARCHAR(30), Event INTEGER, EClass VARCHAR(60), Round INTEGER)
AS
BEGIN
  IF (ProducerID IS NULL OR Association IS NULL OR Event IS NULL OR EClass IS NULL OR
      Round IS NULL) THEN EXIT;
  IF (NOT EXISTS (SELECT 1 FROM wRoundChanges c
                   WHERE c.ProducerID = :ProducerID AND c.Association = :Association
                     AND c.Event = :Event AND c.EClass = :EClass AND c.Round = :Round
                     AND c.TxID = CURRENT_TRANSACTION)) THEN
    INSERT INTO wRoundChanges (ProducerID, Association, Event, EClass, Round, TxID)
      VALUES (:ProducerID, :Association, :Event, :EClass, :Round, CURRENT_TRANSACTION);
END^

CREATE OR ALTER TRIGGER WRIDERS_ROUND_CHANGES FOR wRiders
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
BEGIN
  IF (NOT INSERTING) THEN
    EXECUTE PROCEDURE NOTE_ROUND_CHANGE(OLD.ProducerID, OLD.Association, OLD.Event, OLD.EClass,
                                        OLD.Round);
  IF (INSERTING OR (UPDATING AND (NEW.ProducerID IS DISTINCT FROM OLD.ProducerID OR
                                  NEW.Association IS DISTINCT FROM OLD.Association OR
                                  NEW.Event IS DISTINCT FROM OLD.Event OR
                                  NEW.EClass IS DISTINCT FROM OLD.EClass OR
                                  NEW.Round IS DISTINCT FROM OLD.Round))) THEN
    EXECUTE PROCEDURE NOTE_ROUND_CHANGE(NEW.ProducerID, NEW.Association, NEW.Event, NEW.EClass,
                                        NEW.Round);
END^

CREATE OR ALTER TRIGGER WCLASSESDET_ROUND_CHANGES FOR wClassesDet
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
BEGIN
  IF (NOT INSERTING) THEN
    EXECUTE PROCEDURE NOTE_ROUND_CHANGE(OLD.ProducerID, OLD.Association, OLD.Event, OLD.EClass,
                                        OLD.Round);
  IF (INSERTING OR (UPDATING AND (NEW.ProducerID IS DISTINCT FROM OLD.ProducerID OR
                                  NEW.Association IS DISTINCT FROM OLD.Association OR
                                  NEW.Event IS DISTINCT FROM OLD.Event OR
                                  NEW.EClass IS DISTINCT FROM OLD.EClass OR
                                  NEW.Round IS DISTINCT FROM OLD.Round))) THEN
    EXECUTE PROCEDURE NOTE_ROUND_CHANGE(NEW.ProducerID, NEW.Association, NEW.Event, NEW.EClass,
                                        NEW.Round);
END^

/* A division format changes the timed standings of every round that uses it. */
CREATE OR ALTER TRIGGER WFORMATS_ROUND_CHANGES FOR wFormats
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
  DECLARE p INTEGER;
  DECLARE a VARCHAR(30);
  DECLARE e INTEGER;
  DECLARE c VARCHAR(60);
  DECLARE r INTEGER;
BEGIN
  FOR SELECT d.ProducerID, d.Association, d.Event, d.EClass, d.Round FROM wClassesDet d
      WHERE (NOT INSERTING AND d.ProducerID = OLD.ProducerID AND d.Association = OLD.Association
             AND d.EFormat = OLD.EFormat)
         OR (NOT DELETING AND d.ProducerID = NEW.ProducerID AND d.Association = NEW.Association
             AND d.EFormat = NEW.EFormat)
      INTO :p, :a, :e, :c, :r DO
    EXECUTE PROCEDURE NOTE_ROUND_CHANGE(:p, :a, :e, :c, :r);
END^

SET TERM ; ^

/* The counter is written only through the triggers: the client's login needs only to read it. */
GRANT SELECT, INSERT ON wRoundChanges TO PROCEDURE NOTE_ROUND_CHANGE;
GRANT EXECUTE ON PROCEDURE NOTE_ROUND_CHANGE TO TRIGGER WRIDERS_ROUND_CHANGES;
GRANT EXECUTE ON PROCEDURE NOTE_ROUND_CHANGE TO TRIGGER WCLASSESDET_ROUND_CHANGES;
GRANT EXECUTE ON PROCEDURE NOTE_ROUND_CHANGE TO TRIGGER WFORMATS_ROUND_CHANGES;
GRANT SELECT ON wClassesDet TO TRIGGER WFORMATS_ROUND_CHANGES;
COMMIT;
