/*
 * Stored procedures of the service database.
 * Run with: isql-fb -q -bail <database> -i procedures.sql  (after schema.sql).
 * Parameters are declared unquoted and in the order the callers pass them.
 */

SET TERM ^ ;

/* One row per account whose stored e-mail equals the given address exactly (case-sensitive;
   addresses are stored lower case), none when the address is free. The stored value is returned
   so the caller can compare it with what it asked for. */
CREATE PROCEDURE CHECK_EMAIL_INUSE (Email VARCHAR(100))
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

SET TERM ; ^

COMMIT;
