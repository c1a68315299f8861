/*
 * Sums the practical minutes per training and class for one branch, a period and the chosen
 * training types. TVisCustomAuswahlRead joins the text pieces below into the statement and binds
 * the parameters; the visitor here supplies the pieces and maps each result row.
 */
#include "Models/u_RDOStatistikAusbildungSSV.h"

#include "Models/u_RDOStatistikAusbildung.h"
#include "Models/u_RDOStatistikSSVBase.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// Ends in "and" because the condition on the chosen OIDs follows directly. Both ends of the period
// count, and the branch test drops lessons whose training is missing.
constexpr auto SqlHead
    = "select   t.NAME as AUSBILDUNGSART_NAME,   p.AUSBILDUNG_OID,   p.KLASSE,   f.VORNAME,   f.NACHNAME,   "
      "f.STRASSE,"
      "   f.STRASSEZUSATZ,   f.PLZ,   f.ORT,   f.GEBURTSDATUM,   a.ANMELDEDATUM,   sum(p.DAUER) as DAUER from"
      "   PRAXISFAHRSTUNDE p   left join AUSBILDUNG a on p.AUSBILDUNG_OID = a.OID   left join FAHRSCHUELER f "
      "on"
      " a.FAHRSCHUELER_OID = f.OID   left join AUSBILDUNGSART t on a.AUSBILDUNGSART_OID = t.OID where"
      "   (a.FAHRSCHULE_OID = :FAHRSCHULE_OID)     and (p.DATUM between :DATUM_VON and :DATUM_BIS)     and ";
constexpr auto SqlAuswahlColumn = "a.AUSBILDUNGSART_OID";
// Each selected column that is not summed has to be grouped here, so a column added to the head
// belongs in this list too.
constexpr auto SqlTail = " group by   t.NAME, p.AUSBILDUNG_OID, p.KLASSE, f.VORNAME, f.NACHNAME, f.STRASSE, "
                         "f.STRASSEZUSATZ, f.PLZ, f.ORT,"
                         " f.GEBURTSDATUM, a.ANMELDEDATUM order by   t.NAME, p.AUSBILDUNG_OID, p.KLASSE;";

class TVisRDOStatistikAusbildung_Read
    : public TVisCustomAuswahlRead<TRDOStatistikAusbildungList, TRDOStatistikAusbildung>
{
protected:
    const char *Head() const override { return SqlHead; }
    const char *AuswahlColumn() const override { return SqlAuswahlColumn; }
    const char *Tail() const override { return SqlTail; }
    void MapRow(TRDOStatistikAusbildung &row) override
    {
        const TFbQuery &q = Query();
        MapAusbildungSchueler(q, row);
        row.AusbildungOID = q.FieldAsString(u"AUSBILDUNG_OID"_s);
        row.Klasse = static_cast<int>(q.FieldAsInteger(u"KLASSE"_s));
        row.Dauer = static_cast<int>(q.FieldAsInteger(u"DAUER"_s));
    }
};

} // namespace

void RegisterRDOStatistikAusbildungVisitors()
{
    RegisterPerObjClass(&TRDOStatistikAusbildung::staticMetaObject);
    RegisterVisitor<TVisRDOStatistikAusbildung_Read>(u"Read_StatistikAusbildung"_s);
}
