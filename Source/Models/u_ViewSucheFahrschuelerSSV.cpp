/*
 * Searches FAHRSCHUELER by the criteria in a TTrefferList. Init turns them into a where clause and
 * records in FSuchen whether it contains a text condition; SetupParams binds just the parameters
 * that this clause names; MapRowToObject appends one hit per row. Init therefore has to run before
 * SetupParams.
 */
#include "Models/u_ViewSucheFahrschuelerSSV.h"

#include "Models/u_ViewSucheFahrschueler.h"
#include "Platform/Persistence/ClassRegistry.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr auto SqlBase
    = "select OID, AKTIV, VORNAME, NACHNAME, SPITZNAME, STRASSE, PLZ, ORT from FAHRSCHUELER";
constexpr auto SqlOrder = " order by NACHNAME";
// The searched columns by field bit; the search text itself is always a parameter.
constexpr std::array<const char *, 13> SuchSpalten { "VORNAME", "NACHNAME", "GEBURTSNAME", "STRASSE",
    "STRASSEZUSATZ", "PLZ", "ORT", "BERUF", "TELEFON1", "TELEFON2", "MOBILTELEFON", "TELEFAX", "EMAIL" };

class TVisTreffer_Read : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TTrefferList>(posEmpty); }
    void Init() override
    {
        // Each chosen field adds one condition, joined by "or", so a match in a single column is
        // enough. Mask 66 searches NACHNAME and ORT. The conditions share the parameter
        // FILTERTEXT, and Firebird's "containing" ignores case.
        const auto &list = Visited<TTrefferList>();
        QStringList conditions;
        if (!list.Suchtext().isEmpty())
            for (int bit = 0; bit < static_cast<int>(SuchSpalten.size()); ++bit)
                if (list.FeldAuswahl() & (1u << bit))
                    conditions << u"%1 containing cast(:FILTERTEXT as varchar(100) character set UTF8)"_s.arg(
                        QLatin1String(SuchSpalten[bit]));
        // False when the text is empty or no known field bit is set. The text condition is then
        // left out, and the statement returns all learners, or all active ones with NurAktive.
        FSuchen = !conditions.isEmpty();
        QString sql = QString::fromLatin1(SqlBase);
        // The inner brackets keep the "or" conditions together; without them AKTIV would restrict
        // only the first column searched.
        if (FSuchen && list.NurAktive())
            sql += u" where ((AKTIV = :AKTIV) and (%1))"_s.arg(conditions.join(u" or "_s));
        else if (FSuchen)
            sql += u" where (%1)"_s.arg(conditions.join(u" or "_s));
        else if (list.NurAktive()) // "only active" holds without a search text too
            sql += u" where (AKTIV = :AKTIV)"_s;
        SetSQL(sql + QLatin1String(SqlOrder));
    }
    // The text is cast to its own type: untyped, it would take the column's length, and a
    // text longer than the shortest searched column (PLZ) would fail the whole search.
    void SetupParams() override
    {
        const auto &list = Visited<TTrefferList>();
        // Uses the flag from Init rather than testing the text again: a text without a chosen
        // field leaves no FILTERTEXT in the statement to bind.
        if (FSuchen)
            Query().ParamAsString(u"FILTERTEXT"_s, list.Suchtext());
        if (list.NurAktive())
            Query().ParamAsBoolTF(u"AKTIV"_s, true);
    }
    void MapRowToObject() override
    {
        const TFbQuery &q = Query();
        auto *t = new TTreffer;
        t->OID().AssignFromQuery(u"OID"_s, q);
        t->SetAktiv(q.FieldAsBoolean(u"AKTIV"_s));
        t->SetVorname(q.FieldAsString(u"VORNAME"_s));
        t->SetNachname(q.FieldAsString(u"NACHNAME"_s));
        t->SetSpitzname(q.FieldAsString(u"SPITZNAME"_s));
        t->SetStrasse(q.FieldAsString(u"STRASSE"_s));
        t->SetPLZ(q.FieldAsString(u"PLZ"_s));
        t->SetOrt(q.FieldAsString(u"ORT"_s));
        // The hit mirrors a stored row, so it enters the list as unchanged.
        t->SetObjectState(posClean);
        Visited<TTrefferList>().Add(t);
    }

private:
    bool FSuchen = false;
};

} // namespace

void RegisterSucheFahrschuelerVisitors()
{
    RegisterVisitor<TVisTreffer_Read>(u"SucheFahrschueler_Read"_s);
    RegisterPerObjClass(&TTreffer::staticMetaObject);
}
