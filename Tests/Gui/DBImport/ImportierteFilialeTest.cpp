// Another branch's data imported through the main menu: its branch, with the name and address
// its installation gave it, appears in the branch boxes, in the branch list and on the forms
// of its trainings.
#include "ExchangeTestSupport.h"
#include "QuestionDefaults.h"
#include "ReportTestSupport.h"
#include "ReportsTestSupport.h"
#include "UserActions.h"

#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Berichte/frm_DruckBestaetigung.h"
#include "Gui/DBImport/frm_DBImport.h"
#include "Gui/Stammdaten/frm_Ausbildung.h"
#include "Gui/Stammdaten/frm_FahrschuleList.h"
#include "Gui/frm_Main.h"
#include "Models/u_BenutzerManager.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_InstallationBOM.h"
#include "Platform/Widgets/ActionList.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/ObjectListView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class ImportierteFiliale : public ExchangeFixture
{
protected:
    // Logs out first, while the data of the fixture still exists, so that the master login made by
    // the test doesn't outlast it; the base class clears its own state afterwards.
    void TearDown() override
    {
        BenutzerManager().Logout();
        ExchangeFixture::TearDown();
    }

    /// Clicks the menu item of a fresh main window; drive acts in every dialog it shows.
    static void Menu(const QString &item, const std::function<void(QDialog &)> &drive)
    {
        // A new window for each call, with its actions brought up to date before the click, lets
        // the menu reflect the login and data of that moment.
        TfrmMain main;
        main.UpdateActions();
        // Must exist before the click: the dialog is modal, so drive can only act while
        // ClickMenuItem is still running.
        ScopedModalPresenter presenter(drive);
        main.ClickMenuItem(item);
        // The checks of the test sit inside drive. If no dialog appeared they would be skipped
        // silently, and this count is what turns that into a failure.
        EXPECT_GE(presenter.Count(), 1) << item.toStdString();
    }
};

} // namespace

TEST_F(ImportierteFiliale, ItsBranchShowsItsNameAndAddressInBoxesListAndCertificate)
{
    // Branch A, named by its installation, exports a learner's training of its own.
    TInstallation a;
    EnsureInstallation(a);
    // The object a still holds the OID that the branch had when it was loaded, which makes it the
    // key for the rename. The installation row has to follow in the next statement, or it would
    // point to a branch that no longer exists.
    Exec(u"update FAHRSCHULE set OID = :P1 where OID = :P2"_s, { BranchA, a.FahrschuleOID() });
    Exec(u"update INSTALLATION set FAHRSCHULE_OID = :P1"_s, { BranchA });
    SaveFahrschulIdentitaet({ u"Filiale Nord"_s, u"Hauptstraße 1"_s, u"12345"_s, u"Musterstadt"_s,
        u"0931 1"_s, u"nord@example.de"_s });
    Exec(u"insert into FAHRSCHUELER (OID, VORNAME, NACHNAME, STRASSE, PLZ, ORT, FAHRSCHULE_OID) values "
         "('A0000000000000D1', 'Ayşe', 'Öztürk', 'Bahnhofstraße 3', '12345', 'Musterstadt', :P1)"_s,
        { BranchA });
    // The classes are a bit mask: 32 is 1 << 5, a single class. The fixed OID ending in D2 is used
    // again below to select this training for the certificate.
    Exec(u"insert into AUSBILDUNG (OID, FAHRSCHUELER_OID, FAHRSCHULE_OID, KLASSENBEANTRAGT) values "
         "('A0000000000000D2', 'A0000000000000D1', :P1, 32)"_s,
        { BranchA });
    TExportManager export_;
    SelectAll(export_);
    const QString file = TempDir().filePath(u"Nord.eda"_s);
    {
        // The enclosing block ends the life of the QFile, which flushes and closes it before
        // branch B reads the export.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(ExportFrom(export_, {}));
    }

    // Branch B, "Filiale Süd", imports it through the main menu.
    SwitchToBranchB();
    TInstallation b;
    EnsureInstallation(b);
    Exec(u"update FAHRSCHULE set OID = :P1 where OID = :P2"_s, { BranchB, b.FahrschuleOID() });
    Exec(u"update INSTALLATION set FAHRSCHULE_OID = :P1"_s, { BranchB });
    // Street, telephone and mail stay empty here, so the two branches differ in more than their
    // names.
    SaveFahrschulIdentitaet({ u"Filiale Süd"_s, QString(), u"97070"_s, u"Würzburg"_s, QString(), QString() });
    InstallStandardBerichte();
    TdmDataBase dm;
    TdmReportData reportData;
    TdmReport report(&reportData);
    TScopedReportServices services;
    BenutzerManager().LoginMasterAdmin();
    BenutzerManager().SetLoggedIn(true);
    // Fills the cached branch list before the import on purpose. The dialogs below must show two
    // branches, which fails if they rely on this older state with one.
    EnsureRead(dm.Cached<TFahrschuleList>()); // the branches as B knew them before
    ASSERT_EQ(dm.Cached<TFahrschuleList>()->Count(), 1);

    // Agrees wherever a yes is offered and otherwise confirms, so no message stops the import.
    TQuestionAnswers messages(
        [](const MessageRequest &r) { return r.Buttons.contains(mrYes) ? mrYes : mrOk; });
    Menu(u"btnDatei_Import"_s, [&](QDialog &dialog) {
        auto *d = qobject_cast<TfrmDBImport *>(&dialog);
        ASSERT_TRUE(d) << dialog.metaObject()->className();
        // Selecting the whole text makes the typed path replace whatever the box already contains.
        d->edtFileName->lineEdit()->selectAll();
        QTest::keyClicks(d->edtFileName->lineEdit(), file);
        d->actMarkAllImItems->Execute();
        QTest::mouseClick(d->btnStartImport, Qt::LeftButton);
        // Closing the dialog ends its modal loop; without it Menu would not return.
        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    });
    // Checks the database before any dialog, so a failed import is told apart from a display that
    // is out of date.
    ASSERT_EQ(Scalar(u"select NAME from FAHRSCHULE where OID = :P1"_s, BranchA), u"Filiale Nord"_s);

    // the branch list
    Menu(u"btnStammdaten_Fahrschulen"_s, [&](QDialog &dialog) {
        auto *list = qobject_cast<TfrmFahrschuleList *>(&dialog);
        ASSERT_TRUE(list) << dialog.metaObject()->className();
        QStringList rows;
        for (int row = 0; row < list->vlvList->RowCount(); ++row)
            rows << list->vlvList->Model()->CellText(list->vlvList->ObjectAt(row), 0) + u" | "_s
                    + list->vlvList->Model()->CellText(list->vlvList->ObjectAt(row), 1);
        // Sorting makes the comparison independent of the order in which the list shows its rows.
        rows.sort();
        EXPECT_EQ(rows, (QStringList { u"Filiale Nord | Musterstadt"_s, u"Filiale Süd | Würzburg"_s }));
        QTest::mouseClick(list->btnCancel, Qt::LeftButton);
    });
    // a branch box
    Menu(u"btnStammdaten_NeueAusbildung"_s, [&](QDialog &dialog) {
        auto *d = qobject_cast<TfrmAusbildung *>(&dialog);
        ASSERT_TRUE(d) << dialog.metaObject()->className();
        QComboBox *box = d->lcbFahrschule->Combo();
        EXPECT_EQ(box->currentText(), u"Filiale Süd (97070 Würzburg)"_s);
        QTest::mouseClick(box, Qt::LeftButton); // the entries are read when the list opens
        // findText gives -1 for a missing entry, so 0 or more accepts the branch at any position.
        EXPECT_GE(box->findText(u"Filiale Nord (12345 Musterstadt)"_s), 0);
        box->hidePopup();
        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    });
    // the imported training's certificate names its branch
    GetOptions().AktuelleAusbildungOID = u"A0000000000000D2"_s;
    Menu(u"btnBericht_Bestaetigung"_s, [&](QDialog &dialog) {
        auto *d = qobject_cast<TfrmDruckBestaetigung *>(&dialog);
        ASSERT_TRUE(d) << dialog.metaObject()->className();
        QTest::mouseClick(d->btnPreview, Qt::LeftButton);
        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    });
    ASSERT_EQ(services->Shown.size(), 1);
    const QString text = PdfText(PdfOf(services->Shown.last().Report));
    // The heading must carry the address of branch A although B is the installation that prints;
    // the heading of B would start with "Filiale Süd".
    EXPECT_TRUE(text.startsWith(u"Filiale Nord\nHauptstraße 1 · 12345 Musterstadt\n"_s))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u"Öztürk"_s)) << text.toStdString();
}
