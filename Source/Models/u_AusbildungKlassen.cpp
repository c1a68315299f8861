#include "Models/u_AusbildungKlassen.h"

#include <cmath>

namespace AusbildungKlassen {

const QList<TKlasseRegel> &Katalog()
{
    static const QList<TKlasseRegel> katalog {
        { 18, "Mofa", 15, 3, 1 },
        { 1, "AM", 16, 3, 1 },
        { 2, "A1", 16, 3, 1 },
        { 3, "A2", 18, 3, 1 },
        { 4, "A", 24, 3, 1 },
        { 5, "B", 18, 3, 1 },
        { 6, "BE", 18, 0, 1 },
        { 7, "C1", 18, 3, 1 },
        { 8, "C1E", 18, 0, 1 },
        { 9, "C", 21, 3, 1 },
        { 10, "CE", 21, 3, 1 },
        { 11, "D1", 21, 3, 1 },
        { 12, "D1E", 21, 0, 1 },
        { 13, "D", 24, 3, 1 },
        { 14, "DE", 24, 3, 1 },
        { 15, "L", 16, 3, 0 },
        { 16, "T", 16, 3, 1 },
    };
    return katalog;
}

const TKlasseRegel *FindKlasse(int klasse)
{
    for (const TKlasseRegel &r : Katalog())
        if (r.Klasse == klasse)
            return &r;
    return nullptr;
}

QString GetKlasseName(int klasse)
{
    const TKlasseRegel *r = FindKlasse(klasse);
    return r ? QString::fromLatin1(r->Name) : QString();
}

QString KlassenAsText(int klassen)
{
    QStringList names;
    for (const TKlasseRegel &r : Katalog())
        if (klassen & (1 << r.Klasse))
            names << QString::fromLatin1(r.Name);
    return names.join(QStringLiteral(", "));
}

int CountCommonKlassen(int a, int b)
{
    if (a == 0)
        return 0;
    int n = 0;
    for (int i = 0; i <= 18; ++i)
        if ((a & b) & (1 << i))
            ++n;
    return n;
}

TDateTime IncYearMonth(TDateTime date, int years, int months)
{
    const TDateTime day = std::trunc(date);
    const QDate d = ToQDate(day).addYears(years).addMonths(months); // Qt clamps to the month's last day
    return FromQDate(d) + (date - day);
}

namespace {
bool pruefungAllowed(int klasse, TDateTime pruefungsdatum, TDateTime geburtsdatum, bool praxis)
{
    const TKlasseRegel *r = FindKlasse(klasse);
    if (!r)
        return false;
    const int vorlauf = praxis ? r->PraxisPruefungsvorlauf : r->TheoriePruefungsvorlauf;
    return IncYearMonth(geburtsdatum, r->Mindestalter, -vorlauf) <= pruefungsdatum;
}
} // namespace

bool IsPraxisPruefungAllowed(int klasse, TDateTime pruefungsdatum, TDateTime geburtsdatum)
{
    return pruefungAllowed(klasse, pruefungsdatum, geburtsdatum, true);
}

bool IsTheoriePruefungAllowed(int klasse, TDateTime pruefungsdatum, TDateTime geburtsdatum)
{
    return pruefungAllowed(klasse, pruefungsdatum, geburtsdatum, false);
}

} // namespace AusbildungKlassen
