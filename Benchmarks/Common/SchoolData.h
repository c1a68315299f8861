#pragma once
// The learners and trainings of a large school, written straight into a database for the
// benchmarks: learners with umlauts and varying names, the newest of their trainings active.
#include "Platform/Persistence/FbDatabase.h"
#include "Platform/Persistence/tiPerObjOIDUUID.h"
#include "Platform/Rtl/DateTime.h"

#include <QString>

namespace Bench {

/// The OID of the n-th object of a kind (1 learners, 2 trainings, further kinds free).
inline QString SchoolOID(int kind, int n)
{
    return Int64ToHexOID((static_cast<qint64>(kind) << 40) + n + 1);
}

/// Inserts learners and trainingsPerLearner trainings for each; training i belongs to learner
/// i / trainingsPerLearner.
inline void InsertLearnersAndTrainings(
    TFbDatabase &db, TFbTransaction &tr, int learners, int trainingsPerLearner)
{
    using namespace Qt::StringLiterals;
    static const QString nachnamen[] = { u"Müller"_s, u"Schmidt"_s, u"Schneider"_s, u"Fischer"_s, u"Weber"_s,
        u"Meyer"_s, u"Wagner"_s, u"Becker"_s, u"Schulz"_s, u"Hoffmann"_s, u"Schäfer"_s, u"Koch"_s, u"Bauer"_s,
        u"Richter"_s, u"Klein"_s, u"Wolf"_s, u"Schröder"_s, u"Neumann"_s, u"Özdemir"_s, u"Braun"_s };
    static const QString vornamen[] = { u"Anna"_s, u"Ben"_s, u"Clara"_s, u"David"_s, u"Emma"_s, u"Felix"_s,
        u"Greta"_s, u"Hannes"_s, u"Ida"_s, u"Jonas"_s, u"Lena"_s, u"Lukas"_s, u"Mia"_s, u"Noah"_s };
    static const QString orte[]
        = { u"Würzburg"_s, u"Kitzingen"_s, u"Ochsenfurt"_s, u"Marktheidenfeld"_s, u"Karlstadt"_s };
    TFbQuery q(db, tr);
    q.SetSQLText(u"insert into FAHRSCHUELER (OID, AKTIV, VORNAME, NACHNAME, STRASSE, PLZ, ORT, GEBURTSDATUM, "
                 "TELEFON1) values (:OID, :AKTIV, :VORNAME, :NACHNAME, :STRASSE, :PLZ, :ORT, :GEBURTSDATUM, "
                 ":TELEFON1)"_s);
    for (int i = 0; i < learners; ++i) {
        q.ParamAsString(u"OID"_s, SchoolOID(1, i));
        q.ParamAsBoolTF(u"AKTIV"_s, i % 4 != 0); // a quarter are former learners
        q.ParamAsString(u"VORNAME"_s, vornamen[i % 14]);
        q.ParamAsString(u"NACHNAME"_s, nachnamen[(i / 14) % 20] + (i % 3 ? QString() : u"-Lang"_s));
        q.ParamAsString(u"STRASSE"_s, u"Hauptstraße %1"_s.arg(i % 200 + 1));
        q.ParamAsString(u"PLZ"_s, u"970%1"_s.arg(i % 100, 2, 10, QLatin1Char('0')));
        q.ParamAsString(u"ORT"_s, orte[i % 5]);
        q.ParamAsDateTime(u"GEBURTSDATUM"_s, EncodeDate(1990 + i % 18, 1 + i % 12, 1 + i % 28));
        q.ParamAsString(u"TELEFON1"_s, u"0931 %1"_s.arg(100000 + i));
        q.ExecSQL();
    }
    q.SetSQLText(u"insert into AUSBILDUNG (OID, AKTIV, FAHRSCHUELER_OID, KLASSENBEANTRAGT, ANMELDEDATUM) "
                 "values (:OID, :AKTIV, :FAHRSCHUELER_OID, :KLASSENBEANTRAGT, :ANMELDEDATUM)"_s);
    for (int i = 0; i < learners * trainingsPerLearner; ++i) {
        q.ParamAsString(u"OID"_s, SchoolOID(2, i));
        q.ParamAsBoolTF(u"AKTIV"_s, i % trainingsPerLearner == 0); // the newest is active
        q.ParamAsString(u"FAHRSCHUELER_OID"_s, SchoolOID(1, i / trainingsPerLearner));
        q.ParamAsInteger(u"KLASSENBEANTRAGT"_s, 1 << (5 + i % 2));
        q.ParamAsDateTime(u"ANMELDEDATUM"_s, EncodeDate(2020 + i % 5, 1 + i % 12, 1 + i % 28));
        q.ExecSQL();
    }
}

} // namespace Bench
