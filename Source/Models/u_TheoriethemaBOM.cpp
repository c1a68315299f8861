#include "u_Options.h"
#include "Models/u_TheoriethemaBOM.h"

#include "dm_DataBase.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

// The curriculum is a resource of the program: linked from the static library only when
// something refers to its initialisation.
static void initRahmenplanResource()
{
    Q_INIT_RESOURCE(Theoriethemen);
}

namespace {

const QString RahmenplanResource = u":/IDS_THEORIETHEMEN_RAHMENPLAN"_s;

// The licence-class catalogue is not part of this build yet; these stand in for its
// KlassenOverlap and TKlassenManager::KlassenAsText.
bool klassenOverlap(int a, int b)
{
    constexpr int AllKlassen = (1 << 19) - 1;   // ordinals 0 to 18
    return (a & b & AllKlassen) != 0;
}

QString klassenAsText(int klassen)
{
    static const struct { int ordinal; const char *name; } catalogue[] = {
        {18, "Mofa"}, {1, "AM"},   {2, "A1"},  {3, "A2"},  {4, "A"},   {5, "B"},
        {6, "BE"},    {7, "C1"},   {8, "C1E"}, {9, "C"},   {10, "CE"}, {11, "D1"},
        {12, "D1E"},  {13, "D"},   {14, "DE"}, {15, "L"},  {16, "T"}};
    QStringList names;
    for (const auto &k : catalogue)
        if (klassen & (1 << k.ordinal))
            names << QString::fromLatin1(k.name);
    return names.join(u", "_s);
}

} // namespace

bool ShowThemaPrefix()
{
    return GetOptions().Theoriethemen()->ShowThemaPrefix();
}

bool UseLocalRahmenplanOptions()
{
    return GetOptions().Theoriethemen()->UseLocalRahmenplanOptions();
}

TRahmenplanOptionen LocalRahmenplanOptions()
{
    return GetOptions().Theoriethemen()->LocalRahmenplanOptions();
}

QString TTheoriethema::Caption() const
{
    return !FPraefix.isEmpty() && ShowThemaPrefix() ? FPraefix + u": "_s + FThema : FThema;
}

QString TTheoriethema::KlassenAsString() const
{
    return FKlassen == 0 ? u"Grundstoff"_s : klassenAsText(FKlassen);
}

void TTheoriethemaList::SortByHerkunft()
{
    SortPerObjList<TTheoriethema>(*this, [](const TTheoriethema *a, const TTheoriethema *b) {
        if (a->Herkunft() != b->Herkunft())
            return a->Herkunft() < b->Herkunft() ? -1 : 1;
        return QString::compare(a->Caption(), b->Caption(), Qt::CaseInsensitive);
    });
}

void TTheoriethemaList::AddRahmenplanThemen(const TRahmenplanOptionen &options)
{
    initRahmenplanResource();
    QFile file(RahmenplanResource);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    for (const QJsonValue &value : document.array()) {
        const QJsonObject o = value.toObject();
        const int klassen = o.value(u"Klassen"_s).toInt();
        if (klassen == 0 ? !options.Grundstoff : !klassenOverlap(klassen, options.Klassen))
            continue;
        auto *thema = new TTheoriethema(TTheoriethema::HerkunftRahmenplan, nullptr);
        thema->OID().SetAsVariant(o.value(u"OID"_s).toString());
        thema->SetThema(o.value(u"Thema"_s).toString());
        thema->SetPraefix(o.value(u"Praefix"_s).toString());
        thema->SetKlassen(klassen);
        thema->SetIdxNummer(o.value(u"IdxNummer"_s).toInt());
        thema->SetBemerkung(o.value(u"Bemerkung"_s).toString());
        thema->SetObjectState(posClean);
        Add(thema);
    }
}

TTheoriethema *TdmDataBase::FindTheoriethema(const QString &oid) const
{
    return static_cast<TTheoriethema *>(FindCached(&TTheoriethemaList::staticMetaObject, oid));
}
