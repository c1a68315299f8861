/*
 * Gives theory topics their texts, sort order and delete check, and turns the built-in curriculum
 * into topic objects. RahmenplanThemen() parses the JSON resource into plain records;
 * AddRahmenplanThemen() makes new topic objects from the records that match the options.
 * FindRahmenplanThema() searches a list of its own, filled once through the same method with
 * options that take everything.
 */
#include "Models/u_TheoriethemaBOM.h"
#include "Core/u_Options.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_MasterRowUses.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

// The curriculum is a resource of the program: linked from the static library only when
// something refers to its initialisation.
static void initRahmenplanResource()
{
    // The macro declares the resource's init function where it is used, so this function has to
    // stay outside any namespace, or the link fails.
    Q_INIT_RESOURCE(Theoriethemen);
}

namespace {

const QString RahmenplanResource = u":/IDS_THEORIETHEMEN_RAHMENPLAN"_s;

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

bool TTheoriethema::CanDelete(bool showMessage) const
{
    return CanDeleteMaster(u"THEORIETHEMA"_s, OIDAsString(), showMessage);
}

QString TTheoriethema::Caption() const
{
    return !FPraefix.isEmpty() && ShowThemaPrefix() ? FPraefix + u": "_s + FThema : FThema;
}

QString TTheoriethema::KlassenAsString() const
{
    return FKlassen == 0 ? u"Grundstoff"_s : KlassenManager().GetKlassenText(FKlassen);
}

void TTheoriethemaList::SortByHerkunft()
{
    SortPerObjList<TTheoriethema>(*this, [](const TTheoriethema *a, const TTheoriethema *b) {
        // Herkunft 0 (table) sorts before 1 (curriculum). Within one origin the caption decides,
        // so a prefix takes part in the order only while prefixes are shown.
        if (a->Herkunft() != b->Herkunft())
            return a->Herkunft() < b->Herkunft() ? -1 : 1;
        return QString::compare(a->Caption(), b->Caption(), Qt::CaseInsensitive);
    });
}

const QList<TRahmenplanThema> &RahmenplanThemen()
{
    // Filled on the first call. If the resource can't be opened, the empty list is kept for the
    // rest of the run.
    static const QList<TRahmenplanThema> themen = [] {
        initRahmenplanResource();
        QList<TRahmenplanThema> result;
        QFile file(RahmenplanResource);
        if (!file.open(QIODevice::ReadOnly))
            return result;
        // A missing key reads as empty text or 0, so an entry without Klassen counts as basic
        // material.
        for (const QJsonValue &value : QJsonDocument::fromJson(file.readAll()).array()) {
            const QJsonObject o = value.toObject();
            result.append({ o.value(u"OID"_s).toString(), o.value(u"Thema"_s).toString(),
                o.value(u"Praefix"_s).toString(), o.value(u"Klassen"_s).toInt(),
                o.value(u"IdxNummer"_s).toInt(), o.value(u"Bemerkung"_s).toString() });
        }
        return result;
    }();
    return themen;
}

TTheoriethema *FindRahmenplanThema(const QString &oid)
{
    static TTheoriethemaList *alle = [] {
        auto *list = new TTheoriethemaList;
        list->setParent(QCoreApplication::instance()); // freed with the application
        // Options that match every topic: Grundstoff plus the union of all class bits, for example
        // 1 and 4 give 5.
        TRahmenplanOptionen jede;
        jede.Grundstoff = true;
        for (const TRahmenplanThema &t : RahmenplanThemen())
            jede.Klassen |= t.Klassen;
        list->AddRahmenplanThemen(jede);
        return list;
    }();
    if (oid.trimmed().isEmpty())
        return nullptr;
    // The object belongs to the shared list, so callers must not delete it.
    return qobject_cast<TTheoriethema *>(alle->Find(oid.trimmed()));
}

void TTheoriethemaList::AddRahmenplanThemen(const TRahmenplanOptionen &options)
{
    for (const TRahmenplanThema &t : RahmenplanThemen()) {
        // A topic without classes depends on Grundstoff alone, the others on Klassen alone.
        if (t.Klassen == 0 ? !options.Grundstoff : !KlassenOverlap(t.Klassen, options.Klassen))
            continue;
        auto *thema = new TTheoriethema(TTheoriethema::HerkunftRahmenplan, nullptr);
        thema->OID().SetAsVariant(t.OID);
        thema->SetThema(t.Thema);
        thema->SetPraefix(t.Praefix);
        thema->SetKlassen(t.Klassen);
        thema->SetIdxNummer(t.IdxNummer);
        thema->SetBemerkung(t.Bemerkung);
        // Set after the setters, which go through SetDirtyField, so that a built-in topic doesn't
        // count as changed.
        thema->SetObjectState(posClean);
        Add(thema);
    }
}
