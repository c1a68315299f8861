#pragma once
// A school with a branch, instructors, a vehicle and trainings in a test database, the
// shell logged in as the administrator, and the acts of a user on a plan's grid.
#include "GuiTestSupport.h"
#include "ShellTestSupport.h"
#include "UserActions.h"

#include "DataModules/dm_DataBase.h"
#include "Gui/Planung/frm_CustomPlanung.h"
#include "Gui/frm_Main.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_FahrzeugBOM.h"
#include "Models/u_MainBOM.h"
#include "Platform/Planner/Planner.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/ObjectListView.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>

struct TPlanUser;

/// A school stored through the program's saves: a branch (the shown one), two active
/// instructors and an inactive one, a vehicle of class B and two trainings of class B.
struct TPlanSchule
{
    static constexpr int KlasseB = 5;

    /// On the connected database: the database module, a Monday morning in winter, the school,
    /// and the administrator logged in.
    void OpenSchule()
    {
        FModule = std::make_unique<TdmDataBase>();
        SetClock([] { return EncodeDateTime(2026, 12, 14, 7, 30); });
        StoreSchule();
        BenutzerManager().LoginMasterAdmin();
        BenutzerManager().SetLoggedIn(true);
    }
    void CloseSchule()
    {
        FModule.reset();
        SetClock({});
    }

    void StoreSchule()
    {
        Fahrschule
            = store<TFahrschule>([](TFahrschule &f) { f.SetName(QStringLiteral("Fahrschule Mitte")); });
        GetOptions().SetFahrschuleOID(Fahrschule);
        GetOptions().SetFahrschuleName(QStringLiteral("Fahrschule Mitte"));
        Mueller = fahrlehrer(QStringLiteral("Müller"), true);
        Schaefer = fahrlehrer(QStringLiteral("Schäfer"), true);
        Alt = fahrlehrer(QStringLiteral("Altmann"), false);
        Golf = store<TFahrzeug>([](TFahrzeug &f) {
            f.SetBezeichnung(QStringLiteral("Golf"));
            f.SetKennzeichen(QStringLiteral("WÜ-L 100"));
            f.SetKlassen(1 << KlasseB);
        });
        const QString art = store<TAusbildungsart>([](TAusbildungsart &a) {
            a.SetName(QStringLiteral("Erstausbildung"));
            a.SetIsVisibleInFahrausbildung(true);
        });
        Anna = ausbildung(QStringLiteral("Anna"), QStringLiteral("Beispiel"), art);
        Ben = ausbildung(QStringLiteral("Ben"), QStringLiteral("Özdemir"), art);
    }

    template <class T> QString store(const std::function<void(T &)> &fill)
    {
        T obj;
        fill(obj);
        obj.Save();
        return obj.OIDAsString();
    }
    QString fahrlehrer(const QString &nachname, bool aktiv)
    {
        return store<TFahrlehrer>([&](TFahrlehrer &f) {
            f.SetNachname(nachname);
            f.SetVorname(QStringLiteral("Jo"));
            f.SetAktiv(aktiv);
            f.SetKlassen(1 << KlasseB);
        });
    }
    QString ausbildung(const QString &vorname, const QString &nachname, const QString &art)
    {
        const QString schueler = store<TFahrschueler>([&](TFahrschueler &f) {
            f.SetVorname(vorname);
            f.SetNachname(nachname);
            f.SetGeburtsdatum(EncodeDate(2008, 2, 29));
        });
        return store<TAusbildung>([&](TAusbildung &a) {
            a.SetFahrschuleOID(Fahrschule);
            a.SetFahrschuelerOID(schueler);
            a.SetAusbildungsartOID(art);
            a.SetKlassenBeantragt(1 << KlasseB);
        });
    }

    /// A stored planned practice drive ("F") of class B in the Golf, for Müller.
    QString PlanFahrstunde(
        const QString &branch, const QString &training, TDateTime day, TDateTime start, int dauer)
    {
        return store<TPlanungFahrstundeItem>([&](TPlanungFahrstundeItem &f) {
            f.SetFahrschuleOID(branch);
            f.SetFahrlehrerOID(Mueller);
            f.SetAusbildungOID(training);
            f.SetFahrzeugOID(Golf);
            f.SetFahrtart(QStringLiteral("F"));
            f.SetKlasse(KlasseB);
            f.SetDatum(day);
            f.SetStart(start);
            f.SetDauer(dauer);
        });
    }

    /// A recorded (not planned) class-B drive in the Golf.
    void RecordLesson(
        const QString &training, const QString &fahrlehrer, TDateTime day, TDateTime start, int dauer) const
    {
        TPraxisfahrstunde lesson;
        lesson.SetAusbildungOID(training);
        lesson.SetFahrlehrerOID(fahrlehrer);
        lesson.SetFahrzeugOID(Golf);
        lesson.SetFahrtart(QStringLiteral("U"));
        lesson.SetKlasse(KlasseB);
        lesson.SetDatum(day);
        lesson.SetStart(start);
        lesson.SetDauer(dauer);
        lesson.Save();
    }

    TTestSettings Settings;
    std::unique_ptr<TdmDataBase> FModule;
    QString Fahrschule, Mueller, Schaefer, Alt, Golf, Anna, Ben;
};

class PlanungFixture : public DatabaseFixture, protected TPlanSchule
{
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        OpenSchule();
    }
    void TearDown() override
    {
        CloseSchule();
        DatabaseFixture::TearDown();
    }

    /// Saves the plan's entry at the position and minute, lets another workstation change its
    /// row and moves the entry to toMinute: the next save of the plan is refused.
    void makeNextSaveFail(TfrmCustomPlanung &plan, TPlanUser &user, int position, int minute, int toMinute);
};

/// The acts of a user on the grid of a shown plan.
struct TPlanUser
{
    TfrmCustomPlanung &Plan;

    QWidget *view() const { return Plan.Planner->viewport(); }
    const TPlannerLayout &layout() const { return Plan.Planner->Layout(); }
    /// A point in the column of the position at the minute, a little below the row line.
    QPoint at(int position, int minute) const
    {
        return { layout().CellRect(position, 0).left() + 30, layout().MinuteToY(minute) + 3 };
    }
    /// Drags an entry of a list onto the grid; true when the grid took it.
    bool dropAt(const QString &kind, const QString &oid, QPoint point) const
    {
        std::unique_ptr<QMimeData> data(NewPlannerDragData(kind, oid));
        QDragEnterEvent enter(point, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(view(), &enter);
        QDragMoveEvent move(point, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(view(), &move);
        if (!move.isAccepted()) {
            QDragLeaveEvent leave;
            QApplication::sendEvent(view(), &leave);
            return false;
        }
        QDropEvent drop(point, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(view(), &drop);
        return drop.isAccepted();
    }
    bool dropTraining(const QString &oid, int position, int minute) const
    {
        return dropAt(QString::fromUtf16(PlanDragAusbildung), oid, at(position, minute));
    }
    void drag(QPoint from, QPoint to) const
    {
        QTest::mousePress(view(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view(), to);
        QTest::mouseRelease(view(), Qt::LeftButton, {}, to);
    }
    /// Drags the item by its body so that it starts at the minute in the position.
    void move(TPlannerItem *item, int position, int minute) const
    {
        const int grab = item->StartMinute() + 30;
        drag(at(item->Position(), grab), at(position, minute + 30));
    }
    /// Drags the item's bottom border to the minute.
    void resizeTo(TPlannerItem *item, int endMinute) const
    {
        const int x = layout().CellRect(item->Position(), 0).left() + 30;
        drag({ x, layout().MinuteToY(item->EndMinute()) - 2 }, { x, layout().MinuteToY(endMinute) - 2 });
    }
    /// Opens the item's popup menu and chooses the action.
    void popup(TPlannerItem *item, QAction *action) const
    {
        const QPoint point = at(item->Position(), item->StartMinute() + 30);
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, view()->mapToGlobal(point));
        QApplication::sendEvent(view(), &event);
        action->trigger();
        Plan.pmPlannerItem->hide();
    }
    /// The grid item of the position that starts at the minute.
    TPlannerItem *itemAt(int position, int minute) const
    {
        for (TPlannerItem *item : layout().ItemsOf(position))
            if (item->StartMinute() == minute)
                return item;
        return nullptr;
    }
};

inline void PlanungFixture::makeNextSaveFail(
    TfrmCustomPlanung &plan, TPlanUser &user, int position, int minute, int toMinute)
{
    ClickButton(plan.btnTake);
    ASSERT_FALSE(plan.btnTake->isEnabled());
    Exec(QStringLiteral("update PLANUNG set BEMERKUNG = 'anderer Platz'"));
    TPlannerItem *item = user.itemAt(position, minute);
    ASSERT_TRUE(item);
    user.move(item, position, toMinute);
    ASSERT_TRUE(plan.btnTake->isEnabled());
}

/// Opens a plan of class F through its menu item of the main window and runs drive on it
/// (from 08:00 at the top); drive closes the plan.
template <class F> void OpenPlan(const QString &menuItem, const std::function<void(F &, TPlanUser &)> &drive)
{
    TfrmMain main;
    main.UpdateActions();
    int shown = 0;
    ScopedModalPresenter presenter([&](QDialog &dialog) {
        auto *plan = qobject_cast<F *>(&dialog);
        if (!plan)
            return;
        ++shown;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(plan));
        plan->Planner->SetTopRow(32);
        TPlanUser user { *plan };
        drive(*plan, user);
    });
    main.ClickMenuItem(menuItem);
    EXPECT_EQ(shown, 1);
}
