/*
 * Holds and stores what the setup pages collect: the school's identity, the administrator, the
 * master password, the choice of theory topics and the sample training types. Input reaches each
 * object through its properties; Validate then gathers the problems by way of the virtual
 * CollectProblems, and SaveData writes to the database. Validate never saves and SaveData never
 * validates, so the caller has to run them in that order.
 */
#include "Gui/Ersteinrichtung/u_ErsteinrichtungWSD.h"

#include "Core/RahmenplanOptionen.h"
#include "Core/u_Options.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Stammdaten/u_StammdatenList.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_BVBenutzerBOM.h"
#include "Models/u_BVBenutzerrechtBOM.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_TheoriethemaBOM.h"
#include "Platform/Rest/DBEProtocol.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/u_MessageWindow.h"

using namespace Qt::StringLiterals;

// Works for each page through the virtual CollectProblems and shows all problems at once, so the
// user can correct them in one go.
bool TWSDErsteinrichtung::Validate()
{
    const QStringList problems = CollectProblems();
    if (problems.isEmpty())
        return true;
    TMessageWindow msg;
    msg.AddLine(u"Auf der Seite sind Fehler aufgetreten:"_s);
    for (const QString &problem : problems)
        msg.AddBullet(problem);
    msg.ShowError();
    return false;
}

// --- the school -------------------------------------------------------------------------------

TWSDFahrschule::TWSDFahrschule(QObject *parent)
    : TWSDErsteinrichtung(parent)
{
    try {
        F = ReadFahrschulIdentitaet();
    } catch (const Exception &) {
        // nothing stored to start from: the fields stay empty
    }
}

QStringList TWSDFahrschule::CollectProblems() const
{
    return F.Probleme();
}

void TWSDFahrschule::SaveData()
{
    SaveFahrschulIdentitaet(F);
    // Has to follow the store, so that the options are loaded from the new identity and not from
    // the old one.
    LoadInstallationIntoOptions();
    // Without a data module there is no cached branch list to renew; the identity is stored all
    // the same.
    if (TdmDataBase *dm = TdmDataBase::Instance()) {
        auto *branches = dm->Cached<TFahrschuleList>();
        branches->Clear(); // read again with the new name and address
        branches->Read();
        RefreshLookup(lkpFahrschule);
    }
}

// --- administrator ---------------------------------------------------------------------------

TWSDAdminBenutzer::TWSDAdminBenutzer(QObject *parent)
    : TWSDErsteinrichtung(parent)
    , FNachname(u"Administrator"_s)
    , FAnmeldename(u"Administrator"_s)
{
    // Only the profile's name and OID are taken from here; SaveData links the user to the profile
    // by that OID and doesn't save the profile itself.
    const auto profil = TBenutzerrecht::CreateAdministrator();
    FBenutzerrechtName = profil->Name();
    FBenutzerrechtOID = profil->OIDAsString();
}

QStringList TWSDAdminBenutzer::CollectProblems() const
{
    // The two tests are independent: "abc" with the repetition "abd" yields both messages, "abcd"
    // entered twice yields none.
    QStringList problems;
    if (FPasswort1.size() < 4)
        problems << u"Das Passwort muss mindestens 4 Zeichen lang sein."_s;
    if (FPasswort1 != FPasswort2)
        problems << u"Das Passwort und die Wiederholung unterscheiden sich."_s;
    return problems;
}

void TWSDAdminBenutzer::SaveData()
{
    TBenutzer benutzer;
    // The OID is fixed and the state asks for a new record, so this is meant to run once per
    // installation.
    benutzer.SetOIDAsString(QString::fromUtf16(AdminBenutzerOID));
    benutzer.SetObjectState(posCreate);
    benutzer.SetAktiv(true);
    benutzer.SetNachname(FNachname);
    benutzer.SetAnmeldename(FAnmeldename);
    benutzer.SetBenutzerrechtOID(FBenutzerrechtOID);
    QString hash;
    TBenutzer::CalcPasswortHash(FPasswort1, hash);
    benutzer.SetPasswortHash(hash);
    // Keep this after the last setter and before Save, so that it sees the final field values.
    benutzer.UpdatePruefsumme();
    benutzer.Save();
}

// --- master password -----------------------------------------------------------------------------

TWSDMasterPasswort::TWSDMasterPasswort(QObject *parent)
    : TWSDErsteinrichtung(parent)
    , FVorhanden(!GetOptions().MasterPasswort().isEmpty())
{
    // a branch never stores one of its own
    SetSaveSettings(!FVorhanden && !GetOptions().Filiale());
}

// Clears the typed passwords also when the page is left without saving.
TWSDMasterPasswort::~TWSDMasterPasswort()
{
    SecureClear(FPasswort1);
    SecureClear(FPasswort2);
}

QStringList TWSDMasterPasswort::CollectProblems() const
{
    return MasterPasswortProbleme(FPasswort1, FPasswort2);
}

void TWSDMasterPasswort::SaveData()
{
    SaveMasterPasswort(FPasswort1);
    // Not reached when saving raises: the entries then stay for another try, and the destructor
    // clears them at the latest.
    SecureClear(FPasswort1);
    SecureClear(FPasswort2);
}

// --- theory topics ------------------------------------------------------------------------------

const TWSDTheoriethemen::TKlassenGruppe TWSDTheoriethemen::KlassenGruppen[7] = {
    { "KlasseAx12M", u"A, A1, A2, AM, Mofa", 262174 }, // AM, A1, A2, A, Mofa
    { "KlasseB", u"B", 32 },
    { "KlasseCx1", u"C, C1", 640 }, // C1, C
    { "KlasseCE", u"CE", 1024 },
    { "KlasseDx1", u"D, D1", 10240 }, // D1, D
    { "KlasseL", u"L", 32768 },
    { "KlasseT", u"T", 65536 },
};

int TWSDTheoriethemen::Klassen() const
{
    int klassen = 0;
    // The box is looked up by its property name at run time. A name in the table that matches no
    // Q_PROPERTY reads as false, so its classes would drop out without an error. With only KlasseB
    // and KlasseCE ticked the result is 32 | 1024 = 1056.
    for (const TKlassenGruppe &gruppe : KlassenGruppen)
        if (property(gruppe.Property).toBool())
            klassen |= gruppe.Klassen;
    return klassen;
}

void TWSDTheoriethemen::SaveData()
{
    TTheoriethema optionen;
    // Set before Read, because the OID selects the row to be read.
    optionen.SetOIDAsString(QString::fromUtf16(TTheoriethema::OptionenOID));
    optionen.Read(); // stays empty without the row: saving then inserts it
    TRahmenplanOptionen werte;
    werte.Grundstoff = FGrundstoff;
    werte.Klassen = Klassen();
    optionen.SetThema(RahmenplanOptionsToJson(werte));
    optionen.SetDirty(true);
    optionen.Save();
}

// --- training types -----------------------------------------------------------------------------

const TWSDAusbildungsarten::TVorlage TWSDAusbildungsarten::Vorlagen[2] = {
    { u"Normal", 18, 1, 3, u"DEF0000002030100", u"DEF0000001030100", u"DEF000000B000301" },
    { u"B17", 17, 1, 3, u"DEF0000002030100", u"DEF0000001030100", u"DEF000000B000302" },
};

TWSDAusbildungsarten::TWSDAusbildungsarten(QObject *parent)
    : TWSDErsteinrichtung(parent)
{
    // The index ties Vorlagen, FName and FSave together; a further type needs all three arrays and
    // the loops over them extended.
    for (int i = 0; i < 2; ++i)
        FName[i] = QString::fromUtf16(Vorlagen[i].Name);
}

QStringList TWSDAusbildungsarten::CollectProblems() const
{
    QStringList problems;
    // The message quotes the template's name, since the typed one may be empty. A name of two
    // characters is refused, one of three passes.
    for (int i = 0; i < 2; ++i)
        if (FName[i].size() < 3)
            problems << u"Der Name für die Ausbildungsart \"%1\" muss mindestens 3 Zeichen lang sein."_s.arg(
                QString::fromUtf16(Vorlagen[i].Name));
    return problems;
}

void TWSDAusbildungsarten::SaveData()
{
    TAusbildungsartList arten;
    for (int i = 0; i < 2; ++i) {
        // An unticked type never enters the list; with both unticked the list stays empty and
        // nothing is saved.
        if (!FSave[i])
            continue;
        const TVorlage &v = Vorlagen[i];
        auto *art = new TAusbildungsart;
        art->SetOIDAsString(QString::fromUtf16(v.OID));
        art->SetObjectState(posCreate);
        art->SetAktiv(true);
        art->SetName(FName[i]);
        art->SetMindestalter(v.Mindestalter);
        art->SetVorgabenAktiv(true);
        art->SetPraxisvorlauf(v.Praxisvorlauf);
        art->SetTheorievorlauf(v.Theorievorlauf);
        art->SetAusbildungsvertragOID(QString::fromUtf16(v.AusbildungsvertragOID));
        art->SetZusatzvertrag1OID(QString::fromUtf16(v.Zusatzvertrag1OID));
        arten.Add(art);
    }
    if (arten.Count() > 0)
        arten.Save(); // both types in one transaction
}
