/*
 * Reads the legend of the vehicles that chosen instructors used in a period at one school. The
 * base class joins head, instructor condition and tail into one statement and binds the criteria
 * from the list; this visitor supplies the three pieces and maps each row. The registration must
 * run before the group is read by its name.
 */
#include "Models/u_RDOStatistikFahrstundennachweisFahrzeugIdxSSV.h"

#include "Models/u_RDOStatistikFahrstundennachweis.h"
#include "Models/u_RDOStatistikSSVBase.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// Ends in "and " because the condition on the chosen column is appended directly. With distinct,
// three lessons in the same vehicle give one legend row, and lessons without a numbered vehicle
// drop out.
constexpr auto SqlHead = "select   distinct z.IDXNUMMER,   z.BEZEICHNUNG,   z.KENNZEICHEN from   "
                         "PRAXISFAHRSTUNDE p   left join AUSBILDUNG"
                         " a on p.AUSBILDUNG_OID = a.OID   left join FAHRZEUG z on p.FAHRZEUG_OID = z.OID "
                         "where   (z.IDXNUMMER is not"
                         " null)     and (a.FAHRSCHULE_OID = :FAHRSCHULE_OID)     and (p.DATUM between "
                         ":DATUM_VON and :DATUM_BIS)     and ";
constexpr auto SqlAuswahlColumn = "p.FAHRLEHRER_OID";
// The leading blank separates it from the closing parenthesis of the condition.
constexpr auto SqlTail = " order by   z.IDXNUMMER;";

class TVisRDOStatistikFahrstundennachweisFahrzeugIdx_Read
    : public TVisCustomAuswahlRead<TRDOStatistikFahrstundennachweisFahrzeugIdxList,
          TRDOStatistikFahrstundennachweisFahrzeugIdx>
{
protected:
    const char *Head() const override { return SqlHead; }
    const char *AuswahlColumn() const override { return SqlAuswahlColumn; }
    const char *Tail() const override { return SqlTail; }
    void MapRow(TRDOStatistikFahrstundennachweisFahrzeugIdx &row) override
    {
        row.IdxNummer = static_cast<int>(Query().FieldAsInteger(u"IDXNUMMER"_s));
        row.Bezeichnung = Query().FieldAsString(u"BEZEICHNUNG"_s);
        row.Kennzeichen = Query().FieldAsString(u"KENNZEICHEN"_s);
    }
};

} // namespace

void RegisterRDOStatistikFahrstundennachweisFahrzeugIdxVisitors()
{
    RegisterPerObjClass(&TRDOStatistikFahrstundennachweisFahrzeugIdx::staticMetaObject);
    RegisterVisitor<TVisRDOStatistikFahrstundennachweisFahrzeugIdx_Read>(
        u"Read_StatistikFahrstundennachweis_FahrzeugIdx"_s);
}
