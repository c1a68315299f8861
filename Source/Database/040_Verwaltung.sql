-- Administration: users and rights profiles, report definitions and print alignments,
-- planning items, training guides, notes, appointments, tasks and the statistics.

CREATE TABLE BENUTZERRECHT (
    OID CHAR(16) NOT NULL,
    NAME VARCHAR(40),
    BEMERKUNG VARCHAR(256),
    RECHTESTREAM BLOB SUB_TYPE TEXT,
    CONSTRAINT PK_BENUTZERRECHT PRIMARY KEY (OID)
);

-- BENUTZERRECHT_OID may name the built-in administrator profile, which has no row.
CREATE TABLE BENUTZER (
    OID CHAR(16) NOT NULL,
    BENUTZERRECHT_OID CHAR(16),
    AKTIV CHAR(1) DEFAULT 'T' NOT NULL,
    VORNAME VARCHAR(25),
    NACHNAME VARCHAR(30),
    ANMELDENAME VARCHAR(25),
    PASSWORTHASH VARCHAR(128),
    PRUEFSUMME BIGINT DEFAULT 0 NOT NULL,
    BEMERKUNG BLOB SUB_TYPE TEXT,
    CONSTRAINT PK_BENUTZER PRIMARY KEY (OID)
);

CREATE TABLE DRUCKAUSRICHTUNG (
    OID CHAR(16) NOT NULL,
    NAME VARCHAR(40),
    VERSATZ_OBEN DOUBLE PRECISION DEFAULT 0 NOT NULL,
    VERSATZ_LINKS DOUBLE PRECISION DEFAULT 0 NOT NULL,
    CONSTRAINT PK_DRUCKAUSRICHTUNG PRIMARY KEY (OID)
);

CREATE TABLE NOTIZ (
    OID CHAR(16) NOT NULL,
    BETREFF VARCHAR(100),
    NOTIZTEXT BLOB SUB_TYPE TEXT,
    ERSTELLT_AM TIMESTAMP,
    GEAENDERT_AM TIMESTAMP,
    CONSTRAINT PK_NOTIZ PRIMARY KEY (OID)
);

CREATE TABLE TERMIN (
    OID CHAR(16) NOT NULL,
    BEGINN_DATUM TIMESTAMP,
    BEGINN_ZEIT TIMESTAMP,
    ENDE_DATUM TIMESTAMP,
    ENDE_ZEIT TIMESTAMP,
    BETREFF VARCHAR(100),
    BEMERKUNG BLOB SUB_TYPE TEXT,
    CONSTRAINT PK_TERMIN PRIMARY KEY (OID)
);

CREATE INDEX IX_TERMIN_ENDE_DATUM ON TERMIN (ENDE_DATUM);

CREATE TABLE AUFGABE (
    OID CHAR(16) NOT NULL,
    BETREFF VARCHAR(100),
    ERLEDIGT CHAR(1) DEFAULT 'F' NOT NULL,
    BEMERKUNG BLOB SUB_TYPE TEXT,
    ERSTELLT_AM TIMESTAMP,
    GEAENDERT_AM TIMESTAMP,
    FAELLIGKEIT_AM TIMESTAMP,
    BEGINN_VORLAGE TIMESTAMP,
    CONSTRAINT PK_AUFGABE PRIMARY KEY (OID)
);

-- QUELLLINK_OID names the training of a practical item ("F") or the topic of a theory
-- item ("U"); the vehicle, kind and class are empty for theory items. START is a keyword
-- of Firebird: the column is written in double quotes everywhere.
CREATE TABLE PLANUNG (
    OID CHAR(16) NOT NULL,
    FAHRSCHULE_OID CHAR(16),
    FAHRLEHRER_OID CHAR(16),
    QUELLLINK_OID CHAR(16),
    FAHRZEUG_OID CHAR(16),
    FAHRTART VARCHAR(1),
    KLASSE INTEGER,
    DATUM TIMESTAMP,
    "START" TIMESTAMP,
    DAUER INTEGER DEFAULT 0 NOT NULL,
    BEMERKUNG BLOB SUB_TYPE TEXT,
    ITEMSTATUS VARCHAR(1) DEFAULT 'O' NOT NULL,
    ITEMTYP VARCHAR(1) NOT NULL,
    CONSTRAINT PK_PLANUNG PRIMARY KEY (OID)
);

CREATE INDEX IX_PLANUNG_DATUM ON PLANUNG (DATUM);
CREATE INDEX IX_PLANUNG_FAHRLEHRER ON PLANUNG (FAHRLEHRER_OID, DATUM);

SET TERM ^ ;

-- One active definition per report id: the chosen one, every other of its id inactive.
CREATE PROCEDURE SET_BERICHT_AKTIV (OID CHAR(16))
AS
DECLARE VARIABLE RID INTEGER;
BEGIN
  RID = NULL;
  SELECT BERICHT_RID FROM BERICHT WHERE OID = :OID INTO :RID;
  IF (RID IS NOT NULL) THEN
  BEGIN
    UPDATE BERICHT SET BERICHT_AKTIV = 'F'
      WHERE BERICHT_RID = :RID AND OID <> :OID AND BERICHT_AKTIV <> 'F';
    UPDATE BERICHT SET BERICHT_AKTIV = 'T' WHERE OID = :OID;
  END
END^

-- The active definition of a report id; no row when there is none.
CREATE PROCEDURE GET_AKTIV_BERICHT_OID (BERICHT_RID INTEGER)
RETURNS (OID CHAR(16))
AS
BEGIN
  FOR SELECT FIRST 1 OID FROM BERICHT
      WHERE BERICHT_RID = :BERICHT_RID AND BERICHT_AKTIV = 'T'
      ORDER BY OID
      INTO :OID
  DO
    SUSPEND;
END^

-- The statistics read the journal, the accounts and the lessons of the other areas.
-- Those tables are defined in files of their own areas; the procedures reach them through
-- EXECUTE STATEMENT with bound parameters, so that this file compiles on its own.

-- Turnover of one client per booking day of the period (whole days, both ends included),
-- on cash basis as the journal shows it: EINNAHMEN sums the positive gross amounts,
-- GEWINN all gross amounts, i.e. income minus expenses. Transfers between the client's own
-- cash and bank accounts (counter account of kind "F") are neither and are left out.
CREATE PROCEDURE GET_TAGESUMSATZ (MANDANT_OID CHAR(16), DATUM_VON TIMESTAMP, DATUM_BIS TIMESTAMP)
RETURNS (BUCHUNGSJAHR SMALLINT, BUCHUNGSMONAT SMALLINT, EINNAHMEN NUMERIC(18,4), GEWINN NUMERIC(18,4))
AS
DECLARE VARIABLE VON DATE;
DECLARE VARIABLE BIS DATE;
BEGIN
  VON = CAST(DATUM_VON AS DATE);
  BIS = DATEADD(1 DAY TO CAST(DATUM_BIS AS DATE));
  FOR EXECUTE STATEMENT (
    'select extract(year from TAG), extract(month from TAG), sum(EINNAHME), sum(BETRAG) from (
       select cast(j.BELEGDATUM as date) as TAG,
              iif(j.BRUTTOBETRAG > 0, j.BRUTTOBETRAG, 0) as EINNAHME,
              j.BRUTTOBETRAG as BETRAG
       from JOURNAL j left join KONTO k on k.OID = j.GEGENKONTO_OID
       where j.MANDANT_OID = :MANDANT_OID
         and j.BELEGDATUM >= :VON and j.BELEGDATUM < :BIS
         and coalesce(k.KONTOTYP, '''') <> ''F'')
     group by TAG
     order by TAG')
    (MANDANT_OID := :MANDANT_OID, VON := :VON, BIS := :BIS)
    INTO :BUCHUNGSJAHR, :BUCHUNGSMONAT, :EINNAHMEN, :GEWINN
  DO
    SUSPEND;
END^

-- Practical minutes per month, vehicle and kind of lesson, of the lessons dated in the
-- period (whole days) that name a vehicle.
CREATE PROCEDURE GET_STATISTIK_FAHRZEUG (DATUM_VON TIMESTAMP, DATUM_BIS TIMESTAMP)
RETURNS (DATUM_JAHR SMALLINT, DATUM_MONAT SMALLINT, FAHRZEUG_OID CHAR(16), FAHRTART VARCHAR(1), DAUER INTEGER)
AS
DECLARE VARIABLE VON DATE;
DECLARE VARIABLE BIS DATE;
BEGIN
  VON = CAST(DATUM_VON AS DATE);
  BIS = DATEADD(1 DAY TO CAST(DATUM_BIS AS DATE));
  FOR EXECUTE STATEMENT (
    'select extract(year from p.DATUM), extract(month from p.DATUM), p.FAHRZEUG_OID, p.FAHRTART, sum(p.DAUER)
     from PRAXISFAHRSTUNDE p
     where p.DATUM >= :VON and p.DATUM < :BIS
       and p.FAHRZEUG_OID is not null and p.FAHRZEUG_OID <> ''''
     group by 1, 2, 3, 4')
    (VON := :VON, BIS := :BIS)
    INTO :DATUM_JAHR, :DATUM_MONAT, :FAHRZEUG_OID, :FAHRTART, :DAUER
  DO
    SUSPEND;
END^

-- Practical minutes an instructor gave in a training and class, of the lessons dated in the
-- period (whole days) that belong to a training; lessons without instructor give a row with
-- an empty FAHRLEHRER_OID, so that their minutes count in the training's total.
CREATE PROCEDURE GET_STATISTIK_FAHRLEHRER (DATUM_VON TIMESTAMP, DATUM_BIS TIMESTAMP)
RETURNS (AUSBILDUNG_OID CHAR(16), FAHRLEHRER_OID CHAR(16), KLASSE INTEGER, DAUER INTEGER)
AS
DECLARE VARIABLE VON DATE;
DECLARE VARIABLE BIS DATE;
BEGIN
  VON = CAST(DATUM_VON AS DATE);
  BIS = DATEADD(1 DAY TO CAST(DATUM_BIS AS DATE));
  FOR EXECUTE STATEMENT (
    'select p.AUSBILDUNG_OID, p.FAHRLEHRER_OID, p.KLASSE, sum(p.DAUER)
     from PRAXISFAHRSTUNDE p
     where p.DATUM >= :VON and p.DATUM < :BIS
       and p.AUSBILDUNG_OID is not null and p.AUSBILDUNG_OID <> ''''
     group by p.AUSBILDUNG_OID, p.FAHRLEHRER_OID, p.KLASSE')
    (VON := :VON, BIS := :BIS)
    INTO :AUSBILDUNG_OID, :FAHRLEHRER_OID, :KLASSE, :DAUER
  DO
    SUSPEND;
END^

SET TERM ; ^
