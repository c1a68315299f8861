-- One row per instructor, training, vehicle or topic (OBJEKT_OID) and day that a save of
-- planned entries has written: the save writes the rows of the entries it plans before it
-- looks at their day for double bookings, so that saves of one instructor, training,
-- vehicle or topic on one day follow each other, on the embedded engine as on a server.
CREATE TABLE PLANUNGSSPERRE (
    OBJEKT_OID CHAR(16) NOT NULL,
    DATUM DATE NOT NULL,
    CONSTRAINT PK_PLANUNGSSPERRE PRIMARY KEY (OBJEKT_OID, DATUM)
);
