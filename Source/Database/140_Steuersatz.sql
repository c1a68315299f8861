-- A VAT rate is a percentage from 0 to 100, held by the engine whatever a workstation, an import
-- or a tool writes (RULES.md): amounts are computed with 1 + rate / 100.
--
-- A rate is checked where it is written: by an insert, and by an update that changes it. A row
-- that an earlier build stored with a rate outside the bound keeps it through changes of its
-- other fields, so that nothing it holds is turned into another amount unasked; the upgrade that
-- brought the rule lists such rows. A rate of NULL is no rate.
--
-- Each trigger hands its table's rate column to STEUERSATZ_PRUEFEN: the upgrade finds the rate
-- columns by that call.

CREATE OR ALTER EXCEPTION E_STEUERSATZ 'Der Mehrwertsteuersatz muss zwischen 0 und 100 % liegen. Es wurde nichts gespeichert.';

SET TERM ^ ;

-- Refuses SATZ unless it is within 0 to 100, or NULL, or the rate the row held before (BISHER:
-- an insert's OLD is NULL).
CREATE OR ALTER PROCEDURE STEUERSATZ_PRUEFEN (SATZ DOUBLE PRECISION, BISHER DOUBLE PRECISION) AS
BEGIN
  IF (SATZ IS NOT NULL AND SATZ IS DISTINCT FROM BISHER AND NOT (SATZ >= 0 AND SATZ <= 100)) THEN
    EXCEPTION E_STEUERSATZ;
END^

CREATE OR ALTER TRIGGER TR_KOSTENPOSTEN_MWST FOR KOSTENPOSTEN ACTIVE BEFORE INSERT OR UPDATE POSITION 5 AS
BEGIN
  EXECUTE PROCEDURE STEUERSATZ_PRUEFEN(NEW.STEUERSATZ, OLD.STEUERSATZ);
END^

CREATE OR ALTER TRIGGER TR_PREIS_ZUSATZKOSTEN_MWST FOR PREIS_ZUSATZKOSTEN ACTIVE BEFORE INSERT OR UPDATE POSITION 5 AS
BEGIN
  EXECUTE PROCEDURE STEUERSATZ_PRUEFEN(NEW.STEUERSATZ, OLD.STEUERSATZ);
END^

CREATE OR ALTER TRIGGER TR_KONTO_MWST FOR KONTO ACTIVE BEFORE INSERT OR UPDATE POSITION 5 AS
BEGIN
  EXECUTE PROCEDURE STEUERSATZ_PRUEFEN(NEW.STEUERSATZ, OLD.STEUERSATZ);
END^

CREATE OR ALTER TRIGGER TR_JOURNAL_MWST FOR JOURNAL ACTIVE BEFORE INSERT OR UPDATE POSITION 5 AS
BEGIN
  EXECUTE PROCEDURE STEUERSATZ_PRUEFEN(NEW.STEUERSATZ, OLD.STEUERSATZ);
END^

SET TERM ; ^
