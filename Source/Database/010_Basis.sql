-- Schema of the database, version 6. Files are applied in name order; statements end
-- with ";" (or the terminator set by SET TERM). Every table gets a change counter
-- VER_<TABLE> and a trigger that advances it on insert, update and delete.

CREATE TABLE DBEXTRA (
    DB_TABELLEN_VERSION INTEGER NOT NULL
);

INSERT INTO DBEXTRA (DB_TABELLEN_VERSION) VALUES (6);

CREATE TABLE BERICHT (
    OID CHAR(16) NOT NULL,
    BERICHT_VERSION INTEGER DEFAULT 0 NOT NULL,
    CONSTRAINT PK_BERICHT PRIMARY KEY (OID)
);
