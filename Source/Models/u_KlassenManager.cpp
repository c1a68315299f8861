/*
 * Derives what a driving-licence training includes and requires from a constant table indexed by
 * class ordinal. Each rule object copies its table row, and a shared list of these rules forms the
 * catalogue, through which a rule asks whether other classes are held or applied for. The rules
 * therefore carry the state of one evaluation at a time: reset them, set the held and applied-for
 * flags, calculate the inclusions, then apply the reductions and read the minutes. Reductions
 * overwrite a rule's minutes with fixed values that stay until the defaults are restored. Class
 * sets are plain integers with one bit per ordinal, and the free functions at the top work on
 * those bits alone.
 */
#include "Models/u_KlassenManager.h"

#include "Platform/Persistence/ClassRegistry.h"

#include <QStringList>
#include <QStringView>
#include <array>
#include <bit>

namespace {

// Bits 0 to 18, that is 524287. Bit 0 belongs to fskNone and is part of the mask.
constexpr int AlleKlassen = (1 << (MaxKlasseOrdinal + 1)) - 1;

// Calendar arithmetic as the exam-age and held-since rules count it: a day that does not
// exist in the target month becomes that month's last day; the time of day is kept.
TDateTime IncMonth(TDateTime value, int months)
{
    const TDateTime day = FromQDate(ToQDate(value).addMonths(months));
    const TDateTime time = TimeOf(value);
    // For a negative day number the time fraction counts away from zero, so it is subtracted: day
    // -2 at 0.25 becomes -2.25, whereas adding would give -1.75, which lies on day -1.
    return day < 0 ? day - time : day + time;
}

TDateTime IncYear(TDateTime value, int years)
{
    // Going through months gives years the same month-end rule: 29 February 2004 plus 18 years is
    // 28 February 2022.
    return IncMonth(value, 12 * years);
}

// One catalogue row. The rows are filled by position, so a field moved or inserted here shifts the
// meaning of every row, and two swapped int fields still compile.
struct TKatalogZeile
{
    QStringView name;
    TFSKlasse vorbesitz;
    // Direct inclusions as a class set. What follows from the prerequisite is not listed here;
    // IncludedKlassenOf adds it.
    int einschluss;
    int mindestalter;
    QStringView bemerkung;
    TKlasse::TAnforderungen anforderungen;
};

// Builds a class set while the table is compiled: bits({ fskAM, fskA1 }) is 2 | 4 = 6.
constexpr int bits(std::initializer_list<TFSKlasse> klassen)
{
    int set = 0;
    for (TFSKlasse k : klassen)
        set |= KlasseBit(k);
    return set;
}

constexpr QStringView KraftraederText = u"Krafträder, auch mit Beiwagen";
constexpr QStringView PersonenbefoerderungText
    = u"Kraftfahrzeuge - außer Krafträder - zur Personenbeförderung";

// Theory exam, first licence basic / class, extension basic / class, theory lead;
// practical exam, basic training, cross-country, motorway, night, practical lead.
constexpr TKlasse::TAnforderungen KeineAnforderungen { true, 0, 0, 0, 0, 0, true, 0, 0, 0, 0, 0 };
// Shared by the rows of A2 and A, so a change here affects both. The row of A1 holds the same
// numbers in a copy of its own.
constexpr TKlasse::TAnforderungen AnforderungenA2 { true, 1080, 360, 540, 360, 3, true, 0, 225, 180, 135, 1 };

// Indexed by ordinal; fskNone is the plain TKlasse.
constexpr std::array<TKatalogZeile, MaxKlasseOrdinal + 1> Katalog { {
    { u"", fskNone, 0, 0, u"", KeineAnforderungen },
    { u"AM", fskNone, 0, 16,
        u"Kleinkrafträder, Fahrräder mit Hilfsmotor, Lastendreiräder bis 150 kg Leermasse",
        { true, 1080, 180, 540, 180, 3, true, 0, 0, 0, 0, 1 } },
    { u"A1", fskNone, bits({ fskAM }), 16, u"Leichtkrafträder",
        { true, 1080, 360, 540, 360, 3, true, 0, 225, 180, 135, 1 } },
    { u"A2", fskNone, bits({ fskAM, fskA1 }), 18, KraftraederText, AnforderungenA2 },
    { u"A", fskNone, bits({ fskAM, fskA1, fskA2 }), 24, KraftraederText, AnforderungenA2 },
    { u"B", fskNone, bits({ fskAM, fskL }), 18,
        u"Kraftfahrzeuge - außer Krafträder - bis 3500 kg zul. Gesamtmasse",
        { true, 1080, 180, 540, 180, 3, true, 0, 225, 180, 135, 1 } },
    { u"BE", fskB, 0, 18, u"Kombinationen aus Zugfahrzeug der Klasse B und einem Anhänger",
        { false, 0, 0, 0, 0, 0, true, 0, 135, 45, 45, 1 } },
    { u"C1", fskB, 0, 18,
        u"Kraftfahrzeuge - außer Krafträder - mit mehr als 3500 kg aber weniger als 7500 kg zul. Gesamtmasse",
        { true, 0, 0, 540, 540, 3, true, 0, 135, 45, 45, 1 } },
    { u"C1E", fskC1, bits({ fskBE }), 18,
        u"Kombination aus Zugfahrzeug der Klasse C1 und Anhänger über 750 kg zul. Gesamtmasse",
        { false, 0, 0, 0, 0, 0, true, 0, 135, 45, 45, 1 } },
    { u"C", fskB, bits({ fskC1 }), 21,
        u"Kraftfahrzeuge - außer Krafträder - mit mehr als 3500 kg zul. Gesamtmasse",
        { true, 0, 0, 540, 900, 3, true, 0, 225, 90, 135, 1 } },
    { u"CE", fskC, bits({ fskBE, fskC1E, fskT }), 21, u"Lastzüge mit Sattelkraftfahrzeugen",
        { true, 0, 0, 540, 360, 3, true, 0, 225, 90, 135, 1 } },
    { u"D1", fskB, 0, 21, PersonenbefoerderungText,
        { true, 0, 0, 540, 900, 3, true, 1845, 855, 540, 315, 1 } },
    // D1E keeps its theory exam flag with no theory minutes: catalogue data.
    { u"D1E", fskD1, bits({ fskBE }), 21,
        u"Kombinationen aus einem Zugfahrzeug der Klasse D1 und einem Anhänger über 750 kg zul. Gesamtmasse",
        { true, 0, 0, 0, 0, 0, true, 180, 135, 45, 45, 1 } },
    { u"D", fskB, bits({ fskD1 }), 24, PersonenbefoerderungText,
        { true, 0, 0, 540, 1620, 3, true, 2025, 990, 630, 360, 1 } },
    // DE keeps a theory lead without a theory exam: catalogue data.
    { u"DE", fskD, bits({ fskBE, fskD1E }), 24,
        u"Kombinationen aus einem Zugfahrzeug der Klasse D und einem Anhänger über 750 kg zul. Gesamtmasse",
        { false, 0, 0, 0, 0, 3, true, 180, 135, 45, 45, 1 } },
    { u"L", fskNone, 0, 16,
        u"Zugmaschinen für land- oder forstwirtschaftliche sowie gartenbauliche Zwecke, selbstfahrende "
        u"Arbeitsmachinen, Stapler",
        { true, 1080, 180, 540, 180, 3, false, 0, 0, 0, 0, 0 } },
    { u"T", fskNone, bits({ fskAM, fskL }), 16, u"Zugmaschinen für land- oder forstwirtschaftliche Zwecke",
        { true, 1080, 540, 540, 540, 3, true, 0, 0, 0, 0, 1 } },
    { u"S", fskNone, 0, 0, u"Dreirädrige Kleinkrafträder und vierrädrige Leichtkraftfahrzeuge",
        KeineAnforderungen },
    { u"Mofa", fskNone, 0, 15, u"Max. 25 km/h, einsitzig, Elektro- oder Verbrennungsmotor bis 50 ccm Hubraum",
        { true, 540, 0, 0, 0, 3, false, 90, 0, 0, 0, 1 } },
} };

// The row position must equal the ordinal. at() throws std::out_of_range for an ordinal outside
// the table instead of reading past it.
const TKatalogZeile &katalogZeile(TFSKlasse klasse)
{
    return Katalog.at(static_cast<std::size_t>(klasse));
}

// The earliest exam day is the birthday at minimum age, moved back by the lead time; that day
// itself is allowed. The years are added first, then the months are taken off, each step with its
// own month-end rule. Example for class B theory (18 years, 3 months): born 31 May 2008, of age on
// 31 May 2026, exam allowed from 28 February 2026.
bool pruefungErlaubt(
    const TKlasse &klasse, int vorlaufMonate, TDateTime pruefungsdatum, TDateTime geburtsdatum)
{
    return IncMonth(IncYear(geburtsdatum, klasse.Mindestalter()), -vorlaufMonate) <= pruefungsdatum;
}

} // namespace

// --- class sets -----------------------------------------------------------------------------

int CountCommonKlassen(int A, int B)
{
    // std::popcount takes unsigned types only, hence the cast. The mask drops bits above 18.
    // Example: 6 (AM, A1) and 12 (A1, A2) share bit 2, so the result is 1.
    return std::popcount(static_cast<unsigned>(A & B & AlleKlassen));
}

int CountSharedKlassen(int A, int B)
{
    return CountCommonKlassen(A, B);
}

bool KlasseInKlassen(TFSKlasse Klasse, int Klassen)
{
    const int ordinal = static_cast<int>(Klasse);
    // The range is tested before the shift, because shifting a 32-bit value by a negative count or
    // by 32 and more is undefined. The set is not masked here, unlike in the counting and overlap
    // routines.
    return ordinal >= 0 && ordinal < 32 && ((static_cast<unsigned>(Klassen) >> ordinal) & 1u);
}

bool KlassenOverlap(int A, int B)
{
    return (A & B & AlleKlassen) != 0;
}

void KlassenToArray(int Klassen, TKlasseArray &Arr)
{
    Arr.clear();
    // Starts at 0, so a set with bit 0 yields fskNone as its first element. Example: 34 has bits 1
    // and 5 and gives AM, B.
    for (int ordinal = 0; ordinal <= MaxKlasseOrdinal; ++ordinal)
        if (KlasseInKlassen(static_cast<TFSKlasse>(ordinal), Klassen))
            Arr.append(static_cast<TFSKlasse>(ordinal));
}

// --- TKlasse --------------------------------------------------------------------------------

TKlasse::TKlasse(QObject *owner)
    : TKlasse(fskNone, owner)
{
}

// Copies the row into the rule, so later changes to the rule never reach the table. FKlasseTyp has
// to be set in the initialiser list already, because SetDefaultRequirements looks up the row by
// it.
TKlasse::TKlasse(TFSKlasse klasseTyp, QObject *owner)
    : TPerObjAbs(owner)
    , FKlasseTyp(klasseTyp)
{
    const TKatalogZeile &zeile = katalogZeile(klasseTyp);
    FName = zeile.name.toString();
    FVorbesitz = zeile.vorbesitz;
    FEinschlussKlassen = zeile.einschluss;
    FMindestalter = zeile.mindestalter;
    FBemerkung = zeile.bemerkung.toString();
    SetDefaultRequirements();
}

// Replaces the whole requirement block at once, so no field keeps a reduced value. The held and
// applied-for state stays as it is.
void TKlasse::SetDefaultRequirements()
{
    // The exam flags belong to the defaults too: a reduction may have waived the theory
    // exam for the training evaluated before.
    F = katalogZeile(FKlasseTyp).anforderungen;
}

// The list is found through the QObject parent. A rule without a parent, or with a parent of
// another type, gets null, and then every question about other classes is answered with false.
TKlasseList *TKlasse::GetKlasseList() const
{
    return qobject_cast<TKlasseList *>(parent());
}

// Null for a rule outside a list, for fskNone and for a class the list does not hold; the callers
// below turn that into false.
const TKlasse *TKlasse::Andere(TFSKlasse klasse) const
{
    const TKlasseList *list = GetKlasseList();
    return list ? list->FindKlasse(klasse) : nullptr;
}

bool TKlasse::IsVorhanden(TFSKlasse klasse) const
{
    const TKlasse *andere = Andere(klasse);
    return andere && andere->Vorhanden();
}

bool TKlasse::IsBeantragt(TFSKlasse klasse) const
{
    const TKlasse *andere = Andere(klasse);
    return andere && andere->Beantragt();
}

bool TKlasse::Zaehlt(TFSKlasse klasse) const
{
    return IsVorhanden(klasse) || IsBeantragt(klasse);
}

// The comparison is strict: on 10 March 2026 a class held since 9 March 2024 counts, one held
// since 10 March 2024 does not. VorhandenSeit must be set together with Vorhanden, since the 0
// left by ResetKlassen counts as long held.
bool TKlasse::LaengerAlsZweiJahreVorhanden(TFSKlasse klasse) const
{
    const TKlasse *andere = Andere(klasse);
    return andere && andere->Vorhanden() && andere->VorhandenSeit() < IncYear(Today(), -2);
}

// The rest of the held classes: with LaengerAlsZweiJahreVorhanden it splits them without gap or
// overlap, and exactly two years falls here. A class not held is in neither group.
bool TKlasse::HoechstensZweiJahreVorhanden(TFSKlasse klasse) const
{
    return IsVorhanden(klasse) && !LaengerAlsZweiJahreVorhanden(klasse);
}

// Waives the extension minutes and the theory exam. The first-licence minutes and the lead time
// keep their values.
void TKlasse::ErlasseErweiterteTheorie()
{
    F.TheorieErweitertGrund = 0;
    F.TheorieErweitertKlasse = 0;
    F.Theoriepruefung = false;
}

// The order is cross-country, motorway, night. All three are ints, so a swapped pair of arguments
// goes unnoticed by the compiler.
void TKlasse::SetSonderfahrten(int ueberland, int autobahn, int nacht)
{
    F.PraxisUeberlandfahrt = ueberland;
    F.PraxisAutobahnfahrt = autobahn;
    F.PraxisNachtfahrt = nacht;
}

void TKlasse::SetPraxis(int grundausbildung, int ueberland, int autobahn, int nacht)
{
    F.PraxisGrundausbildung = grundausbildung;
    SetSonderfahrten(ueberland, autobahn, nacht);
}

// --- rules with reductions and dependent inclusions ------------------------------------------

void TKlasseA2::ApplyTheorieReductions()
{
    // Only A1 held for more than two years changes the theory; a shorter time lowers just the
    // special drives below.
    if (LaengerAlsZweiJahreVorhanden(fskA1))
        ErlasseErweiterteTheorie();
}

void TKlasseA2::ApplyPraxisReductions()
{
    // The longer period must be tested first, because IsVorhanden is true for it as well. The
    // drives go from the catalogue's 225, 180, 135 to 0 or to 135, 90, 45.
    if (LaengerAlsZweiJahreVorhanden(fskA1))
        SetSonderfahrten(0, 0, 0);
    else if (IsVorhanden(fskA1))
        SetSonderfahrten(135, 90, 45);
}

void TKlasseA::ApplyTheorieReductions()
{
    // A asks for A2, not A1: A1 held for five years without A2 leaves the theory of A in full.
    if (LaengerAlsZweiJahreVorhanden(fskA2))
        ErlasseErweiterteTheorie();
}

void TKlasseA::ApplyPraxisReductions()
{
    // A1 alone, however long held, reaches only the partial reduction in the second branch.
    if (LaengerAlsZweiJahreVorhanden(fskA2))
        SetSonderfahrten(0, 0, 0);
    else if (IsVorhanden(fskA2) || IsVorhanden(fskA1))
        SetSonderfahrten(135, 90, 45);
}

void TKlasseC1::ApplyTheorieReductions()
{
    // Lowers the class-specific part from 540 to 180; the basic part of 540 stays.
    if (IsVorhanden(fskD) || IsVorhanden(fskD1))
        SetTheorieErweitertKlasse(180);
}

void TKlasseC1::ApplyPraxisReductions()
{
    // Counterpart of the C1E rule: C1 drops to 45, 45, 0 while C1E takes 135, 45, 90, so both
    // together need 180, 90, 90.
    if (IsBeantragt(fskC1E))
        SetSonderfahrten(45, 45, 0);
}

// D1E is added only when D1 counts as well. TKlasseD1E holds the mirrored rule, so C1E with D1 and
// D1E with C1 both end up with the two trailer classes.
void TKlasseC1E::AddDependentKlassen(int &Klassen) const
{
    if (Zaehlt(fskD1))
        Klassen |= KlasseBit(fskD1E);
}

void TKlasseC1E::ApplyPraxisReductions()
{
    // Trained together with C1, the night drive moves from C1 to C1E: this one rule
    // raises a value above the catalogue's.
    if (IsBeantragt(fskC1))
        SetSonderfahrten(135, 45, 90);
}

void TKlasseC::ApplyTheorieReductions()
{
    // The larger reduction comes first: with D and C1 both held the 900 minutes fall to 180, not
    // to 360.
    if (IsVorhanden(fskD))
        SetTheorieErweitertKlasse(180);
    else if (IsVorhanden(fskC1) || IsVorhanden(fskD1))
        SetTheorieErweitertKlasse(360);
}

void TKlasseC::ApplyPraxisReductions()
{
    if (IsVorhanden(fskC1))
        SetSonderfahrten(135, 45, 45);
    // Deliberately not an else: applying for CE overrides the values set for a held C1. The night
    // drive is then left to CE, whose own row keeps its 135 minutes.
    if (IsBeantragt(fskCE))
        SetSonderfahrten(135, 45, 0);
}

void TKlasseCE::AddDependentKlassen(int &Klassen) const
{
    // Two independent tests, so D1E and DE can both be added.
    if (Zaehlt(fskD1))
        Klassen |= KlasseBit(fskD1E);
    if (Zaehlt(fskD))
        Klassen |= KlasseBit(fskDE);
}

void TKlasseD1::ApplyTheorieReductions()
{
    if (IsVorhanden(fskC) || IsVorhanden(fskC1))
        SetTheorieErweitertKlasse(360);
}

void TKlasseD1::ApplyPraxisReductions()
{
    // The first match wins, and C is asked before C1 and B: a recent C with a long-held B gives
    // 360, 360, 180, 180. If nothing matches, for instance with only a recent B, the catalogue's
    // 1845, 855, 540, 315 remain.
    if (LaengerAlsZweiJahreVorhanden(fskC))
        SetPraxis(270, 180, 90, 90);
    else if (HoechstensZweiJahreVorhanden(fskC))
        SetPraxis(360, 360, 180, 180);
    else if (LaengerAlsZweiJahreVorhanden(fskC1) || LaengerAlsZweiJahreVorhanden(fskB))
        SetPraxis(720, 360, 180, 180);
}

void TKlasseD1E::AddDependentKlassen(int &Klassen) const
{
    if (Zaehlt(fskC1))
        Klassen |= KlasseBit(fskC1E);
}

void TKlasseD::ApplyTheorieReductions()
{
    // Lowers the 1620 class-specific minutes to 720, or to 1080 if C1 is the only one of the three
    // held.
    if (IsVorhanden(fskC) || IsVorhanden(fskD1))
        SetTheorieErweitertKlasse(720);
    else if (IsVorhanden(fskC1))
        SetTheorieErweitertKlasse(1080);
}

void TKlasseD::ApplyPraxisReductions()
{
    // Same ladder as for D1 with one more step: D1 counts regardless of how long it is held, and
    // before C1 and B. D1 with a long-held B therefore gives 900, 225, 225, 225 instead of 1485,
    // 540, 360, 225.
    if (LaengerAlsZweiJahreVorhanden(fskC))
        SetPraxis(315, 360, 180, 135);
    else if (HoechstensZweiJahreVorhanden(fskC))
        SetPraxis(630, 720, 360, 270);
    else if (IsVorhanden(fskD1))
        SetPraxis(900, 225, 225, 225);
    else if (LaengerAlsZweiJahreVorhanden(fskC1) || LaengerAlsZweiJahreVorhanden(fskB))
        SetPraxis(1485, 540, 360, 225);
}

void TKlasseDE::AddDependentKlassen(int &Klassen) const
{
    if (Zaehlt(fskC1))
        Klassen |= KlasseBit(fskC1E);
}

// --- TKlasseList ----------------------------------------------------------------------------

TKlasse *TKlasseList::FindKlasse(TFSKlasse KlasseTyp) const
{
    // fskNone means no class, so it must not match a plain TKlasse in the list. IncludedKlassenOf
    // relies on this null to end its walk.
    if (KlasseTyp == fskNone)
        return nullptr;
    for (int i = 0; i < Count(); ++i)
        if (TKlasse *klasse = GetKlasse(i); klasse->KlasseTyp() == KlasseTyp)
            return klasse;
    return nullptr;
}

// --- TKlassenManager ------------------------------------------------------------------------

TKlassenManager::TKlassenManager()
    : FKlassen(std::make_unique<TKlasseList>())
{
    FillCatalogue();
}

TKlassenManager::~TKlassenManager() = default;

// A class left out here is unknown to FindKlasse: it has no name in texts, its exams are never
// allowed, and other rules see it as neither held nor applied for.
void TKlassenManager::FillCatalogue()
{
    FKlassen->Add(new TKlasseMofa);
    FKlassen->Add(new TKlasseAM);
    FKlassen->Add(new TKlasseA1);
    FKlassen->Add(new TKlasseA2);
    FKlassen->Add(new TKlasseA);
    FKlassen->Add(new TKlasseB);
    FKlassen->Add(new TKlasseBE);
    FKlassen->Add(new TKlasseC1);
    FKlassen->Add(new TKlasseC1E);
    FKlassen->Add(new TKlasseC);
    FKlassen->Add(new TKlasseCE);
    FKlassen->Add(new TKlasseD1);
    FKlassen->Add(new TKlasseD1E);
    FKlassen->Add(new TKlasseD);
    FKlassen->Add(new TKlasseDE);
    FKlassen->Add(new TKlasseL);
    FKlassen->Add(new TKlasseT);
}

// Walks the rules rather than the bits, so bits without a rule vanish from the text. Example:
// 262146 has bits 18 and 1 and gives "Mofa, AM".
void TKlassenManager::KlassenAsText(int Klassen, QString &Text) const
{
    QStringList names;
    for (int i = 0; i < FKlassen->Count(); ++i) {
        const TKlasse *klasse = FKlassen->GetKlasse(i);
        if (KlasseInKlassen(klasse->KlasseTyp(), Klassen))
            names << klasse->Name();
    }
    Text = names.join(QStringLiteral(", "));
}

QString TKlassenManager::GetKlassenText(int Klassen) const
{
    QString text;
    KlassenAsText(Klassen, text);
    return text;
}

void TKlassenManager::GetKlasseName(TFSKlasse Klasse, QString &Name) const
{
    const TKlasse *klasse = FKlassen->FindKlasse(Klasse);
    Name = klasse ? klasse->Name() : QString();
}

QString TKlassenManager::GetKlasseName(TFSKlasse Klasse) const
{
    QString name;
    GetKlasseName(Klasse, name);
    return name;
}

// Only age and lead time are checked; whether the class has a practical exam at all is told by
// Praxispruefung. The null test has to stay first, as the rule is dereferenced after it.
bool TKlassenManager::IsPraxisPruefungAllowed(
    TFSKlasse Klasse, TDateTime Pruefungsdatum, TDateTime Geburtsdatum) const
{
    const TKlasse *klasse = FKlassen->FindKlasse(Klasse);
    return klasse && pruefungErlaubt(*klasse, klasse->PraxisPruefungsvorlauf(), Pruefungsdatum, Geburtsdatum);
}

bool TKlassenManager::IsTheoriePruefungAllowed(
    TFSKlasse Klasse, TDateTime Pruefungsdatum, TDateTime Geburtsdatum) const
{
    const TKlasse *klasse = FKlassen->FindKlasse(Klasse);
    return klasse
        && pruefungErlaubt(*klasse, klasse->TheoriePruefungsvorlauf(), Pruefungsdatum, Geburtsdatum);
}

// Collects the flags from the rules, so a bit passed to SetBeantragteKlassen for a class without a
// rule does not come back.
int TKlassenManager::GetBeantragteKlassen() const
{
    int klassen = 0;
    for (int i = 0; i < FKlassen->Count(); ++i)
        if (const TKlasse *klasse = FKlassen->GetKlasse(i); klasse->Beantragt())
            klassen |= KlasseBit(klasse->KlasseTyp());
    return klassen;
}

void TKlassenManager::SetBeantragteKlassen(int Klassen)
{
    for (int i = 0; i < FKlassen->Count(); ++i) {
        TKlasse *klasse = FKlassen->GetKlasse(i);
        // Sets the flag to true or false for every rule, so the new set replaces the old one
        // instead of adding to it.
        klasse->SetBeantragt(KlasseInKlassen(klasse->KlasseTyp(), Klassen));
    }
}

// Must run before the held classes are entered, as it would clear them. The included set keeps its
// old value until CalcIncludedKlassen runs; Aktiv and Bemerkung are not reset.
void TKlassenManager::ResetKlassen()
{
    for (int i = 0; i < FKlassen->Count(); ++i) {
        TKlasse *klasse = FKlassen->GetKlasse(i);
        klasse->SetDefaultRequirements();
        klasse->SetBeantragt(false);
        klasse->SetVorhanden(false);
        klasse->SetVorhandenSeit(0);
    }
}

// Example for CE with no D class involved: CE gives BE, C1E, T and its prerequisite C; C gives C1
// and B; B gives AM and L and has no prerequisite, which ends the walk. CE itself is not in the
// result.
int TKlassenManager::IncludedKlassenOf(TFSKlasse klasse) const
{
    // Follows the prerequisites only; the inclusions of included classes are not expanded.
    // The chains are short and acyclic; the bound only guards against a malformed catalogue.
    int klassen = 0;
    for (int schritt = 0; schritt <= MaxKlasseOrdinal; ++schritt) {
        const TKlasse *regel = FKlassen->FindKlasse(klasse);
        if (!regel)
            break;
        klassen |= regel->EinschlussKlassen();
        if (regel->Vorbesitz() != fskNone)
            klassen |= KlasseBit(regel->Vorbesitz());
        // In the present catalogue only the starting class can add something here, since the rules
        // that override AddDependentKlassen are no other rule's prerequisite.
        int abhaengige = 0;
        regel->AddDependentKlassen(abhaengige);
        klassen |= abhaengige;
        klasse = regel->Vorbesitz();
    }
    return klassen;
}

void TKlassenManager::CalcIncludedKlassen()
{
    // All flags must be set before this point, because AddDependentKlassen reads those of other
    // rules. A held or applied-for class appears in the result only if another such class includes
    // it.
    FEingeschlosseneKlassen = 0;
    for (int i = 0; i < FKlassen->Count(); ++i)
        if (const TKlasse *klasse = FKlassen->GetKlasse(i); klasse->Vorhanden() || klasse->Beantragt())
            FEingeschlosseneKlassen |= IncludedKlassenOf(klasse->KlasseTyp());
}

int TKlassenManager::KlassenMitEinschluss(int beantragt)
{
    ResetKlassen();
    SetBeantragteKlassen(beantragt);
    CalcIncludedKlassen();
    // The applied-for set is added because the included set need not hold it. Example: BE is 64,
    // its walk yields B, AM and L (32 + 2 + 32768), and the result is 32866.
    return beantragt | FEingeschlosseneKlassen;
}

// Needs the held and applied-for flags of all rules in place. Values are set, not subtracted, so a
// second call with the same flags changes nothing; after a change of flags the defaults must be
// restored first.
void TKlassenManager::ApplyReductions(TKlasse *Klasse)
{
    if (!Klasse)
        return;
    Klasse->ApplyTheorieReductions();
    Klasse->ApplyPraxisReductions();
}

TKlassenManager &KlassenManager()
{
    // The language guarantees a single construction even if first calls coincide; that covers the
    // construction only, not the state of the rules.
    static TKlassenManager manager;
    return manager;
}

// Also registers the plain TKlasse and TKlasseS, which FillCatalogue does not put in the list.
void RegisterKlassenClasses()
{
    RegisterPerObjClass(&TKlasse::staticMetaObject);
    RegisterPerObjClass(&TKlasseMofa::staticMetaObject);
    RegisterPerObjClass(&TKlasseAM::staticMetaObject);
    RegisterPerObjClass(&TKlasseA1::staticMetaObject);
    RegisterPerObjClass(&TKlasseA2::staticMetaObject);
    RegisterPerObjClass(&TKlasseA::staticMetaObject);
    RegisterPerObjClass(&TKlasseB::staticMetaObject);
    RegisterPerObjClass(&TKlasseBE::staticMetaObject);
    RegisterPerObjClass(&TKlasseC1::staticMetaObject);
    RegisterPerObjClass(&TKlasseC1E::staticMetaObject);
    RegisterPerObjClass(&TKlasseC::staticMetaObject);
    RegisterPerObjClass(&TKlasseCE::staticMetaObject);
    RegisterPerObjClass(&TKlasseD1::staticMetaObject);
    RegisterPerObjClass(&TKlasseD1E::staticMetaObject);
    RegisterPerObjClass(&TKlasseD::staticMetaObject);
    RegisterPerObjClass(&TKlasseDE::staticMetaObject);
    RegisterPerObjClass(&TKlasseL::staticMetaObject);
    RegisterPerObjClass(&TKlasseT::staticMetaObject);
    RegisterPerObjClass(&TKlasseS::staticMetaObject);
}
