-- The installation identity: one row, written by the set-up companion for a new
-- installation. OID is the installation's main OID. The master password is kept only
-- as its salted digest ("$pbkdf2-sha256$<rounds>$<salt>$<key>"); empty: no master login.
CREATE TABLE INSTALLATION (
    OID CHAR(16) NOT NULL,
    FAHRSCHULE_OID CHAR(16) NOT NULL,
    FAHRSCHULE_NAME VARCHAR(100),
    FAHRSCHULE_CAPTION VARCHAR(100),
    INSTALLATIONSDATUM TIMESTAMP,
    MASTERPASSWORT VARCHAR(200),
    CONSTRAINT PK_INSTALLATION PRIMARY KEY (OID)
);
