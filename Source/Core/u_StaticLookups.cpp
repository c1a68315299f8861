/*
 * Fills the fixed lookup lists with their letter keys and German names, and translates between the
 * two. Each list gets its entries from its own FillItems, which has to run before a search can
 * find anything. Searches walk the list from the front, ignore letter case and stop at the first
 * match. A key has meaning only within its list: "B" is a bus, a passed exam or a cash payment.
 */
#include "Core/u_StaticLookups.h"

#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

TLkpCustomItem *TLkpCustomItems::FindByKey(const QString &key) const
{
    // An item whose key was never set has an empty one and would otherwise match here.
    if (key.isEmpty())
        return nullptr;
    for (TPerObjAbs *obj : ItemList()) {
        // The cast is unchecked, so these lists may hold only items derived from TLkpCustomItem.
        auto *item = static_cast<TLkpCustomItem *>(obj);
        if (item->InternalKey().compare(key, Qt::CaseInsensitive) == 0)
            return item;
    }
    return nullptr;
}

void TLkpCustomItems::GetNameByKey(const QString &key, QString &name) const
{
    // The caller can put a default into name beforehand and keeps it when the key is unknown.
    if (const TLkpCustomItem *item = FindByKey(key))
        name = item->Name();
}

void TLkpCustomItems::GetKeyByName(const QString &name, QString &key) const
{
    for (TPerObjAbs *obj : ItemList()) {
        auto *item = static_cast<TLkpCustomItem *>(obj);
        // Compares the whole name: "pkw" finds "PKW", but "PK" finds nothing.
        if (item->Name().compare(name, Qt::CaseInsensitive) == 0) {
            key = item->InternalKey();
            return;
        }
    }
}

void TLkpFahrzeugtypList::FillItems()
{
    AddEntry<TLkpFahrzeugtyp>(u"P"_s, u"PKW"_s);
    AddEntry<TLkpFahrzeugtyp>(u"L"_s, u"LKW"_s);
    AddEntry<TLkpFahrzeugtyp>(u"B"_s, u"Bus"_s);
    AddEntry<TLkpFahrzeugtyp>(u"Z"_s, u"Zweirad"_s);
}

void TLkpFamilienstandList::FillItems()
{
    AddEntry<TLkpFamilienstand>(u"L"_s, u"ledig"_s);
    AddEntry<TLkpFamilienstand>(u"V"_s, u"verheiratet"_s);
    AddEntry<TLkpFamilienstand>(u"G"_s, u"geschieden"_s);
    AddEntry<TLkpFamilienstand>(u"W"_s, u"verwitwet"_s);
}

void TLkpPruefartList::FillItems()
{
    AddEntry<TLkpPruefart>(u"T"_s, u"theoretisch"_s);
    AddEntry<TLkpPruefart>(u"P"_s, u"praktisch"_s);
}

void TLkpPruefergebnisList::FillItems()
{
    AddEntry<TLkpPruefergebnis>(u"O"_s, u"offen"_s);
    AddEntry<TLkpPruefergebnis>(u"B"_s, u"bestanden"_s);
    // "D" is a failed exam, while "N" means that the learner did not turn up.
    AddEntry<TLkpPruefergebnis>(u"D"_s, u"nicht bestanden"_s);
    AddEntry<TLkpPruefergebnis>(u"N"_s, u"nicht angetreten"_s);
}

void TLkpZahlweiseList::FillItems()
{
    AddEntry<TLkpZahlweise>(u"B"_s, u"Barzahlung"_s);
    AddEntry<TLkpZahlweise>(u"R"_s, u"Rechnung"_s);
    AddEntry<TLkpZahlweise>(u"K"_s, u"Kreditkarte"_s);
    AddEntry<TLkpZahlweise>(u"L"_s, u"Lastschrift"_s);
}

void TLkpKontotypList::FillItems()
{
    AddEntry<TLkpKontotyp>(u"F"_s, u"Finanzkonto"_s);
    AddEntry<TLkpKontotyp>(u"E"_s, u"Einnahmenkonto"_s);
    AddEntry<TLkpKontotyp>(u"A"_s, u"Ausgabenkonto"_s);
    AddEntry<TLkpKontotyp>(u"S"_s, u"Schülerkonto"_s);
}

void TLkpPraxisFahrtartList::FillItems()
{
    // One row for each kind of lesson, so that key, names and index stay together; the indexes run
    // from 1 to 6.
    const struct
    {
        const char16_t *key, *name, *shortName;
        int index;
    } kinds[] = {
        { u"F", u"Übungsstunde", u"Üst", 1 },
        { u"U", u"Überlandfahrt", u"ÜL", 2 },
        { u"A", u"Autobahnfahrt", u"AB", 3 },
        { u"N", u"Nachtfahrt", u"NF", 4 },
        { u"W", u"Unterweisung", u"Uw", 5 },
        { u"P", u"Prüfungsfahrt", u"PF", 6 },
    };
    for (const auto &k : kinds) {
        // The item is already in the list when AddEntry returns it; short name and index are added
        // to that same object.
        auto *item = AddEntry<TLkpPraxisFahrtart>(QString::fromUtf16(k.key), QString::fromUtf16(k.name));
        item->SetShortName(QString::fromUtf16(k.shortName));
        item->SetItemIndex(k.index);
    }
}

int TLkpPraxisFahrtartList::GetItemIndexByKey(const QString &key) const
{
    // The static type is right only while FillItems adds nothing but TLkpPraxisFahrtart; a null
    // result stays null through the cast.
    const auto *item = static_cast<const TLkpPraxisFahrtart *>(FindByKey(key));
    return item ? item->ItemIndex() : -1;
}

void TLkpPraxisFahrtartList::GetShortNameByKey(const QString &key, QString &shortName) const
{
    if (const auto *item = static_cast<const TLkpPraxisFahrtart *>(FindByKey(key)))
        shortName = item->ShortName();
}

// Covers the seven concrete item classes, not the lists; a new item class needs its own line here.
void RegisterStaticLookupClasses()
{
    RegisterPerObjClass(&TLkpFahrzeugtyp::staticMetaObject);
    RegisterPerObjClass(&TLkpFamilienstand::staticMetaObject);
    RegisterPerObjClass(&TLkpPraxisFahrtart::staticMetaObject);
    RegisterPerObjClass(&TLkpPruefart::staticMetaObject);
    RegisterPerObjClass(&TLkpPruefergebnis::staticMetaObject);
    RegisterPerObjClass(&TLkpZahlweise::staticMetaObject);
    RegisterPerObjClass(&TLkpKontotyp::staticMetaObject);
}
