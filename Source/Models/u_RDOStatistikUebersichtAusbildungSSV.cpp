/*
 * Reads the trainings of a school that were registered in a period and belong to the chosen
 * training types. The base class assembles and binds the statement, while MapRow shares the
 * learner columns with other training statistics through MapAusbildungSchueler and adds its own
 * three.
 */
#include "Models/u_RDOStatistikUebersichtAusbildungSSV.h"

#include "Models/u_RDOStatistikSSVBase.h"
#include "Models/u_RDOStatistikUebersichtAusbildung.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// The alias AUSBILDUNGSART_NAME and the plain learner column names are what MapAusbildungSchueler
// reads by name; renaming one here breaks that mapping. The left joins keep a training whose
// learner or type is not found.
constexpr auto SqlUebersichtHead
    = "select   a.OID,   f.VORNAME,   f.NACHNAME,   f.STRASSE,   f.STRASSEZUSATZ,   "
      "f.PLZ,   f.ORT,   f.GEBURTSDATUM,"
      "   f.GEBURTSORT,   a.KLASSENBEANTRAGT,   a.ANMELDEDATUM,   a.ABSCHLUSSDATUM,   "
      "t.NAME as AUSBILDUNGSART_NAME from"
      "   AUSBILDUNG a   left join FAHRSCHUELER f on a.FAHRSCHUELER_OID = f.OID   left "
      "join AUSBILDUNGSART t on"
      " a.AUSBILDUNGSART_OID = t.OID where   (a.FAHRSCHULE_OID = :FAHRSCHULE_OID)     and "
      "(a.ANMELDEDATUM between"
      " :DATUM_VON and :DATUM_BIS)     and ";
constexpr auto SqlUebersichtAuswahlColumn = "a.AUSBILDUNGSART_OID";
// Sorting by type name first brings the trainings of a type together; learners follow by surname,
// first name and birth date.
constexpr auto SqlUebersichtTail = " order by   t.NAME, f.NACHNAME, f.VORNAME, f.GEBURTSDATUM;";

class TVisRDOStatistikUebersichtAusbildung_Read
    : public TVisCustomAuswahlRead<TRDOStatistikUebersichtAusbildungList, TRDOStatistikUebersichtAusbildung>
{
protected:
    const char *Head() const override { return SqlUebersichtHead; }
    const char *AuswahlColumn() const override { return SqlUebersichtAuswahlColumn; }
    const char *Tail() const override { return SqlUebersichtTail; }
    void MapRow(TRDOStatistikUebersichtAusbildung &row) override
    {
        const TFbQuery &q = Query();
        MapAusbildungSchueler(q, row);
        row.SchuelerGeburtsort = q.FieldAsString(u"GEBURTSORT"_s);
        row.KlassenBeantragt = static_cast<int>(q.FieldAsInteger(u"KLASSENBEANTRAGT"_s));
        row.Abschlussdatum = q.FieldAsDateTime(u"ABSCHLUSSDATUM"_s);
    }
};

} // namespace

void RegisterRDOStatistikUebersichtAusbildungVisitors()
{
    RegisterPerObjClass(&TRDOStatistikUebersichtAusbildung::staticMetaObject);
    RegisterVisitor<TVisRDOStatistikUebersichtAusbildung_Read>(u"Read_StatistikUebersichtAusbildung"_s);
}
