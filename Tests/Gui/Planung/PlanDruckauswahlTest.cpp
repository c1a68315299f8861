#include "PlanungTestSupport.h"
#include "ReportTestSupport.h"
#include "ReportsTestSupport.h"

#include "Gui/Planung/frm_CustomPlanFahrlehrerauswahl.h"
#include "Gui/Planung/frm_TPlanFahrlehrer.h"
#include "Gui/Planung/frm_WPlanFahrlehrer.h"

using namespace Qt::StringLiterals;

namespace {

class DruckauswahlGui : public PlanungFixture
{
protected:
    void SetUp() override
    {
        PlanungFixture::SetUp();
        InstallStandardBerichte();
    }
    void TearDown() override
    {
        FReport.reset();
        FReportData.reset();
        PlanungFixture::TearDown();
    }
    /// Clears the check mark of the instructor's row with a mouse click on it.
    static void uncheck(TtiVTListView *list, const QString &oid)
    {
        for (int row = 0; row < list->RowCount(); ++row)
            if (list->ObjectAt(row)->OID().AsString() == oid)
                return ClickCheckOf(list->Tree(), list->Tree()->model()->index(row, 0));
        ADD_FAILURE() << "no row of " << oid.toStdString();
    }
    /// Opens the print selection of the plan, leaves out one instructor and previews; the
    /// text of the printed pages.
    QString printWithout(TfrmCustomPlanung &plan, const QString &leftOut)
    {
        bool enabled = false;
        ScopedModalPresenter dialogs([&](QDialog &d) {
            auto &auswahl = dynamic_cast<TfrmCustomPlanFahrlehrerauswahl &>(d);
            ShowActive(&auswahl);
            EXPECT_EQ(auswahl.vlvList->CheckedObjects().size(), auswahl.vlvList->RowCount());
            uncheck(auswahl.vlvList, leftOut);
            EXPECT_EQ(auswahl.vlvList->CheckedObjects().size(), auswahl.vlvList->RowCount() - 1);
            auswahl.ActionList->UpdateActions();
            enabled = auswahl.btnPreview->isEnabled();
            ClickButton(auswahl.btnPreview);
            ClickButton(auswahl.btnCancel);
        });
        plan.btnDruckauswahl->click();
        EXPECT_EQ(dialogs.Count(), 1);
        EXPECT_TRUE(enabled);
        if (FServices->Shown.isEmpty())
            return {};
        return PdfText(PdfOf(FServices->Shown.last().Report));
    }

    TScopedReportServices FServices;
    std::unique_ptr<TdmReportData> FReportData = std::make_unique<TdmReportData>();
    std::unique_ptr<TdmReport> FReport = std::make_unique<TdmReport>(FReportData.get());
};

} // namespace

TEST_F(DruckauswahlGui, DayPlanPrintsTheChosenInstructors)
{
    QString text;
    OpenPlan<TfrmTPlanFahrlehrer>(
        u"btnTagesplan_Fahrlehrer"_s, [&](TfrmTPlanFahrlehrer &plan, TPlanUser &user) {
            ASSERT_TRUE(user.dropTraining(Anna, 0, 600));
            ASSERT_TRUE(user.dropTraining(Ben, 1, 720));
            text = printWithout(plan, Schaefer);
            plan.btnTake->click();
            plan.btnClose->click();
        });
    EXPECT_TRUE(text.contains(u"Beispiel"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Müller"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"Özdemir"_s)) << "Schäfer's entries are left out";
    EXPECT_TRUE(text.contains(u"14.12.2026"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Fahrschule Mitte"_s)) << "the branch of the plan";
}

TEST_F(DruckauswahlGui, WeekPlanPrintsTheCheckedInstructors)
{
    // An entry of the Sunday is read with the week and printed, though it has no column.
    store<TPlanungFahrstundeItem>([&](TPlanungFahrstundeItem &f) {
        f.SetFahrschuleOID(Fahrschule);
        f.SetFahrlehrerOID(Schaefer);
        f.SetAusbildungOID(Ben);
        f.SetDatum(EncodeDate(2026, 12, 20));
        f.SetStart(EncodeTime(10, 0));
        f.SetDauer(90);
    });
    QString text;
    OpenPlan<TfrmWPlanFahrlehrer>(
        u"btnWochenplan_Fahrlehrer"_s, [&](TfrmWPlanFahrlehrer &plan, TPlanUser &user) {
            ASSERT_TRUE(user.dropTraining(Anna, 3, 600)); // Thursday, the first instructor
            text = printWithout(plan, Alt);
            plan.btnTake->click();
            plan.btnClose->click();
        });
    EXPECT_TRUE(text.contains(u"Beispiel"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"17.12.2026"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"20.12.2026"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Özdemir"_s)) << text.toStdString();
}
