/*
 * Works out done and required minutes per applied-for class and turns the gap into a verdict.
 * Calculate makes the entries, marks the held classes in the class catalogue, adds up the lessons
 * and reads the requirements from the catalogue's rules. It adds to what the object holds, so a
 * used object needs Clear first. FehlendTheorie, FehlendPraxis and Verdict just read the entries.
 */
#include "Models/u_FahrschuelerStatus.h"

#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Models/u_KlasseVorhandenBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_TheoriethemaBOM.h"

using namespace Qt::StringLiterals;

namespace {

// The order of the entries: Mofa first, then by ordinal.
const TFSKlasse Reihenfolge[] = { fskMofa, fskAM, fskA1, fskA2, fskA, fskB, fskBE, fskC1, fskC1E, fskC, fskCE,
    fskD1, fskD1E, fskD, fskDE, fskL, fskT, fskS };

// The class set of the lesson's topic; -1 when the topic is not cached.
int themaKlassen(const TdmDataBase *dm, const TTheorieunterricht *lesson)
{
    // The callers tell three results apart: 0 is basic theory, a set above 0 is class theory, and
    // -1 counts as neither.
    const TTheoriethema *thema
        = dm ? FoundOrNil([&] { return dm->FindTheoriethema(lesson->TheoriethemaOID()); }) : nullptr;
    return thema ? thema->Klassen() : -1;
}

} // namespace

TKlasseStatus &TFahrschuelerStatus::Add(TFSKlasse klasse)
{
    // Each entry has its own heap object, so the returned reference stays valid when the vector
    // grows.
    FItems.push_back(std::make_unique<TKlasseStatus>(this, klasse));
    return *FItems.back();
}

void TFahrschuelerStatus::Clear()
{
    GrundstoffIst = 0;
    GrundstoffSoll = 0;
    FItems.clear();
}

void TFahrschuelerStatus::Calculate(const TAusbildung *ausbildung)
{
    TFahrschueler *fahrschueler = ausbildung ? ausbildung->GetFahrschueler() : nullptr;
    if (!fahrschueler)
        return;
    TKlassenManager &katalog = KlassenManager();
    // The marks set on the rules further down outlive this call, so the catalogue is reset before
    // they are made again.
    katalog.ResetKlassen();
    const int beantragt = ausbildung->KlassenBeantragt();
    // The fixed order also decides which entry has index 0: for BE and B it is B.
    for (TFSKlasse klasse : Reihenfolge)
        if (KlasseInKlassen(klasse, beantragt))
            Add(klasse);

    fahrschueler->LoadKlassenVorhanden();
    const TKlasseVorhandenList &vorhanden = fahrschueler->GetKlassenVorhandenList();
    // what the held licences cover: the held classes and the classes they include
    int abgedeckt = 0;
    for (int i = 0; i < vorhanden.Count(); ++i) {
        const TKlasseVorhanden *v = vorhanden.Items(i);
        if (TKlasse *rule = katalog.Klassen()->FindKlasse(TFSKlasse(v->Klasse()))) {
            rule->SetVorhanden(true);
            rule->SetVorhandenSeit(v->ErteiltAm());
            // With B held and a rule that includes AM and L, all three bits are set.
            abgedeckt |= KlasseBit(rule->KlasseTyp()) | rule->EinschlussKlassen();
        }
    }
    const bool ersterwerb = abgedeckt == 0;
    katalog.SetBeantragteKlassen(beantragt);
    katalog.CalcIncludedKlassen();

    const TdmDataBase *dm = TdmDataBase::Instance();
    const TTheorieunterrichtList &theorie = ausbildung->Theorieunterricht();
    for (int i = 0; i < theorie.Count(); ++i)
        if (themaKlassen(dm, theorie.Items(i)) == 0)
            GrundstoffIst += theorie.Items(i)->Dauer();

    const TPraxisfahrstundeList &praxis = ausbildung->Praxisfahrstunden();
    for (int i = 0; i < Count(); ++i) {
        TKlasseStatus &s = Items(i);
        for (int t = 0; t < theorie.Count(); ++t) {
            // A lesson of 90 minutes whose topic names B and BE adds 90 to both entries; a drive
            // below counts for its own class.
            const int klassen = themaKlassen(dm, theorie.Items(t));
            if (klassen > 0 && KlasseInKlassen(s.Klasse, klassen))
                s.KlassenstoffIst += theorie.Items(t)->Dauer();
        }
        for (int p = 0; p < praxis.Count(); ++p) {
            const TPraxisfahrstunde *stunde = praxis.Items(p);
            if (stunde->Klasse() != s.Klasse || stunde->Fahrtart().isEmpty())
                continue;
            switch (stunde->Fahrtart().at(0).unicode()) {
            case u'F':
                s.UebungIst += stunde->Dauer();
                break;
            case u'A':
                s.AutobahnIst += stunde->Dauer();
                break;
            case u'U':
                s.UeberlandIst += stunde->Dauer();
                break;
            case u'N':
                s.NachtIst += stunde->Dauer();
                break;
            default:
                break; // "W" and "P" count nowhere
            }
        }
        // The done minutes are in by now; a skipped class keeps them and its required values of 0,
        // so nothing is missing for it.
        TKlasse *rule = katalog.Klassen()->FindKlasse(s.Klasse);
        // A class the learner's licences cover already requires nothing.
        if (!rule || (abgedeckt & KlasseBit(s.Klasse)))
            continue;
        katalog.ApplyReductions(rule);
        // Basic theory is required once, not per class: 600 and 300 minutes give 600.
        GrundstoffSoll
            = qMax(GrundstoffSoll, ersterwerb ? rule->TheorieErsterGrund() : rule->TheorieErweitertGrund());
        // first-licence class theory only for the first class of a learner without a licence
        s.KlassenstoffSoll = i == 0 && ersterwerb && rule->Vorbesitz() == fskNone
            ? rule->TheorieErsterKlasse()
            : rule->TheorieErweitertKlasse();
        s.UebungSoll = rule->PraxisGrundausbildung();
        s.AutobahnSoll = rule->PraxisAutobahnfahrt();
        s.UeberlandSoll = rule->PraxisUeberlandfahrt();
        s.NachtSoll = rule->PraxisNachtfahrt();
    }
}

int TFahrschuelerStatus::FehlendTheorie() const
{
    int fehlt = 0;
    // Extra time in one class does not offset another: 120 of 90 and 0 of 90 leave 90, not 60.
    for (const auto &s : FItems)
        fehlt += s->KlassenstoffSoll - qMin(s->KlassenstoffIst, s->KlassenstoffSoll);
    return fehlt;
}

int TFahrschuelerStatus::FehlendPraxis() const
{
    int fehlt = 0;
    // The cap applies to each kind of drive too: night drives of 45 out of 135 miss 90, however
    // long the motorway drives were.
    for (const auto &s : FItems)
        for (const auto &[ist, soll] :
            { std::pair { s->UebungIst, s->UebungSoll }, std::pair { s->AutobahnIst, s->AutobahnSoll },
                std::pair { s->UeberlandIst, s->UeberlandSoll }, std::pair { s->NachtIst, s->NachtSoll } })
            fehlt += soll - qMin(ist, soll);
    return fehlt;
}

QString TFahrschuelerStatus::Verdict() const
{
    // Without entries both sums are 0 and the second text comes.
    const int theorie = FehlendTheorie();
    const int praxis = FehlendPraxis();
    if (theorie > 0 || praxis > 0)
        return u"Pflichtstunden Klasse(n) fehlen  -->  Theorie: %1  -  Praxis: %2"_s.arg(
            FormatTheorieStunden(theorie), FormatPraxisStunden(praxis));
    return u"Alle Pflichtstunden Klasse(n) erfüllt!"_s;
}
