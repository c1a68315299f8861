-- A learner is never passive (AKTIV other than 'T') while one of the learner's trainings is
-- active, whatever a workstation still shows (RULES.md). The rule is checked as the transaction
-- commits (TR_FAHRSCHUELER_COMMIT), so that the rows of one save may be written in any order (an
-- import writes the learners before their trainings). Both changes that could break it take the
-- learner's row first and keep it until their commit: the learner's own update holds it, a
-- training that becomes active (or moves to another learner as an active one) locks it
-- ("select ... with lock"). The two then never pass each other unseen: the later one waits and
-- finds the other's change at its commit.
--
-- The learners to check are noted in the transaction's context: REGEL_FS_N counts them,
-- REGEL_FS_NR_<n> holds the n-th OID, REGEL_FS_OID_<OID> tells how it was noted ('P' set passive,
-- 'A' a training set active). Past 200 learners (an import) every learner is checked
-- (REGEL_FS_ALLE), within the engine's bound on context variables.

CREATE OR ALTER EXCEPTION E_SCHUELER_HAT_AKTIVE 'Der Fahrschüler hat eine aktive Ausbildung: Er kann nicht passiv gesetzt werden. Es wurde nichts gespeichert.';

CREATE OR ALTER EXCEPTION E_SCHUELER_PASSIV 'Der Fahrschüler der Ausbildung ist passiv: Die Ausbildung kann nicht aktiv gespeichert werden. Es wurde nichts gespeichert.';

SET TERM ^ ;

CREATE OR ALTER PROCEDURE FAHRSCHUELER_PRUEFEN (FAHRSCHUELER_OID CHAR(16), ART CHAR(1)) AS
DECLARE N INTEGER;
DECLARE R INTEGER;
DECLARE OID VARCHAR(16);
BEGIN
  OID = TRIM(FAHRSCHUELER_OID);
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'REGEL_FS_ALLE') IS NOT NULL) THEN
    EXIT;
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'REGEL_FS_OID_' || OID) IS NOT NULL) THEN
  BEGIN
    IF (ART = 'P') THEN
      R = RDB$SET_CONTEXT('USER_TRANSACTION', 'REGEL_FS_OID_' || OID, ART);
    EXIT;
  END
  N = COALESCE(CAST(RDB$GET_CONTEXT('USER_TRANSACTION', 'REGEL_FS_N') AS INTEGER), 0);
  IF (N >= 200) THEN
  BEGIN
    R = RDB$SET_CONTEXT('USER_TRANSACTION', 'REGEL_FS_ALLE', 'T');
    EXIT;
  END
  N = N + 1;
  R = RDB$SET_CONTEXT('USER_TRANSACTION', 'REGEL_FS_N', N);
  R = RDB$SET_CONTEXT('USER_TRANSACTION', 'REGEL_FS_NR_' || N, OID);
  R = RDB$SET_CONTEXT('USER_TRANSACTION', 'REGEL_FS_OID_' || OID, ART);
END^

CREATE OR ALTER TRIGGER TR_FAHRSCHUELER_AKTIV FOR FAHRSCHUELER ACTIVE BEFORE UPDATE POSITION 10 AS
BEGIN
  IF (NEW.AKTIV IS DISTINCT FROM 'T' AND OLD.AKTIV = 'T') THEN
    EXECUTE PROCEDURE FAHRSCHUELER_PRUEFEN(NEW.OID, 'P');
END^

CREATE OR ALTER TRIGGER TR_AUSBILDUNG_AKTIV FOR AUSBILDUNG ACTIVE BEFORE INSERT OR UPDATE POSITION 10 AS
DECLARE GESPERRT CHAR(16);
BEGIN
  IF (NEW.AKTIV = 'T' AND NEW.FAHRSCHUELER_OID IS NOT NULL) THEN
    IF (INSERTING OR OLD.AKTIV IS DISTINCT FROM 'T' OR NEW.FAHRSCHUELER_OID IS DISTINCT FROM OLD.FAHRSCHUELER_OID) THEN
    BEGIN
      SELECT OID FROM FAHRSCHUELER WHERE OID = NEW.FAHRSCHUELER_OID WITH LOCK INTO :GESPERRT;
      EXECUTE PROCEDURE FAHRSCHUELER_PRUEFEN(NEW.FAHRSCHUELER_OID, 'A');
    END
END^

CREATE OR ALTER TRIGGER TR_FAHRSCHUELER_COMMIT ACTIVE ON TRANSACTION COMMIT POSITION 10 AS
DECLARE N INTEGER;
DECLARE I INTEGER;
DECLARE OID VARCHAR(16);
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'REGEL_FS_ALLE') IS NOT NULL) THEN
  BEGIN
    IF (EXISTS (SELECT 1 FROM FAHRSCHUELER F WHERE F.AKTIV <> 'T'
        AND EXISTS (SELECT 1 FROM AUSBILDUNG A WHERE A.FAHRSCHUELER_OID = F.OID AND A.AKTIV = 'T'))) THEN
      EXCEPTION E_SCHUELER_HAT_AKTIVE;
    EXIT;
  END
  N = COALESCE(CAST(RDB$GET_CONTEXT('USER_TRANSACTION', 'REGEL_FS_N') AS INTEGER), 0);
  I = 1;
  WHILE (I <= N) DO
  BEGIN
    OID = RDB$GET_CONTEXT('USER_TRANSACTION', 'REGEL_FS_NR_' || I);
    IF (EXISTS (SELECT 1 FROM FAHRSCHUELER F WHERE F.OID = :OID AND F.AKTIV <> 'T'
        AND EXISTS (SELECT 1 FROM AUSBILDUNG A WHERE A.FAHRSCHUELER_OID = F.OID AND A.AKTIV = 'T'))) THEN
    BEGIN
      IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'REGEL_FS_OID_' || OID) = 'P') THEN
        EXCEPTION E_SCHUELER_HAT_AKTIVE;
      EXCEPTION E_SCHUELER_PASSIV;
    END
    I = I + 1;
  END
END^

SET TERM ; ^
