/*
 * The change counter of every class round, kept by the database: every transaction that changes
 * a round's entries (a rider added, removed or changed, a result entered), the round's own row
 * or the division format it uses leaves one row in wRoundChanges for that round, by whatever
 * login it writes. A standings viewer counts the rows of its round, which is cheap, and reads the
 * entries again only when the count moved.
 * Rows are only ever added, never updated: two writers of one round never wait for each other
 * here, and a count read before the entries covers every change committed by then.
 * Run with: isql-fb -q -bail <database> -i round_changes.sql  (after schema.sql). It may run
 * again: every object is created or altered in place.
 */

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'WROUNDCHANGES')) THEN
  BEGIN
    EXECUTE STATEMENT
      'CREATE TABLE wRoundChanges (
         ProducerID   INTEGER,
         Association  VARCHAR(30),
         Event        INTEGER,
         EClass       VARCHAR(60),
         Round        INTEGER)';
    EXECUTE STATEMENT
      'CREATE INDEX IX_WROUNDCHANGES_ROUND ON wRoundChanges
         (ProducerID, Association, Event, EClass, Round)';
  END
END^

SET TERM ; ^
COMMIT;
SET TERM ^ ;

/* One row per transaction and round: the transaction's context remembers the rounds it noted. */
CREATE OR ALTER PROCEDURE NOTE_ROUND_CHANGE (
  ProducerID INTEGER, Association VARCHAR(30), Event INTEGER, EClass VARCHAR(60), Round INTEGER)
AS
  DECLARE round_key VARCHAR(255);
  DECLARE noted VARCHAR(80);
BEGIN
  round_key = COALESCE(ProducerID, '') || '|' || COALESCE(Association, '') || '|' ||
              COALESCE(Event, '') || '|' || COALESCE(EClass, '') || '|' || COALESCE(Round, '');
  noted = 'TAVROLAN_ROUND_' || HASH(round_key);
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', noted) IS DISTINCT FROM round_key) THEN
  BEGIN
    INSERT INTO wRoundChanges (ProducerID, Association, Event, EClass, Round)
      VALUES (:ProducerID, :Association, :Event, :EClass, :Round);
    RDB$SET_CONTEXT('USER_TRANSACTION', noted, round_key);
  END
END^

CREATE OR ALTER TRIGGER WRIDERS_ROUND_CHANGES FOR wRiders
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
BEGIN
  IF (NOT INSERTING) THEN
    EXECUTE PROCEDURE NOTE_ROUND_CHANGE(OLD.ProducerID, OLD.Association, OLD.Event, OLD.EClass,
                                        OLD.Round);
  IF (NOT DELETING) THEN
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
  IF (NOT DELETING) THEN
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
GRANT INSERT ON wRoundChanges TO PROCEDURE NOTE_ROUND_CHANGE;
GRANT EXECUTE ON PROCEDURE NOTE_ROUND_CHANGE TO TRIGGER WRIDERS_ROUND_CHANGES;
GRANT EXECUTE ON PROCEDURE NOTE_ROUND_CHANGE TO TRIGGER WCLASSESDET_ROUND_CHANGES;
GRANT EXECUTE ON PROCEDURE NOTE_ROUND_CHANGE TO TRIGGER WFORMATS_ROUND_CHANGES;
GRANT SELECT ON wClassesDet TO TRIGGER WFORMATS_ROUND_CHANGES;
COMMIT;
