#pragma once
// A database of learners and trainings saved through their business objects, with the
// program's database module and fresh settings; nothing is put into the cached lists,
// which the screens read themselves (but for the branches).
#include "../../Models/Ausbildung/AusbildungTestSupport.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Uebersicht/frm_Uebersicht.h"
#include "Gui/frm_Main.h"
#include "GuiTestSupport.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_FahrzeugBOM.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_MainBOM.h"
#include "Models/u_Preis_PreislisteBOM.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/ObjectListView.h"
#include "ShellTestSupport.h"
#include "TextPrinter.h"
#include "UserActions.h"

#include <QComboBox>
#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <ostream>

/// Whole euros.
inline Currency Euro(int value)
{
    return Currency::FromRaw(qint64(value) * 10000);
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

    /// Saves a new price list and puts it into the cached list, as the module's start does.
    QString Preisliste(TPreisliste *liste)
    {
        liste->SetDirty(true);
        liste->Save();
        auto *cache = Module().Cached<TPreislisteList>();
        cache->Add(liste);
        cache->SetObjectState(posClean);
        return liste->OIDAsString();
    }
    /// An active class-B first-licence training of a new learner, priced by the list.
    QString BAusbildung(const QString &vorname, const QString &nachname, const QString &preislisteOID)
    {
        TAusbildung a;
        a.SetFahrschuelerOID(Schueler(vorname, nachname));
        a.SetAusbildungsartOID(Art(QStringLiteral("Ersterwerb")));
        a.SetPreislisteOID(preislisteOID);
        a.SetKlassenBeantragt(KlasseBit(fskB));
        a.SetAktiv(true);
        a.Save();
        return a.OIDAsString();
    }
    /// An active class-B vehicle "Golf" with the number plate given.
    QString BFahrzeug(const QString &kennzeichen = {})
    {
        TFahrzeug fahrzeug;
        fahrzeug.SetBezeichnung(QStringLiteral("Golf"));
        fahrzeug.SetKennzeichen(kennzeichen);
        fahrzeug.SetAktiv(true);
        fahrzeug.SetKlassen(KlasseBit(fskB));
        fahrzeug.Save();
        return fahrzeug.OIDAsString();
    }
    /// An active class-B instructor, Eva Lenz.
    QString BFahrlehrer()
    {
        TFahrlehrer lehrer;
        lehrer.SetVorname(QStringLiteral("Eva"));
        lehrer.SetNachname(QStringLiteral("Lenz"));
        lehrer.SetAktiv(true);
        lehrer.SetKlassen(KlasseBit(fskB));
        lehrer.Save();
        return lehrer.OIDAsString();
    }
    /// The cached training with its lessons and cost items read; nullptr when there is none.
    TAusbildung *GelesenAusbildung(const QString &oid)
    {
        TAusbildung *a = Module().FindAusbildung(oid);
        if (!a) {
            EnsureRead(Module().Cached<TAusbildungList>());
            a = Module().FindAusbildung(oid);
        }
        if (a) {
            EnsureRead(&a->Praxisfahrstunden());
            EnsureRead(&a->Kostenposten());
        }
        return a;
    }
    /// A 90-minute class-B lesson on 15 March 2024 at 14:00, saved with its cost item.
    static QString BFahrstundeMitPosten(TAusbildung &a, const QString &fahrlehrer, const QString &fahrzeug,
        TDateTime datum = EncodeDate(2024, 3, 15))
    {
        auto *f = new TPraxisfahrstunde;
        f->SetAusbildungOID(a.OIDAsString());
        f->SetFahrlehrerOID(fahrlehrer);
        f->SetFahrzeugOID(fahrzeug);
        f->SetFahrtart(QStringLiteral("F"));
        f->SetKlasse(fskB);
        f->SetDauer(90);
        f->SetDatum(datum);
        f->SetStart(EncodeTime(14, 0, 0, 0));
        a.Praxisfahrstunden().Add(f);
        a.SaveNewFahrstundeWithPosten(f);
        return f->OIDAsString();
    }

    /// As the user: chooses the side-bar entry, makes the training current with Enter and
    /// clicks the page's button; the page, nullptr when it is not there.
    template <class T> T *OpenPage(const QString &ausbildungOID, const QString &caption)
    {
        LoginAs(nullptr);
        MainWindow = std::make_unique<TfrmMain>();
        Q_EMIT MainWindow->SideBar->itemClicked(MainWindow->SideBar->item(1));
        auto *m = qobject_cast<TfrmUebersicht *>(MainWindow->CurrentModule());
        if (!m)
            return nullptr;
        m->vlvAusbildung->SelectByOID(ausbildungOID, false);
        QTest::keyClick(m->vlvAusbildung->Tree(), Qt::Key_Return);
        for (QToolButton *button : m->PageButtons())
            if (button->text() == caption)
                button->click();
        return m->findChild<T *>();
    }
    /// Clicks the page button of the open overview with caption, as the user does.
    void ShowPage(const QString &caption)
    {
        auto *m = MainWindow ? qobject_cast<TfrmUebersicht *>(MainWindow->CurrentModule()) : nullptr;
        ASSERT_TRUE(m);
        for (QToolButton *button : m->PageButtons())
            if (button->text() == caption)
                button->click();
    }
    /// Chooses the first entry of a lookup box that contains text, as a click would.
    static void Pick(TcxLookupComboBox *box, const QString &text)
    {
        const int index = box->Combo()->findText(text, Qt::MatchContains);
        ASSERT_GE(index, 0) << text.toStdString();
        PickByMouse(box->Combo(), index);
    }

    TTestSettings Settings;
    std::unique_ptr<TfrmMain> MainWindow;
};
