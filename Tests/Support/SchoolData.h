#pragma once
// The few rows a school sets up before its first working day, saved through their business
// objects: enough that every drop-down of the dialogs has an entry to pick.
#include "Core/u_Options.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_FahrzeugBOM.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_Preis_PreislisteBOM.h"

#include <QString>

struct TSchoolData
{
    QString Fahrschule, Ausbildungsart, Preisliste, Fahrlehrer, Fahrzeug;
};

/// The school's own branch "Mitte" (also in the settings), the training type "Normal", the
/// active price list "Preise", the instructor "Müller, Jo" and the car "Golf", both class B.
inline TSchoolData SaveSchoolData()
{
    const auto save = [](auto &obj) {
        obj.Save();
        return obj.OIDAsString();
    };
    TSchoolData d;
    TFahrschule fahrschule;
    fahrschule.SetName(QStringLiteral("Mitte"));
    d.Fahrschule = save(fahrschule);
    GetOptions().SetFahrschuleOID(d.Fahrschule);
    GetOptions().SetFahrschuleName(QStringLiteral("Mitte"));
    TAusbildungsart art;
    art.SetName(QStringLiteral("Normal"));
    art.SetIsVisibleInFahrausbildung(true);
    d.Ausbildungsart = save(art);
    TPreisliste preise;
    preise.SetName(QStringLiteral("Preise"));
    preise.SetAktiv(true);
    preise.SetDirty(true);
    d.Preisliste = save(preise);
    TFahrlehrer lehrer;
    lehrer.SetVorname(QStringLiteral("Jo"));
    lehrer.SetNachname(QStringLiteral("Müller"));
    lehrer.SetAktiv(true);
    lehrer.SetKlassen(1 << fskB);
    d.Fahrlehrer = save(lehrer);
    TFahrzeug golf;
    golf.SetBezeichnung(QStringLiteral("Golf"));
    golf.SetAktiv(true);
    golf.SetKlassen(1 << fskB);
    d.Fahrzeug = save(golf);
    return d;
}
