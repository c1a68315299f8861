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
