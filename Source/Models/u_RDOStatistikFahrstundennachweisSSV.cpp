/*
 * Reads one row per practical lesson of the chosen instructors, with names and index numbers
 * joined in. The base class builds the statement from head, condition and tail and binds school,
 * period and OIDs; MapRow then turns the columns into display values. The kind of lesson is
 * translated by a lookup that the visitor fills when it is constructed, so it is ready before the
 * first row arrives.
 */
#include "Models/u_RDOStatistikFahrstundennachweisSSV.h"

#include "Core/u_StaticLookups.h"
#include "Core/u_Utilities.h"
#include "Models/u_RDOStatistikFahrstundennachweis.h"
#include "Models/u_RDOStatistikSSVBase.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// START is a keyword of Firebird: the column is quoted.
constexpr auto SqlHead
    = "select   p.FAHRLEHRER_OID,   p.FAHRTART,   p.KLASSE,   p.DATUM,   p.\"START\",   p.DAUER,   l.VORNAME "
      "as"
      " FAHRLEHRER_VORNAME,   l.NACHNAME as FAHRLEHRER_NACHNAME,   l.IDXNUMMER as FAHLEHRER_INDEX,   s.OID as"
      " FAHRSCHUELER_OID,   s.VORNAME as FAHRSCHUELER_VORNAME,   s.NACHNAME as FAHRSCHUELER_NACHNAME,   "
      "z.IDXNUMMER as"
      " FAHRZEUG_INDEX from   PRAXISFAHRSTUNDE p   left join AUSBILDUNG a on p.AUSBILDUNG_OID = a.OID   left "
      "join"
      " FAHRSCHUELER s on a.FAHRSCHUELER_OID = s.OID   left join FAHRLEHRER l on p.FAHRLEHRER_OID = l.OID   "
      "left join"
      " FAHRZEUG z on p.FAHRZEUG_OID = z.OID where   (a.FAHRSCHULE_OID = :FAHRSCHULE_OID)     and (p.DATUM "
      "between"
      " :DATUM_VON and :DATUM_BIS)     and ";
// Must match the kind of OID in the list's choice: here instructors, the same column as in the
// vehicle legend, so that both results cover the same lessons.
constexpr auto SqlAuswahlColumn = "p.FAHRLEHRER_OID";
// Sorting by OID first keeps the lessons of one instructor together even if two instructors share
// a name; within an instructor they run by date and start time. The instructors themselves
// therefore appear in OID order, not alphabetically.
constexpr auto SqlTail = " order by   p.FAHRLEHRER_OID, l.NACHNAME, l.VORNAME, p.DATUM, p.\"START\";";

class TVisRDOStatistikFahrstundennachweis_Read
    : public TVisCustomAuswahlRead<TRDOStatistikFahrstundennachweisList, TRDOStatistikFahrstundennachweis>
{
public:
    // Filled once per visitor, not once per row.
    TVisRDOStatistikFahrstundennachweis_Read() { FFahrtarten.FillItems(); }

protected:
    const char *Head() const override { return SqlHead; }
    const char *AuswahlColumn() const override { return SqlAuswahlColumn; }
    const char *Tail() const override { return SqlTail; }
    void MapRow(TRDOStatistikFahrstundennachweis &row) override
    {
        const TFbQuery &q = Query();
        row.FahrlehrerOID = q.FieldAsString(u"FAHRLEHRER_OID"_s);
        row.FahrschuelerOID = q.FieldAsString(u"FAHRSCHUELER_OID"_s);
        // The short name is written straight into the row through the second argument; the raw key
        // is not kept.
        FFahrtarten.GetShortNameByKey(q.FieldAsString(u"FAHRTART"_s), row.Fahrtart);
        row.Klasse = static_cast<int>(q.FieldAsInteger(u"KLASSE"_s));
        row.Datum = q.FieldAsDateTime(u"DATUM"_s);
        row.Start = q.FieldAsDateTime(u"START"_s);
        row.Dauer = static_cast<int>(q.FieldAsInteger(u"DAUER"_s));
        row.FahrlehrerName = FormatNameCaption(
            q.FieldAsString(u"FAHRLEHRER_VORNAME"_s), q.FieldAsString(u"FAHRLEHRER_NACHNAME"_s), {});
        // The column name must be spelled exactly like the alias in SqlHead; change both together.
        row.FahrlehrerIndex = static_cast<int>(q.FieldAsInteger(u"FAHLEHRER_INDEX"_s));
        row.FahrschuelerName = FormatNameCaption(
            q.FieldAsString(u"FAHRSCHUELER_VORNAME"_s), q.FieldAsString(u"FAHRSCHUELER_NACHNAME"_s), {});
        row.FahrzeugIndex = static_cast<int>(q.FieldAsInteger(u"FAHRZEUG_INDEX"_s));
    }

private:
    TLkpPraxisFahrtartList FFahrtarten;
};

} // namespace

void RegisterRDOStatistikFahrstundennachweisVisitors()
{
    RegisterPerObjClass(&TRDOStatistikFahrstundennachweis::staticMetaObject);
    RegisterVisitor<TVisRDOStatistikFahrstundennachweis_Read>(u"Read_StatistikFahrstundennachweis"_s);
}
