/*
 * Sorts and totals the lines of an invoice print. Sort empties the list into a temporary one,
 * orders that and appends the lines again, so the same objects stay in use and only their
 * positions change.
 */
#include "Models/u_RDORechnungsposten.h"

#include "Models/u_MainBOM.h"

#include <algorithm>

TRDORechnungsposten::TRDORechnungsposten(QObject *owner)
    : TPerObjAbs(owner)
{
}

TRDORechnungspostenList::TRDORechnungspostenList(QObject *owner)
    : TPerObjList(owner)
{
}

void TRDORechnungspostenList::Sort()
{
    const auto key = [](const TRDORechnungsposten *p) {
        // Widened to 64 bits before adding, so a large PosIndex cannot overflow the sum.
        return qint64(KostenpostenKategorieSortOffset(p->Kategorie())) + p->PosIndex();
    };
    QList<TRDORechnungsposten *> lines;
    lines.reserve(Count());
    while (!IsEmpty())
        lines.append(static_cast<TRDORechnungsposten *>(Extract(Items(0))));
    std::stable_sort(lines.begin(), lines.end(),
        [&](const TRDORechnungsposten *a, const TRDORechnungsposten *b) { return key(a) < key(b); });
    for (TRDORechnungsposten *line : lines)
        Add(line);
}

Currency TRDORechnungspostenList::SummeBetrag() const
{
    Currency sum;
    for (int i = 0; i < Count(); ++i)
        sum += Items(i)->Betrag();
    return sum;
}
