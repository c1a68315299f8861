/*
 * Stores the prices of a price list, answers price lookups and moves all prices through one
 * positional binary stream. A lookup enters through TPreisDaten, which works out the basic fee
 * itself and passes lesson and exam questions to the entry of the class, where a one-letter code
 * picks one of five prices. The per-class lists are filled from the class catalogue when
 * constructed and then keep their entries, so reading, assigning and clearing only change prices
 * inside them. TPreisliste wraps the data as a database object and stores it as a single encoded
 * string. Each ReadFields must take values in exactly the order its WriteFields puts them.
 */
#include "Models/u_Preis_PreislisteBOM.h"

#include "Models/u_AusbildungKlassen.h"
#include "Models/u_DirtyField.h"
#include "Models/u_MasterRowUses.h"
#include "Models/u_MwStSatzBOM.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A class set is a bit mask in which bit n stands for class n: 6 holds classes 1 and 2. The range
// check comes first because shifting by a negative count or by 32 and more is undefined.
bool klasseInSet(int klassen, int klasse)
{
    return klasse >= 0 && klasse <= 31 && (static_cast<quint32>(klassen) & (1u << klasse));
}

} // namespace

// --- exceptions ----------------------------------------------------------------------------

bool TAusnahmePreis::Equals(const TPerObjAbs *other) const
{
    // The cast gives null for null or for another type, so both compare as unequal.
    const auto *o = qobject_cast<const TAusnahmePreis *>(other);
    return o && o->FKlassen == FKlassen && o->FGrundbetrag == FGrundbetrag;
}

void TAusnahmePreis::Assign(const TPerObjAbs &source)
{
    // FKlassen has no Q_PROPERTY, unlike Grundbetrag, and is copied by hand below; Grundbetrag is
    // left to the base call.
    TCustomBinStreamableObject::Assign(source);
    if (const auto *s = qobject_cast<const TAusnahmePreis *>(&source))
        FKlassen = s->FKlassen;
}

void TAusnahmePreis::ReadFields(TComponentReader &reader, int)
{
    FKlassen = static_cast<int>(reader.ReadInteger());
    FGrundbetrag = reader.ReadCurrency();
}

void TAusnahmePreis::WriteFields(TComponentWriter &writer) const
{
    writer.WriteInteger(FKlassen);
    writer.WriteCurrency(FGrundbetrag);
}

// With overlapping exceptions the list order decides, since the search stops at the first hit.
TAusnahmePreis *TAusnahmePreisList::FindByKlasse(int klasse) const
{
    for (int i = 0; i < Count(); ++i)
        if (klasseInSet(Items(i)->Klassen(), klasse))
            return Items(i);
    return nullptr;
}

TAusnahmePreis *TAusnahmePreisList::FindByKlassen(int klassen) const
{
    // One shared bit is enough: an exception for 6 matches the set 12 through class 2. An empty
    // set matches nothing.
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Klassen() & klassen)
            return Items(i);
    return nullptr;
}

void TAusnahmePreisList::Assign(const TPerObjAbs &source)
{
    TPerObjAbs::Assign(source);
    // The list is emptied before the source's type is known, so a source of another type leaves it
    // empty.
    Clear();
    if (const auto *s = qobject_cast<const TAusnahmePreisList *>(&source))
        for (int i = 0; i < s->Count(); ++i) {
            // Each exception is copied into a new object, so later edits in one list do not reach
            // the other.
            auto *copy = new TAusnahmePreis;
            copy->Assign(*s->Items(i));
            TPerObjList::Add(copy);
        }
}

// --- basic fee -----------------------------------------------------------------------------

TGrundbetragPreis::TGrundbetragPreis(QObject *owner)
    : TCustomBinStreamableObject(owner)
    , FMwStSatz(static_cast<float>(DefaultMwStSatz()))
    , FAusnahmen(new TAusnahmePreisList(this))
{
}

void TGrundbetragPreis::Assign(const TPerObjAbs &source)
{
    TCustomBinStreamableObject::Assign(source);
    // The exceptions are a separate object without a Q_PROPERTY, so their contents are copied
    // here, into the list this object already has.
    if (const auto *s = qobject_cast<const TGrundbetragPreis *>(&source))
        FAusnahmen->Assign(*s->FAusnahmen);
}

void TGrundbetragPreis::ReadFields(TComponentReader &reader, int)
{
    FGrundbetrag = reader.ReadCurrency();
    FMehrfachaufschlag = reader.ReadCurrency();
    FWiederholungDivisor = reader.ReadSingle();
    FWiederholungFestpreis = reader.ReadCurrency();
    FWiederholungFestpreisAktiv = reader.ReadBoolean();
    FMwStSatz = reader.ReadSingle();
    FAusnahmen->ReadData(&reader);
}

void TGrundbetragPreis::WriteFields(TComponentWriter &writer) const
{
    writer.WriteCurrency(FGrundbetrag);
    writer.WriteCurrency(FMehrfachaufschlag);
    writer.WriteSingle(FWiederholungDivisor);
    writer.WriteCurrency(FWiederholungFestpreis);
    writer.WriteBoolean(FWiederholungFestpreisAktiv);
    writer.WriteSingle(FMwStSatz);
    FAusnahmen->WriteData(&writer);
}

// --- lesson prices and exam fees -----------------------------------------------------------

TKlassenPreis::TKlassenPreis(QObject *owner)
    : TCustomBinStreamableObject(owner)
{
    // New entries start with the default rate; ClearPreise later resets it to 0 rather than to
    // this default.
    const auto rate = static_cast<float>(DefaultMwStSatz());
    for (TPreisWert &p : FPreise)
        p.MwStSatz = rate;
}

// The array holds five letters and the terminating zero, hence size 6 and a loop to 5. In "WFAUN"
// the code "A" is at index 2 and yields FPreise[2]. When the result is false, preis stays as the
// caller passed it.
bool TKlassenPreis::GetPreisByCode(const char (&codes)[6], const QString &code, TPreisWert &preis) const
{
    if (code.size() != 1)
        return false;
    for (int i = 0; i < 5; ++i)
        if (code.at(0) == QLatin1Char(codes[i])) {
            preis = FPreise[i];
            return true;
        }
    return false;
}

void TKlassenPreis::ClearPreise()
{
    for (TPreisWert &p : FPreise)
        p = TPreisWert();
}

void TKlassenPreis::ReadFields(TComponentReader &reader, int)
{
    FKlasse = static_cast<int>(reader.ReadInteger());
    // Amount and rate alternate, and the index in FPreise is the only link to the kind of price,
    // so reordering the array would change the meaning of stored streams.
    for (TPreisWert &p : FPreise) {
        p.Betrag = reader.ReadCurrency();
        p.MwStSatz = reader.ReadSingle();
    }
}

void TKlassenPreis::WriteFields(TComponentWriter &writer) const
{
    writer.WriteInteger(FKlasse);
    for (const TPreisWert &p : FPreise) {
        writer.WriteCurrency(p.Betrag);
        writer.WriteSingle(p.MwStSatz);
    }
}

template <class E>
TKlassenPreisList<E>::TKlassenPreisList(QObject *owner)
    : TCustomBinStreamableList(owner)
{
    for (const AusbildungKlassen::TKlasseRegel &r : AusbildungKlassen::Katalog()) {
        auto *entry = new E;
        entry->SetKlasse(r.Klasse);
        // The base Add is called on purpose: this class's own Add merges into an existing entry
        // and frees the item, so the list would stay empty.
        TPerObjList::Add(entry);
    }
}

template <class E> E *TKlassenPreisList<E>::FindByKlasse(int klasse) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Klasse() == klasse)
            return Items(i);
    return nullptr;
}

template <class E> void TKlassenPreisList<E>::Add(E *item)
{
    Q_ASSERT(item);
    // Takes ownership at once, so the item is freed on return whether or not an entry was found.
    // Callers must not use it afterwards.
    std::unique_ptr<E> owned(item);
    if (E *entry = FindByKlasse(item->Klasse()))
        entry->Assign(*item);
}

template <class E> void TKlassenPreisList<E>::Clear()
{
    for (int i = 0; i < Count(); ++i)
        Items(i)->ClearPreise();
}

template <class E> void TKlassenPreisList<E>::Assign(const TPerObjAbs &source)
{
    // The template itself has no Q_OBJECT, so qobject_cast cannot target it. Entries whose class
    // the source lacks keep their prices.
    const auto *s = dynamic_cast<const TKlassenPreisList<E> *>(&source);
    if (!s)
        return;
    for (int i = 0; i < s->Count(); ++i)
        if (E *entry = FindByKlasse(s->Items(i)->Klasse()))
            entry->Assign(*s->Items(i));
}

template <class E> void TKlassenPreisList<E>::ReadData(TComponentReader *reader)
{
    // Clearing comes first, so a class absent from the stream ends with amount and rate 0 instead
    // of old values. This also happens when reader is null.
    Clear();
    if (!reader)
        return;
    reader->ReadListBegin();
    while (!reader->EndOfList()) {
        auto item = std::make_unique<E>();
        item->ReadData(reader);
        // Add takes over the item. If a class occurs twice in the stream, the later one overwrites
        // the earlier; an unknown class is dropped.
        Add(item.release());
    }
    reader->ReadListEnd();
    SetObjectState(posClean);
}

// The template bodies are in this source file, so every entry type used elsewhere needs its
// instantiation here, or linking fails.
template class TKlassenPreisList<TFahrstundePreis>;
template class TKlassenPreisList<TPruefungPreis>;

// --- price data ----------------------------------------------------------------------------

TPreisDaten::TPreisDaten(QObject *owner)
    : TCustomBinStreamableObject(owner)
    , FGrundbetragPreis(new TGrundbetragPreis(this))
    , FFahrstundePreise(new TFahrstundePreisList(this))
    , FPruefungPreise(new TPruefungPreisList(this))
{
}

// Works in three steps: base fee, surcharge, repeat rule. With exceptions of 100 and 150 for two
// classes of the set, the base is 150; with n = 3 and a surcharge of 50 it becomes 250; a repeat
// with divisor 2 gives 125.
bool TPreisDaten::GetGrundbetragPreis(int klassen, bool wiederholung, TPreisWert &preis) const
{
    const TGrundbetragPreis &g = *FGrundbetragPreis;
    Currency betrag;
    if (g.Ausnahmen().FindByKlassen(klassen)) {
        // the largest exception among the classes that have one; the plain fee takes no part
        for (int i = 0; i <= 18; ++i) {
            if (!klasseInSet(klassen, i))
                continue;
            if (const TAusnahmePreis *a = g.Ausnahmen().FindByKlasse(i))
                betrag = std::max(betrag, a->Grundbetrag());
        }
    } else {
        betrag = g.Grundbetrag();
    }
    const int n = AusbildungKlassen::CountCommonKlassen(klassen, 0x7FFFE);
    // The base fee already covers the first class, so only the n - 1 further ones are charged.
    if (n >= 2)
        betrag += g.Mehrfachaufschlag() * (n - 1);
    if (wiederholung) {
        // The sign of the divisor is ignored, so -2 halves the fee just as 2 does. A divisor of
        // practically 0 selects the fixed price, which replaces the whole amount including the
        // surcharge and avoids a division by zero.
        const double divisor = std::fabs(static_cast<double>(g.WiederholungDivisor()));
        if (divisor < 1e-7)
            betrag = g.WiederholungFestpreis();
        else
            betrag = DivideHalfToEven(betrag, divisor);
    }
    preis.Betrag = betrag;
    preis.MwStSatz = g.MwStSatz();
    return true;
}

Currency TPreisDaten::GetGrundbetrag(int klassen, bool wiederholung) const
{
    TPreisWert preis;
    // The result can be ignored because this lookup always succeeds.
    GetGrundbetragPreis(klassen, wiederholung, preis);
    return preis.Betrag;
}

bool TPreisDaten::GetFahrstundePreis(int klasse, const QString &fahrtart, TPreisWert &preis) const
{
    // Fails for a class without an entry as well as for an unknown code; preis is then unchanged.
    const TFahrstundePreis *entry = FFahrstundePreise->FindByKlasse(klasse);
    return entry && entry->GetPreis(fahrtart, preis);
}

Currency TPreisDaten::GetFahrstundeBetrag(int klasse, const QString &fahrtart) const
{
    TPreisWert preis;
    // Returns 0 for a failed lookup too. Callers that must tell this from a real price of 0 need
    // GetFahrstundePreis.
    return GetFahrstundePreis(klasse, fahrtart, preis) ? preis.Betrag : Currency();
}

bool TPreisDaten::GetPruefungPreis(int klasse, const QString &pruefart, TPreisWert &preis) const
{
    const TPruefungPreis *entry = FPruefungPreise->FindByKlasse(klasse);
    return entry && entry->GetPreis(pruefart, preis);
}

Currency TPreisDaten::GetPruefungBetrag(int klasse, const QString &pruefart) const
{
    TPreisWert preis;
    // As with lesson prices, 0 can mean either no such fee or a fee of 0.
    return GetPruefungPreis(klasse, pruefart, preis) ? preis.Betrag : Currency();
}

void TPreisDaten::Assign(const TPerObjAbs &source)
{
    TCustomBinStreamableObject::Assign(source);
    if (const auto *s = qobject_cast<const TPreisDaten *>(&source)) {
        // Contents are copied into the existing parts and the pointers stay, so references
        // obtained from the accessors remain valid.
        FGrundbetragPreis->Assign(*s->FGrundbetragPreis);
        FFahrstundePreise->Assign(*s->FFahrstundePreise);
        FPruefungPreise->Assign(*s->FPruefungPreise);
    }
}

void TPreisDaten::ReadFields(TComponentReader &reader, int)
{
    // The parts carry no names in the stream; their order alone tells them apart.
    FGrundbetragPreis->ReadData(&reader);
    FFahrstundePreise->ReadData(&reader);
    FPruefungPreise->ReadData(&reader);
}

void TPreisDaten::WriteFields(TComponentWriter &writer) const
{
    FGrundbetragPreis->WriteData(&writer);
    FFahrstundePreise->WriteData(&writer);
    FPruefungPreise->WriteData(&writer);
}

// --- price list ----------------------------------------------------------------------------

TPreisliste::TPreisliste(QObject *owner)
    : TCustomDBObject(owner)
    , FPreisDaten(new TPreisDaten(this))
{
}

void TPreisliste::Assign(const TPerObjAbs &source)
{
    TCustomDBObject::Assign(source);
    // The copy gets its own prices, so both lists can be edited independently.
    if (const auto *s = qobject_cast<const TPreisliste *>(&source))
        FPreisDaten->Assign(*s->FPreisDaten);
}

bool TPreisliste::CanDelete(bool showMessage) const
{
    return CanDeleteMaster(u"PREIS_PREISLISTE"_s, OIDAsString(), showMessage);
}

void TPreisliste::SetAktiv(bool v)
{
    // All three setters pass the object itself along with the field. Changes made through
    // PreisDaten() do not come this way.
    SetDirtyField(*this, FAktiv, v);
}
void TPreisliste::SetName(const QString &v)
{
    SetDirtyField(*this, FName, v);
}
void TPreisliste::SetBemerkung(const QString &v)
{
    SetDirtyField(*this, FBemerkung, v);
}

void TPreisliste::WriteDefinedProperties(TComponentWriter &writer) const
{
    TCustomDBObject::WriteDefinedProperties(writer);
    // The name must match the one tested in ReadDefinedProperty exactly, or the stored prices are
    // not recognised on loading.
    writer.WritePropName(u"PreisDaten"_s);
    writer.WriteString(FPreisDaten->GetAsEncodedString());
}

bool TPreisliste::ReadDefinedProperty(const QString &name, TComponentReader &reader)
{
    // Other names go to the base class. For a match exactly one string is read, the counterpart of
    // the one written, which keeps the reader in step for what follows.
    if (name != u"PreisDaten"_s)
        return TCustomDBObject::ReadDefinedProperty(name, reader);
    FPreisDaten->SetAsEncodedString(reader.ReadString());
    return true;
}
