-- Schema of the database; its version is the last line of SchemaVersions (u_Schema.h). Files
-- are applied in name order; statements end with ";" (or the terminator set by SET TERM).
-- Every table gets a change counter VER_<TABLE>, which goes up when a transaction that wrote
-- rows of the table commits (u_Schema.cpp); a table with a column ZEILENVERSION (the learners
-- and trainings, whose rows the saves of what belongs to them lock) keeps there the transaction
-- that last changed each row.

-- One row: the schema version, written when the database is created or upgraded.
CREATE TABLE DBEXTRA (
    DB_TABELLEN_VERSION INTEGER NOT NULL
);

-- Report definitions; BERICHT_AKTIV is set only by the procedure SET_BERICHT_AKTIV.
-- DRUCKAUSRICHTUNG_OID names an alignment, or with DEF0000000000000 the one the settings
-- choose; EIGENE_DRUCKAUSRICHTUNG_OID holds the name of an alignment for its key (written by
-- the trigger TN_BERICHT).
CREATE TABLE BERICHT (
    OID CHAR(16) NOT NULL,
    DRUCKAUSRICHTUNG_OID CHAR(16),
    BERICHT_RID INTEGER DEFAULT 0 NOT NULL,
    BERICHT_AKTIV CHAR(1) DEFAULT 'F' NOT NULL,
    BERICHT_VERSION INTEGER DEFAULT 0 NOT NULL,
    NAME VARCHAR(100),
    BEMERKUNG BLOB SUB_TYPE TEXT,
    KOPIENANZAHL INTEGER DEFAULT 1 NOT NULL,
    DRUCKHINTERGRUND CHAR(1) DEFAULT 'F' NOT NULL,
    DRUCKDOTMATRIX CHAR(1) DEFAULT 'F' NOT NULL,
    BERICHTSOURCE BLOB SUB_TYPE TEXT,
    EXPORTOPTION VARCHAR(10),
    EIGENE_DRUCKAUSRICHTUNG_OID CHAR(16),
    CONSTRAINT PK_BERICHT PRIMARY KEY (OID)
);

CREATE INDEX IX_BERICHT_RID ON BERICHT (BERICHT_RID);
