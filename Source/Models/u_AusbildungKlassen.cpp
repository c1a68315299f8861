/*
 * Answers licence-class questions for plain integer ordinals, mostly by passing them on to the
 * class manager. Only the catalogue copy and the date arithmetic are worked out here; the copy is
 * built on first use and then kept.
 */
#include "Models/u_AusbildungKlassen.h"

#include "Models/u_KlassenManager.h"

#include <cmath>

namespace AusbildungKlassen {

// The rules come from the licence-class catalogue; this view keeps the training units'
// plain-integer interface.
const QList<TKlasseRegel> &Katalog()
{
    static const QList<TKlasseRegel> katalog = [] {
        static QList<QByteArray> names; // the entries point into these
        QList<TKlasseRegel> list;
        const TKlasseList *klassen = KlassenManager().Klassen();
        for (int i = 0; i < klassen->Count(); ++i) {
            const TKlasse *k = klassen->GetKlasse(i);
            // All names are stored before the second loop takes pointers to them, so this list no
            // longer changes once an entry points into it.
            names << k->Name().toLatin1();
        }
        for (int i = 0; i < klassen->Count(); ++i) {
            const TKlasse *k = klassen->GetKlasse(i);
            list.append({ static_cast<int>(k->KlasseTyp()), names.at(i).constData(), k->Mindestalter(),
                k->TheoriePruefungsvorlauf(), k->PraxisPruefungsvorlauf() });
        }
        return list;
    }();
    return katalog;
}

const TKlasseRegel *FindKlasse(int klasse)
{
    // The list is static, so the returned pointer stays valid after the call.
    for (const TKlasseRegel &r : Katalog())
        if (r.Klasse == klasse)
            return &r;
    return nullptr;
}

QString GetKlasseName(int klasse)
{
    QString name;
    KlassenManager().GetKlasseName(static_cast<TFSKlasse>(klasse), name);
    return name;
}

QString KlassenAsText(int klassen)
{
    return KlassenManager().GetKlassenText(klassen);
}

int CountCommonKlassen(int a, int b)
{
    // The leading :: reaches the global function; without it this one would call itself.
    return ::CountCommonKlassen(a, b);
}

TDateTime IncYearMonth(TDateTime date, int years, int months)
{
    const TDateTime day = std::trunc(date);
    // Years come first and each step clamps: 29.02.2024 plus 1 year and 1 month passes 28.02.2025
    // and ends on 28.03.2025. The time of day is added back afterwards.
    const QDate d = ToQDate(day).addYears(years).addMonths(months); // Qt clamps to the month's last day
    return FromQDate(d) + (date - day);
}

bool IsPraxisPruefungAllowed(int klasse, TDateTime pruefungsdatum, TDateTime geburtsdatum)
{
    return KlassenManager().IsPraxisPruefungAllowed(
        static_cast<TFSKlasse>(klasse), pruefungsdatum, geburtsdatum);
}

bool IsTheoriePruefungAllowed(int klasse, TDateTime pruefungsdatum, TDateTime geburtsdatum)
{
    return KlassenManager().IsTheoriePruefungAllowed(
        static_cast<TFSKlasse>(klasse), pruefungsdatum, geburtsdatum);
}

} // namespace AusbildungKlassen
