#pragma once
// A test database with the report modules and the database module, the shell logged in as
// the administrator, and the lists and dialogs opened as a user opens them.
#include "GuiTestSupport.h"
#include "ReportTestSupport.h"
#include "ReportsTestSupport.h"
#include "ShellTestSupport.h"
#include "UserActions.h"

#include "Core/u_Options.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/frm_Main.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_FahrschuleBOM.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/ObjectListView.h"

#include <QDialog>
#include <QTest>

class StammdatenFixture : public ReportModuleFixture
{
protected:
    void SetUp() override
    {
        ReportModuleFixture::SetUp();
        BenutzerManager().Logout();
        FDataBase = std::make_unique<TdmDataBase>();
        BenutzerManager().LoginMasterAdmin();
        BenutzerManager().SetLoggedIn(true);
    }
    void TearDown() override
    {
        BenutzerManager().Logout();
        FDataBase.reset();
        ReportModuleFixture::TearDown();
    }

    template <class T> QString store(const std::function<void(T &)> &fill)
    {
        T obj;
        fill(obj);
        obj.Save();
        return obj.OIDAsString();
    }

    /// Opens the list of the main menu's item and runs drive on it while it is shown.
    template <class L> void openList(const QString &menuItem, const std::function<void(L &)> &drive)
    {
        TfrmMain main;
        main.UpdateActions();
        int shown = 0;
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            auto *list = qobject_cast<L *>(&dialog);
            ASSERT_TRUE(list) << dialog.metaObject()->className();
            ++shown;
            list->ActionList->UpdateActions();
            drive(*list);
        });
        main.ClickMenuItem(menuItem);
        EXPECT_EQ(shown, 1);
    }

    /// Runs act, which opens dialogs of class D; drive acts in each. The number shown.
    template <class D> int withDialog(const std::function<void()> &act, const std::function<void(D &)> &drive)
    {
        int shown = 0;
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            auto *d = qobject_cast<D *>(&dialog);
            ASSERT_TRUE(d) << dialog.metaObject()->className();
            ++shown;
            drive(*d);
        });
        act();
        return shown;
    }

    /// The installation's branch "Mitte" and the training type "Normal" the overview shows.
    void storeFahrschuleUndArt()
    {
        Fahrschule = store<TFahrschule>([](TFahrschule &f) { f.SetName(QStringLiteral("Mitte")); });
        GetOptions().SetFahrschuleOID(Fahrschule);
        GetOptions().SetFahrschuleName(QStringLiteral("Mitte"));
        Art = store<TAusbildungsart>([](TAusbildungsart &a) {
            a.SetName(QStringLiteral("Normal"));
            a.SetIsVisibleInFahrausbildung(true);
        });
    }

    QString column(const QString &table, const QString &column, const QString &oid)
    {
        return Scalar(QStringLiteral("select %1 from %2 where OID = :P1").arg(column, table), oid);
    }

    /// The names shown in the list's first column, in row order.
    static QStringList shownNames(const TtiVTListView *list)
    {
        QStringList names;
        for (int row = 0; row < list->RowCount(); ++row)
            names << list->Model()->CellText(list->ObjectAt(row), 0);
        return names;
    }

    std::unique_ptr<TdmDataBase> FDataBase;
    QString Fahrschule, Art;
};
