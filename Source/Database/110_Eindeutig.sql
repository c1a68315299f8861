-- Rows a training holds once, held by the engine. Each key is one expression: rows whose
-- expression is NULL (no training) are none of the rule's. An empty part counts as blank.
--
-- A theory lesson is its topic, instructor, branch, date and duration; a training attends it
-- once (one row of THEORIEUNTERRICHT).
CREATE UNIQUE INDEX UQ_THEORIEUNTERRICHT_TEILNAHME ON THEORIEUNTERRICHT COMPUTED BY (
    AUSBILDUNG_OID || '|' || COALESCE(THEORIETHEMA_OID, '') || '|' || COALESCE(FAHRLEHRER_OID, '')
    || '|' || COALESCE(FAHRSCHULE_OID, '') || '|' || COALESCE(CAST(DATUM AS VARCHAR(24)), '') || '|'
    || DAUER);

-- A point of a guide is marked done once per training.
CREATE UNIQUE INDEX UQ_LEITFADENPUNKT_ERLEDIGT ON LEITFADENPUNKT COMPUTED BY (
    AUSBILDUNG_OID || '|' || COALESCE(LEITFADEN_OID, '') || '|' || COALESCE(LEITFADENPUNKT_OID, ''));
