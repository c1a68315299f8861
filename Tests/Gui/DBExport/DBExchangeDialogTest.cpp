#include "ExchangeTestSupport.h"
#include "ExportServerProcess.h"

#include "DataModules/dm_DataBase.h"
#include "Gui/DBExport/frm_DBExport.h"
#include "Gui/DBImport/frm_DBImport.h"
#include "Gui/DBImport/frm_DBImportKonflikt.h"
#include "Gui/frm_Main.h"
#include "Models/u_BenutzerManager.h"
#include "Models/u_FahrschuleBOM.h"
#include "Platform/Rtl/IniFile.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/Forms.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

class DBExchangeDialogs : public ExchangeFixture
{
protected:
    void SetUp() override
    {
        ExchangeFixture::SetUp();
        OpenModule();
    }
    void TearDown() override
    {
        BenutzerManager().Logout();
        FModule.reset();
        ExchangeFixture::TearDown();
    }
    // The module of the current branch; its branch list knows both branches.
    void OpenModule()
    {
        FModule.reset();
        FModule = std::make_unique<TdmDataBase>();
        auto *branches = FModule->Cached<TFahrschuleList>();
        branches->AddBranch(BranchA, u"Filiale Nord"_s);
        branches->AddBranch(BranchB, u"Filiale Süd"_s);
        BenutzerManager().LoginMasterAdmin();
        BenutzerManager().SetLoggedIn(true);
    }
    void ToBranchB()
    {
        SwitchToBranchB();
        OpenModule();
    }

    /// Clicks the menu item; drive acts in every dialog the click shows.
    void Menu(const QString &item, const std::function<void(QDialog &)> &drive)
    {
        TfrmMain main;
        main.UpdateActions();
        ScopedModalPresenter presenter(drive);
        main.ClickMenuItem(item);
        EXPECT_GE(presenter.Count(), 1);
    }

    /// Answers questions with Ja and every other message with OK; keeps their texts.
    static std::unique_ptr<ScopedMessagePresenter> Messages()
    {
        return std::make_unique<ScopedMessagePresenter>(
            [](const MessageRequest &r) { return r.Buttons.contains(mrYes) ? mrYes : mrOk; });
    }
    static QStringList Texts(const ScopedMessagePresenter &messages)
    {
        QStringList texts;
        for (const auto &r : messages.Requests())
            texts << r.Text;
        return texts;
    }
    static void TickBranch(QListWidget *list, const QString &oid)
    {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toString() == oid)
                list->item(i)->setCheckState(Qt::Checked);
    }
    static void WaitForLogin(const std::function<bool()> &running)
    {
        QElapsedTimer timer;
        timer.start();
        while (running() && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    static void TypePassword(QDialog &dialog, const QString &password)
    {
        auto *d = qobject_cast<TfrmDBTransferPasswort *>(&dialog);
        ASSERT_TRUE(d) << dialog.metaObject()->className();
        d->edtPasswort1->setText(password);
        d->edtPasswort2->setText(password);
        d->btnOk->click();
    }

    std::unique_ptr<TdmDataBase> FModule;
};

} // namespace

// Export to a file from branch A, import in branch B; a changed learner asks, and the two
// answers decide which version stays; a second import changes nothing.
TEST_F(DBExchangeDialogs, AFileFromTheExportMenuIsImportedThroughTheImportMenu)
{
    FillBranchA();
    const QString file = TempDir().filePath(u"D141226.eda"_s);
    auto messages = Messages();
    Menu(u"btnDatei_Export"_s, [&](QDialog &dialog) {
        auto *d = qobject_cast<TfrmDBExport *>(&dialog);
        ASSERT_TRUE(d) << dialog.metaObject()->className();
        EXPECT_EQ(d->windowTitle(), u"Daten exportieren"_s);
        EXPECT_EQ(d->vlvFahrschule->count(), 2);
        EXPECT_EQ(d->vlvExportItems->count(), 24);
        d->vlvExportItems->SetTicked(8, true); // "Ausbildung"
        for (int row : { 3, 4, 5, 7, 18 }) // learners, instructors, vehicles, topics, training types
            EXPECT_EQ(d->vlvExportItems->item(row)->checkState(), Qt::PartiallyChecked) << row;
        d->edtFileName->setEditText(QDir::toNativeSeparators(file));
        d->btnStartExport->click();
        EXPECT_FALSE(QFile::exists(file));
        TickBranch(d->vlvFahrschule, BranchB);
        d->btnStartExport->click();
        EXPECT_TRUE(QFile::exists(file));
        d->vlvExportItems->SetTicked(8, false);
        EXPECT_EQ(d->vlvExportItems->item(3)->checkState(), Qt::Unchecked);
        d->btnCancel->click();
    });
    EXPECT_EQ(Texts(*messages), QStringList { u"Sie haben keine(n) Empfänger ausgewählt!"_s });

    ToBranchB();
    const auto import = [&](const std::function<void(TfrmDBImportKonflikt &)> &conflict) {
        int conflicts = 0;
        Menu(u"btnDatei_Import"_s, [&](QDialog &dialog) {
            if (auto *k = qobject_cast<TfrmDBImportKonflikt *>(&dialog)) {
                ++conflicts;
                if (conflict)
                    conflict(*k);
                return;
            }
            auto *d = qobject_cast<TfrmDBImport *>(&dialog);
            ASSERT_TRUE(d) << dialog.metaObject()->className();
            EXPECT_FALSE(d->cbbSelectFiliale->isVisibleTo(d));
            d->edtFileName->setEditText(file);
            d->vlvImportItems->SetTicked(8, true);
            d->btnStartImport->click();
            d->btnCancel->click();
        });
        return conflicts;
    };
    messages.reset();
    messages = Messages();
    EXPECT_EQ(import({}), 0);
    EXPECT_EQ(Count(u"FAHRSCHUELER"_s), 1);
    EXPECT_EQ(Count(u"PRAXISFAHRSTUNDE"_s), 2);
    EXPECT_EQ(import({}), 0); // the same file again: nothing differs

    Exec(u"update FAHRSCHUELER set NACHNAME = 'Lokal'"_s);
    for (const bool take : { false, true }) {
        SCOPED_TRACE(take ? "take" : "keep");
        EXPECT_EQ(import([&](TfrmDBImportKonflikt &k) {
            EXPECT_EQ(k.windowTitle(), u"Konflikt Dialog"_s);
            const auto rows = k.vlvList->findItems(u"Nachname"_s, Qt::MatchExactly, 0);
            ASSERT_EQ(rows.size(), 1);
            EXPECT_EQ(rows.at(0)->text(1), u"Lokal"_s);
            EXPECT_EQ(rows.at(0)->text(2), u"Öztürk-Müller"_s);
            EXPECT_TRUE(rows.at(0)->font(0).bold());
            const auto same = k.vlvList->findItems(u"Vorname"_s, Qt::MatchExactly, 0);
            ASSERT_EQ(same.size(), 1);
            EXPECT_FALSE(same.at(0)->font(0).bold());
            EXPECT_EQ(k.vlvList->findItems(u"Aktiv"_s, Qt::MatchExactly, 0).at(0)->text(1), u"Ja"_s);
            (take ? k.btnTake : k.btnStay)->click();
        }),
            1);
        EXPECT_EQ(Scalar(u"select NACHNAME from FAHRSCHUELER"_s), take ? u"Öztürk-Müller"_s : u"Lokal"_s);
    }
}

TEST_F(DBExchangeDialogs, ImportRefusalsOfTheDialog)
{
    auto messages = Messages();
    Menu(u"btnDatei_Import"_s, [&](QDialog &dialog) {
        auto *d = qobject_cast<TfrmDBImport *>(&dialog);
        ASSERT_TRUE(d);
        d->edtFileName->setEditText({});
        d->btnStartImport->click();
        d->edtFileName->setEditText(TempDir().filePath(u"fehlt.eda"_s));
        d->btnStartImport->click();
        QFile(TempDir().filePath(u"da.eda"_s)).open(QIODevice::WriteOnly);
        d->edtFileName->setEditText(TempDir().filePath(u"da.eda"_s));
        d->btnStartImport->click();
        d->btnCancel->click();
    });
    EXPECT_EQ(Texts(*messages),
        (QStringList { u"Vor dem Import von Daten werden alle Fenster geschlossen.\r\n"
                       "Nicht gespeicherte Daten gehen verloren.\r\n\r\n"
                       "Wollen Sie mit dem Import weiter machen?\r\n"_s,
            u"Sie haben keinen Dateinamen eingegeben."_s, u"Keine Importdatei mit diesem Namen gefunden."_s,
            u"Sie haben keine Tabelle(n) zum Importieren ausgewählt."_s }));
}

TEST_F(DBExchangeDialogs, ThePasswordOfAnUploadIsAskedTwiceAndShortOnesAreQuestioned)
{
    TfrmDBTransferPasswort dialog(true);
    dialog.show();
    const struct
    {
        const char *name;
        QString first;
        QString second;
        int answer;
        int result;
        QString message;
    } cases[] = {
        { "different", u"Sommer2026!"_s, u"Sommer2026?"_s, mrOk, 0,
            u"Die Eingabe in den Passwort-Feldern ist nicht identisch!"_s },
        { "short, retry", u"abc"_s, u"abc"_s, mrRetry, 0, u"Ihr Passwort ist nur 3 Zeichen lang."_s },
        { "short, yes", u"abc"_s, u"abc"_s, mrYes, mrOk, u"Ihr Passwort ist nur 3 Zeichen lang."_s },
        { "long enough", u"Sommer2026!"_s, u"Sommer2026!"_s, mrOk, mrOk, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dialog.setResult(0);
        dialog.edtPasswort1->setText(c.first);
        dialog.edtPasswort2->setText(c.second);
        ScopedMessagePresenter messages([&](const MessageRequest &) { return c.answer; });
        dialog.btnOk->click();
        EXPECT_EQ(dialog.result(), c.result);
        if (c.message.isEmpty())
            EXPECT_TRUE(messages.Requests().isEmpty());
        else
            EXPECT_TRUE(Texts(messages).value(0).startsWith(c.message))
                << Texts(messages).value(0).toStdString();
    }
    EXPECT_EQ(dialog.edtPasswort1->echoMode(), QLineEdit::Password);
    dialog.chkPasswortInPlaneText->SetChecked(true);
    EXPECT_EQ(dialog.edtPasswort1->echoMode(), QLineEdit::Normal);
}

// Branch A sends to the server, branch B lists, downloads with the password and imports.
TEST_F(DBExchangeDialogs, ExportAndImportThroughTheServer)
{
    ExportServerProcess server(QStringLiteral(LENZORA_EXPORTSERVER), TempDir().filePath(u"server"_s));
    ASSERT_EQ(server.RegisterSchool(MainOID, ComputeServerPasswordHash(MainOID, Master)), 0);
    ASSERT_TRUE(server.Start());
    {
        TIniFile ini(GetOptions().FileName());
        ini.WriteString(u"DBExport"_s, u"DBEServer"_s, u"127.0.0.1"_s);
        ini.WriteString(u"DBExport"_s, u"DBEServerPort"_s, QString::number(server.Port()));
        ini.UpdateFile();
    }
    FillBranchA();
    auto messages = Messages();
    Menu(u"btnDatei_Export"_s, [&](QDialog &dialog) {
        if (!qobject_cast<TfrmDBExport *>(&dialog)) {
            TypePassword(dialog, u"Filialpasswort"_s);
            return;
        }
        auto *d = qobject_cast<TfrmDBExport *>(&dialog);
        d->chkSaveToServer->SetChecked(true);
        EXPECT_FALSE(d->btnStartExport->isEnabled()); // while the login runs
        WaitForLogin([d] { return d->LoginRunning(); });
        EXPECT_TRUE(d->chkSaveToServer->Checked());
        EXPECT_FALSE(d->edtFileName->isEnabled());
        TickBranch(d->vlvFahrschule, BranchB);
        d->vlvExportItems->SetTicked(3, true); // "Fahrschüler"
        d->btnStartExport->click();
        d->btnCancel->click();
    });
    EXPECT_TRUE(Texts(*messages).isEmpty()) << Texts(*messages).join(u'|').toStdString();

    ToBranchB();
    for (const QString &password : { u"falsch"_s, u"Filialpasswort"_s }) {
        messages.reset();
        messages = Messages();
        Menu(u"btnDatei_Import"_s, [&](QDialog &dialog) {
            if (!qobject_cast<TfrmDBImport *>(&dialog)) {
                TypePassword(dialog, password);
                return;
            }
            auto *d = qobject_cast<TfrmDBImport *>(&dialog);
            d->chkLoadFromServer->SetChecked(true);
            WaitForLogin([d] { return d->LoginRunning(); });
            EXPECT_TRUE(d->cbbSelectFiliale->isVisibleTo(d));
            EXPECT_FALSE(d->pnlFileName->isVisibleTo(d));
            ASSERT_EQ(d->cbbSelectFiliale->count(), 1);
            EXPECT_TRUE(d->cbbSelectFiliale->itemText(0).startsWith(u"Filiale Nord ("_s));
            d->vlvImportItems->SetTicked(3, true);
            d->btnStartImport->click();
            d->btnCancel->click();
        });
    }
    EXPECT_EQ(Count(u"FAHRSCHUELER"_s), 1);
}
