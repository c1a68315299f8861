// A head office and its branch as an administrator sets them up: each by lenzora-setup and the
// first-run wizard, the head office with its master password, the branch with the head office's
// organisation file. Each sends the other a learner's training with its lessons, cost items and
// invoice through the export dialog, the recipient ticked with the mouse, and takes the other's
// file through the import dialog; everything arrives as it was entered.
#include "DatabaseFixture.h"
#include "Datenordner.h"
#include "LoginActions.h"
#include "QuestionDefaults.h"
#include "ShellTestSupport.h"
#include "UserActions.h"

#include "DataModules/dm_DataBase.h"
#include "Gui/DBExport/frm_DBExport.h"
#include "Gui/DBImport/frm_DBImport.h"
#include "Gui/Ersteinrichtung/frm_Ersteinrichtung.h"
#include "Gui/frm_Main.h"
#include "Models/u_InstallationBOM.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace {

const QString MasterPasswort = u"Sonnenschein-Zentrale 2026!"_s;
const QString Passphrase = u"Sonnenschein-Ulm 2026"_s;
const QString AdminPasswort = u"Admin#2026"_s;
// the row of "Ausbildung": trainings with learners, lessons, exams, cost items and invoices
constexpr int AusbildungRow = 8;

/// One school's learner with a training, two lessons and an invoice of two cost items; the OIDs
/// begin with prefix (14 hexadecimal digits).
struct TSchulDaten
{
    QString Prefix;
    QString Nachname;
    QString Rechnungsnummer;

    QString OID(const char *tail) const { return Prefix + QLatin1String(tail); }
};

const TSchulDaten ZentraleDaten { u"A1000000000000"_s, u"Öztürk-Müller"_s, u"Z-2026-0001"_s };
const TSchulDaten FilialDaten { u"B2000000000000"_s, u"Weiß"_s, u"F-2026-0001"_s };

/// The rows of a school's data as text, one per table, to compare between the installations.
const struct
{
    const char *Table;
    const char *Columns;
    const char *Tail;
} Zeilen[] = {
    { "FAHRSCHUELER",
        "VORNAME || '|' || NACHNAME || '|' || ORT || '|' || GEBURTSDATUM || '|' || FAHRSCHULE_OID", "D1" },
    { "AUSBILDUNG",
        "FAHRSCHUELER_OID || '|' || FAHRSCHULE_OID || '|' || KLASSENBEANTRAGT || '|' || AUSBILDUNGSART_OID",
        "D2" },
    { "PRAXISFAHRSTUNDE", "AUSBILDUNG_OID || '|' || DATUM || '|' || \"START\" || '|' || DAUER", "D3" },
    { "PRAXISFAHRSTUNDE", "AUSBILDUNG_OID || '|' || DATUM || '|' || \"START\" || '|' || DAUER", "D4" },
    { "RECHNUNG", "RECHNUNGNUMMER || '|' || RECHNUNGDATUM || '|' || DRUCKDATUM", "D6" },
    { "KOSTENPOSTEN",
        "KATEGORIE || '|' || BUCHTEXT || '|' || BETRAG || '|' || STEUERSATZ || '|' || RECHNUNG_OID", "D5" },
    { "KOSTENPOSTEN",
        "KATEGORIE || '|' || BUCHTEXT || '|' || BETRAG || '|' || STEUERSATZ || '|' || RECHNUNG_OID", "D7" },
};

QString zeile(const TDatenordner &ordner, const TSchulDaten &daten, int index)
{
    const auto &z = Zeilen[index];
    return ordner.Scalar(u"select %1 from %2 where OID = '%3'"_s.arg(
        QLatin1String(z.Columns), QLatin1String(z.Table), daten.OID(z.Tail)));
}

class ZentraleUndFiliale : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        FOwnDatabase = DatabaseName();
    }
    void TearDown() override
    {
        Close();
        DatabaseFixture::TearDown();
    }

    /// The program on the installation of ordner, its identity in the settings.
    void Open(const TDatenordner &ordner)
    {
        Close();
        SwitchDatabase(ordner.Database());
        LoadInstallationIntoOptions();
    }
    /// The program lets go of the installation, so that lenzora-setup can work on it.
    void Close()
    {
        FModule.reset();
        BenutzerManager().Logout();
        SwitchDatabase(FOwnDatabase);
    }
    /// The program started on ordner's installation: the data module, the master administrator
    /// logged in with the master password.
    void Start(const TDatenordner &ordner)
    {
        Open(ordner);
        FModule = std::make_unique<TdmDataBase>();
        ASSERT_TRUE(LogInThroughDialog({}, MasterPasswort));
    }

    /// The first-run wizard as the administrator fills it in; a branch names the organisation file.
    static void FillInTheWizard(const QString &organisationsdatei)
    {
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            auto &wizard = dynamic_cast<TfrmErsteinrichtung &>(dialog);
            const bool filiale = !organisationsdatei.isEmpty();
            if (filiale) {
                auto *start = qobject_cast<TfmEEStartseite *>(wizard.Pages[0].Page);
                Toggle(start->chkFiliale);
                QTest::keyClicks(start->edtOrganisationsdatei, organisationsdatei);
                QTest::keyClicks(start->edtPassphrase, Passphrase);
            }
            ClickButton(wizard.NextButton);
            ClickButton(wizard.NextButton); // the school's name and address, as set-up stored them
            auto *admin = qobject_cast<TfmEEAdminBenutzer *>(wizard.Pages[2].Page);
            TypeInto(admin->edtPasswort1, AdminPasswort);
            TypeInto(admin->edtPasswort2, AdminPasswort);
            ClickButton(wizard.NextButton);
            auto *master = qobject_cast<TfmEEMasterPasswort *>(wizard.Pages[3].Page);
            EXPECT_EQ(master->edtPasswort1->isEnabled(), !filiale);
            if (!filiale) {
                TypeInto(master->edtPasswort1, MasterPasswort);
                TypeInto(master->edtPasswort2, MasterPasswort);
            }
            ClickButton(wizard.NextButton);
            ClickButton(wizard.NextButton);
            ClickButton(wizard.FinishButton);
        });
        EXPECT_TRUE(TfrmErsteinrichtung::Execute());
        EXPECT_EQ(presenter.Count(), 1);
    }

    void FillIn(const TSchulDaten &d)
    {
        const QString branch = GetOptions().FahrschuleOID();
        Exec(u"insert into FAHRSCHUELER (OID, VORNAME, NACHNAME, ORT, GEBURTSDATUM, FAHRSCHULE_OID) values "
             "(:P1, 'Ayşe', :P2, 'Trägersdorf', '2008-02-29', :P3)"_s,
            { d.OID("D1"), d.Nachname, branch });
        Exec(u"insert into AUSBILDUNG (OID, FAHRSCHUELER_OID, FAHRSCHULE_OID, AUSBILDUNGSART_OID, "
             "KLASSENBEANTRAGT) values (:P1, :P2, :P3, 'DEF000000B000301', 32)"_s,
            { d.OID("D2"), d.OID("D1"), branch });
        Exec(u"insert into PRAXISFAHRSTUNDE (OID, AUSBILDUNG_OID, FAHRTART, KLASSE, DATUM, \"START\", DAUER) "
             "values (:P1, :P2, 'U', 32, '2026-02-28', '1899-12-30 17:45:00', 90)"_s,
            { d.OID("D3"), d.OID("D2") });
        Exec(u"insert into PRAXISFAHRSTUNDE (OID, AUSBILDUNG_OID, FAHRTART, KLASSE, DATUM, \"START\", DAUER) "
             "values (:P1, :P2, 'A', 32, '2026-12-31', '1899-12-30 08:15:00', 45)"_s,
            { d.OID("D4"), d.OID("D2") });
        Exec(u"insert into RECHNUNG (OID, AUSBILDUNG_OID, RECHNUNGNUMMER, RECHNUNGDATUM, DRUCKDATUM) values "
             "(:P1, :P2, :P3, '2026-12-14', '2026-12-15')"_s,
            { d.OID("D6"), d.OID("D2"), d.Rechnungsnummer });
        Exec(u"insert into KOSTENPOSTEN (OID, AUSBILDUNG_OID, RECHNUNG_OID, KATEGORIE, BUCHTEXT, BETRAG, "
             "STEUERSATZ) values (:P1, :P2, :P3, 'G', 'Grundgebühr', 133.33, 19)"_s,
            { d.OID("D5"), d.OID("D2"), d.OID("D6") });
        Exec(u"insert into KOSTENPOSTEN (OID, AUSBILDUNG_OID, RECHNUNG_OID, KATEGORIE, BUCHTEXT, BETRAG, "
             "STEUERSATZ) values (:P1, :P2, :P3, 'F', 'Überlandfahrt', 45.5, 7)"_s,
            { d.OID("D7"), d.OID("D2"), d.OID("D6") });
    }

    /// Clicks the menu item of a fresh main window; drive acts in every dialog it shows.
    static void Menu(const QString &item, const std::function<void(QDialog &)> &drive)
    {
        TfrmMain main;
        main.UpdateActions();
        ScopedModalPresenter presenter(drive);
        main.ClickMenuItem(item);
        EXPECT_GE(presenter.Count(), 1) << item.toStdString();
    }

    /// The recipients the export dialog offers, as (OID, name); ticks the row of recipient with
    /// the mouse when given.
    static QList<QPair<QString, QString>> Export(const QString &file, const QString &recipient = {})
    {
        QList<QPair<QString, QString>> offered;
        Menu(u"btnDatei_Export"_s, [&](QDialog &dialog) {
            auto *d = qobject_cast<TfrmDBExport *>(&dialog);
            ASSERT_TRUE(d) << dialog.metaObject()->className();
            QListWidget *list = d->vlvFahrschule;
            for (int row = 0; row < list->count(); ++row) {
                QListWidgetItem *item = list->item(row);
                offered << qMakePair(item->data(Qt::UserRole).toString(), item->text());
                // painted where the user sees it
                const QRect shown = list->visualRect(list->model()->index(row, 0));
                EXPECT_TRUE(list->viewport()->rect().contains(shown)) << item->text().toStdString();
                if (item->data(Qt::UserRole).toString() == recipient) {
                    ClickCheckOf(list, list->model()->index(row, 0));
                    EXPECT_EQ(item->checkState(), Qt::Checked);
                }
            }
            if (!recipient.isEmpty()) {
                ClickCheckOf(d->vlvExportItems, d->vlvExportItems->model()->index(AusbildungRow, 0));
                TypePath(d->edtFileName, file);
                ClickButton(d->btnStartExport);
            }
            ClickButton(d->btnCancel);
        });
        return offered;
    }

    static void Import(const QString &file)
    {
        Menu(u"btnDatei_Import"_s, [&](QDialog &dialog) {
            auto *d = qobject_cast<TfrmDBImport *>(&dialog);
            ASSERT_TRUE(d) << dialog.metaObject()->className();
            TypePath(d->edtFileName, file);
            ClickCheckOf(d->vlvImportItems, d->vlvImportItems->model()->index(AusbildungRow, 0));
            ClickButton(d->btnStartImport);
            ClickButton(d->btnCancel);
        });
    }

    TTestSettings Settings;
    std::unique_ptr<TdmDataBase> FModule;
    QString FOwnDatabase;
};

} // namespace

TEST_F(ZentraleUndFiliale, ExchangeLearnersTrainingsLessonsAndInvoicesBothWaysThroughTheDialogs)
{
    QTemporaryDir transfer;
    const QString organisationsdatei = transfer.filePath(u"organisation.lzo"_s);
    TQuestionAnswers messages(
        [](const MessageRequest &r) { return r.Buttons.contains(mrYes) ? mrYes : mrOk; });

    // the head office: set-up, the wizard with its master password, its organisation file
    TDatenordner zentrale;
    zentrale.Setup({ u"--name=Fahrschule Sonnenschein"_s, u"--strasse=Hauptstraße 12"_s, u"--plz=89073"_s,
        u"--ort=Ulm"_s });
    ASSERT_EQ(zentrale.ExitCode, 0);
    Open(zentrale);
    FillInTheWizard({});
    const QString zentraleOID = GetOptions().FahrschuleOID();
    const QString digest = zentrale.Scalar(u"select MASTERPASSWORT from INSTALLATION"_s);
    ASSERT_TRUE(IsMasterPasswortDigest(digest));
    FillIn(ZentraleDaten);
    Close();
    const QString saved
        = zentrale.Setup({ u"--organisation-speichern"_s, organisationsdatei }, Passphrase.toUtf8() + '\n');
    ASSERT_EQ(zentrale.ExitCode, 0) << saved.toStdString();

    // the branch: set-up, the wizard naming the head office's file
    TDatenordner filiale;
    filiale.Setup({ u"--name=Fahrschule Sonnenschein Neu-Ulm"_s, u"--plz=89231"_s, u"--ort=Neu-Ulm"_s });
    ASSERT_EQ(filiale.ExitCode, 0);
    Open(filiale);
    FillInTheWizard(organisationsdatei);
    const QString filialOID = GetOptions().FahrschuleOID();
    ASSERT_NE(filialOID, zentraleOID);
    EXPECT_EQ(filiale.Scalar(u"select MASTERPASSWORT from INSTALLATION"_s), digest);
    EXPECT_EQ(GetOptions().HauptOID(), zentrale.Scalar(u"select OID from INSTALLATION"_s));
    FillIn(FilialDaten);

    // the branch offers its head office at once and sends it its data
    const QString anZentrale = transfer.filePath(u"An die Zentrale.eda"_s);
    Start(filiale);
    EXPECT_EQ(Export(anZentrale, zentraleOID),
        (QList<QPair<QString, QString>> { { zentraleOID, u"Fahrschule Sonnenschein"_s },
            { filialOID, u"Fahrschule Sonnenschein Neu-Ulm"_s } }));
    ASSERT_TRUE(QFile::exists(anZentrale));
    Close();
    QProcess unzip;
    unzip.start(u"unzip"_s, { u"-p"_s, anZentrale });
    ASSERT_TRUE(unzip.waitForFinished());
    const QByteArray gelesen = unzip.readAllStandardOutput() + unzip.readAllStandardError();
    for (const char *text : { "Weiß", "Ayşe", "Trägersdorf", "Grundgebühr", "F-2026-0001" })
        EXPECT_FALSE(gelesen.contains(text)) << text;

    // the head office knows no branch before its file arrives, then answers it
    const QString anFiliale = transfer.filePath(u"An die Filiale.eda"_s);
    Start(zentrale);
    EXPECT_EQ(Export({}).size(), 1);
    Import(anZentrale);
    const auto offered = Export(anFiliale, filialOID);
    EXPECT_TRUE(offered.contains(qMakePair(filialOID, u"Fahrschule Sonnenschein Neu-Ulm"_s)));
    ASSERT_TRUE(QFile::exists(anFiliale));
    Close();

    Start(filiale);
    Import(anFiliale);
    Close();

    // what each entered arrives as it was: amounts, dates and VAT rates included
    for (const TSchulDaten *daten : { &ZentraleDaten, &FilialDaten }) {
        SCOPED_TRACE(daten->Prefix.toStdString());
        for (int i = 0; i < int(std::size(Zeilen)); ++i) {
            SCOPED_TRACE(Zeilen[i].Table);
            const QString inZentrale = zeile(zentrale, *daten, i);
            EXPECT_FALSE(inZentrale.isEmpty());
            EXPECT_EQ(zeile(filiale, *daten, i), inZentrale);
        }
        for (const TDatenordner *ordner : { &zentrale, &filiale }) {
            EXPECT_EQ(
                ordner->Scalar(u"select BETRAG || ' ' || STEUERSATZ from KOSTENPOSTEN where OID = '%1'"_s.arg(
                    daten->OID("D5"))),
                u"133.3300 19.00000000000000"_s);
            EXPECT_EQ(ordner->Scalar(u"select sum(BETRAG) from KOSTENPOSTEN where RECHNUNG_OID = '%1'"_s.arg(
                          daten->OID("D6"))),
                u"178.8300"_s);
            EXPECT_EQ(ordner->Scalar(
                          u"select GEBURTSDATUM from FAHRSCHUELER where OID = '%1'"_s.arg(daten->OID("D1"))),
                u"29.02.2008 00:00:00"_s);
        }
    }
    for (const MessageRequest &r : messages.Requests())
        EXPECT_NE(r.Icon, mtError) << r.Text.toStdString();
}
