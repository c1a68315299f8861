/*
 * Turns minutes per training, class and instructor into counts of trainings. MapRowToObject does
 * not make one object per result row: it gathers a group's rows in the private fields, and
 * CloseGroup books the finished group through the list's FindOrAdd. A group is closed when the
 * first row of the next arrives, the last one in Final.
 */
#include "Models/u_RDOStatistikFahrlehrerSchulungSSV.h"

#include "Models/u_CustomObjects.h"
#include "Models/u_RDOStatistikFahrlehrerSchulung.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// The sort order is required: grouping compares each row only with the group in progress, so a
// training's rows in a class must be adjacent.
constexpr auto SqlRDOStatistikFahrlehrerSchulung
    = "select   AUSBILDUNG_OID,   FAHRLEHRER_OID,   KLASSE,   DAUER from"
      "   GET_STATISTIK_FAHRLEHRER(:DATUM_VON, :DATUM_BIS) order by   KLASSE, AUSBILDUNG_OID, FAHRLEHRER_OID";

// Counts each training once per class: for the instructor who gave more than the
// threshold's share of its minutes, else in the class's row without instructor. The rows
// of one training and class arrive one after another.
class TVisRDOStatistikFahrlehrerSchulung_Read : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TRDOStatistikFahrlehrerSchulungList>(posEmpty); }
    void Init() override { SetSQL(SqlRDOStatistikFahrlehrerSchulung); }
    void SetupParams() override
    {
        Query().ParamAsDateTime(u"DATUM_VON"_s, List().DatumVon);
        Query().ParamAsDateTime(u"DATUM_BIS"_s, List().DatumBis);
    }
    void MapRowToObject() override
    {
        const QString ausbildung = Query().FieldAsString(u"AUSBILDUNG_OID"_s);
        const QString fahrlehrer = Query().FieldAsString(u"FAHRLEHRER_OID"_s);
        const int klasse = static_cast<int>(Query().FieldAsInteger(u"KLASSE"_s));
        const int dauer = static_cast<int>(Query().FieldAsInteger(u"DAUER"_s));
        if (ausbildung.compare(FAusbildung, Qt::CaseInsensitive) == 0 && klasse == FKlasse) {
            FSumme += dauer;
            // On a tie the instructor who came first in the sort order stays. This matters only
            // below a threshold of 50, since two equal leaders cannot each exceed half.
            if (dauer > FMaximum) {
                FMaximum = dauer;
                FFahrlehrer = fahrlehrer;
            }
            return;
        }
        // Books the previous group before its fields are overwritten; on the first row FSumme is
        // still 0 and nothing is booked.
        CloseGroup();
        FAusbildung = ausbildung;
        FKlasse = klasse;
        FFahrlehrer = fahrlehrer;
        FSumme = FMaximum = dauer;
    }
    void Final() override
    {
        CloseGroup();
        TVisOwnedQrySelect::Final();
    }

private:
    TRDOStatistikFahrlehrerSchulungList &List() const
    {
        return Visited<TRDOStatistikFahrlehrerSchulungList>();
    }
    void CloseGroup()
    {
        const int schwelle = List().Zurechnungsschwelle;
        // A threshold of 0 or less counts nothing at all, not even in the row without instructor.
        if (FSumme <= 0 || schwelle <= 0)
            return;
        // Strictly more is needed: with 300 and 100 minutes, a threshold of 70 asks for over 280
        // and credits the first instructor, while 75 asks for over 300 and credits none.
        const bool zugerechnet = FMaximum > static_cast<double>(FSumme) * schwelle / 100.0;
        List().FindOrAdd(zugerechnet ? FFahrlehrer : QString(), FKlasse)->Anzahl += 1;
        FSumme = 0; // a group counts once, also when Final closes it again
    }

    QString FAusbildung;
    int FKlasse = 0;
    QString FFahrlehrer;
    qint64 FSumme = 0;
    int FMaximum = 0;
};

} // namespace

void RegisterRDOStatistikFahrlehrerSchulungVisitors()
{
    RegisterPerObjClass(&TRDOStatistikFahrlehrerSchulung::staticMetaObject);
    RegisterVisitor<TVisRDOStatistikFahrlehrerSchulung_Read>(u"Read_StatistikFahrlehrerSchulung"_s);
}
