#include "Models/u_RDORechnungsposten.h"

#include <algorithm>

using namespace Qt::StringLiterals;

TRDORechnungsposten::TRDORechnungsposten(QObject *owner)
    : TPerObjAbs(owner)
{
}

TRDORechnungspostenList::TRDORechnungspostenList(QObject *owner)
    : TPerObjList(owner)
{
}

int RechnungspostenKategorieSortOffset(const QString &kategorie)
{
    if (kategorie == u"G"_s)
        return 0;
    if (kategorie == u"F"_s)
        return 100000;
    if (kategorie == u"P"_s)
        return 200000;
    if (kategorie == u"K"_s)
        return 300000;
    return 0;
}

void TRDORechnungspostenList::Sort()
{
    const auto key = [](const TRDORechnungsposten *p) {
        return qint64(RechnungspostenKategorieSortOffset(p->Kategorie())) + p->PosIndex();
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
