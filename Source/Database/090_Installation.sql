-- The installation identity: one row, written by the set-up companion for a new
-- installation. OID is the installation's main OID. The master password is kept only
-- as its salted digest ("$pbkdf2-sha256$<rounds>$<salt>$<key>"); empty: no master login.
-- ORGANISATION_STAND counts the head office's changes of the master password (NULL: none), so
-- that a branch tells an older organisation file and exchange file from a newer one; FILIALE is
-- 'T' at an installation that took its organisation over from a head office's file.
-- ORGANISATION_VERLAUF holds the earlier states of the master password the installation knows,
-- each its count and its mark ("3:<32 hexadecimal digits> 2:..."), so that a restore of an
-- earlier backup never makes a count come twice and files of an earlier state are named so.
CREATE TABLE INSTALLATION (
    OID CHAR(16) NOT NULL,
    FAHRSCHULE_OID CHAR(16) NOT NULL,
    FAHRSCHULE_NAME VARCHAR(100),
    FAHRSCHULE_CAPTION VARCHAR(100),
    INSTALLATIONSDATUM TIMESTAMP,
    MASTERPASSWORT VARCHAR(200),
    ORGANISATION_STAND INTEGER,
    FILIALE CHAR(1),
    ORGANISATION_VERLAUF VARCHAR(2000),
    CONSTRAINT PK_INSTALLATION PRIMARY KEY (OID)
);
