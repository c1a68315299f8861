#pragma once
// A database of learners and trainings saved through their business objects, with the
// program's database module and fresh settings; nothing is put into the cached lists,
// which the screens read themselves (but for the branches).
#include "../../Models/Ausbildung/AusbildungTestSupport.h"
#include "DataModules/dm_DataBase.h"
#include "GuiTestSupport.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_MainBOM.h"
#include "ShellTestSupport.h"
#include "UserActions.h"

#include <memory>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

class UebersichtFixture : public AusbildungFixture
{
protected:
    /// A saved learner; former ones are inactive.
    QString Schueler(
        const QString &vorname, const QString &nachname, bool aktiv = true, const QString &plz = {})
    {
        TFahrschueler f;
        f.SetVorname(vorname);
        f.SetNachname(nachname);
        f.SetAktiv(aktiv);
        f.SetPLZ(plz);
        f.SetGeburtsdatum(EncodeDate(2008, 2, 29));
        f.Save();
        return f.OIDAsString();
    }
    QString Art(const QString &name)
    {
        TAusbildungsart art;
        art.SetName(name);
        art.Save();
        return art.OIDAsString();
    }
    /// A saved branch, also in the cached branch list (which the shell fills at start).
    QString Fahrschule(const QString &name)
    {
        auto *f = new TFahrschule;
        f->SetName(name);
        f->Save();
        auto *list = Module().Cached<TFahrschuleList>();
        list->Add(f);
        list->SetObjectState(posClean);
        return f->OIDAsString();
    }
    QString Ausbildung(const QString &schuelerOID, const QString &artOID, bool aktiv = true, int klassen = 0,
        const QString &fahrschuleOID = {})
    {
        TAusbildung a;
        a.SetFahrschuelerOID(schuelerOID);
        a.SetAusbildungsartOID(artOID);
        a.SetFahrschuleOID(fahrschuleOID);
        a.SetKlassenBeantragt(klassen);
        a.SetAktiv(aktiv);
        a.Save();
        return a.OIDAsString();
    }

    TTestSettings Settings;
};
