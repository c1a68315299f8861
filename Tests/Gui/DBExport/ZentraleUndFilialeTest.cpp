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
#include "Gui/DBImport/frm_DBImportKonflikt.h"
#include "Gui/Ersteinrichtung/frm_Ersteinrichtung.h"
#include "Gui/Verwaltung/Preisliste/frm_PreisDialoge.h"
#include "Gui/Verwaltung/Preisliste/frm_PreisManager.h"
#include "Gui/Verwaltung/Preisliste/frm_PreislisteList.h"
#include "Gui/frm_Main.h"
#include "Models/u_InstallationBOM.h"
#include "Platform/Persistence/FbBackupService.h"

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
// the rows of "Fahrschulen" and "Berichte"
constexpr int FahrschulenRow = 2;
constexpr int BerichteRow = 20;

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
        // every question answered, no error shown
        for (const MessageRequest &r : Answers.Requests())
            EXPECT_NE(r.Icon, mtError) << r.Text.toStdString();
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

    /// The head office (set-up, the wizard with its master password, its organisation file) and
    /// its branch (set-up, the wizard naming that file), as the administrator sets them up.
    void SetUpHeadOfficeAndBranch()
    {
        FZentrale.Setup({ u"--name=Fahrschule Sonnenschein"_s, u"--strasse=Hauptstraße 12"_s,
            u"--plz=89073"_s, u"--ort=Ulm"_s });
        ASSERT_EQ(FZentrale.ExitCode, 0);
        Open(FZentrale);
        FillInTheWizard({});
        ZentraleOID = GetOptions().FahrschuleOID();
        Digest = FZentrale.Scalar(u"select MASTERPASSWORT from INSTALLATION"_s);
        ASSERT_TRUE(IsMasterPasswortDigest(Digest));
        Close();
        const QString saved = FZentrale.Setup(
            { u"--organisation-speichern"_s, Organisationsdatei() }, Passphrase.toUtf8() + '\n');
        ASSERT_EQ(FZentrale.ExitCode, 0) << saved.toStdString();

        FFiliale.Setup({ u"--name=Fahrschule Sonnenschein Neu-Ulm"_s, u"--plz=89231"_s, u"--ort=Neu-Ulm"_s });
        ASSERT_EQ(FFiliale.ExitCode, 0);
        Open(FFiliale);
        FillInTheWizard(Organisationsdatei());
        FilialOID = GetOptions().FahrschuleOID();
        ASSERT_NE(FilialOID, ZentraleOID);
        EXPECT_EQ(FFiliale.Scalar(u"select MASTERPASSWORT from INSTALLATION"_s), Digest);
        EXPECT_EQ(GetOptions().HauptOID(), FZentrale.Scalar(u"select OID from INSTALLATION"_s));
        Close();
    }
    QString Organisationsdatei() const { return FTransfer.filePath(u"organisation.lzo"_s); }
    /// The program at from exports the data of row to the branch recipient into a file of the
    /// transfer folder, meanwhile runs, then the program at to imports the file; the conflicts it
    /// asked about (each taken).
    QList<QStringList> Send(const TDatenordner &from, const TDatenordner &to, const QString &recipient,
        int row, const std::function<void()> &meanwhile = {})
    {
        const QString file = FTransfer.filePath(u"An %1 %2.eda"_s.arg(recipient).arg(++FSent));
        Start(from);
        Export(file, recipient, row);
        Close();
        EXPECT_TRUE(QFile::exists(file));
        if (meanwhile)
            meanwhile();
        QList<QStringList> conflicts;
        Start(to);
        Import(file, row, &conflicts);
        Close();
        return conflicts;
    }
    QString TransferFile(const QString &name) const { return FTransfer.filePath(name); }

    /// The recipients the export dialog offers, as (OID, name); ticks the row of recipient with
    /// the mouse when given, and the data of row.
    static QList<QPair<QString, QString>> Export(
        const QString &file, const QString &recipient = {}, int row = AusbildungRow)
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
                ClickCheckOf(d->vlvExportItems, d->vlvExportItems->model()->index(row, 0));
                TypePath(d->edtFileName, file);
                ClickButton(d->btnStartExport);
            }
            ClickButton(d->btnCancel);
        });
        return offered;
    }

    /// Imports the data of row from file; a conflict is taken ("Übernehmen"), the imported values
    /// of each kept in conflicts.
    static void Import(const QString &file, int row = AusbildungRow, QList<QStringList> *conflicts = nullptr)
    {
        Menu(u"btnDatei_Import"_s, [&](QDialog &dialog) {
            if (auto *k = qobject_cast<TfrmDBImportKonflikt *>(&dialog)) {
                QStringList imported;
                for (int i = 0; i < k->vlvList->topLevelItemCount(); ++i)
                    imported << k->vlvList->topLevelItem(i)->text(2);
                if (conflicts)
                    conflicts->append(imported);
                ClickButton(k->btnTake);
                return;
            }
            auto *d = qobject_cast<TfrmDBImport *>(&dialog);
            ASSERT_TRUE(d) << dialog.metaObject()->className();
            TypePath(d->edtFileName, file);
            ClickCheckOf(d->vlvImportItems, d->vlvImportItems->model()->index(row, 0));
            ClickButton(d->btnStartImport);
            ClickButton(d->btnCancel);
        });
    }

    TTestSettings Settings;
    /// Questions answered with "Ja", other messages with OK.
    TQuestionAnswers Answers { [](const MessageRequest &r) {
        return r.Buttons.contains(mrYes) ? mrYes : mrOk;
    } };
    std::unique_ptr<TdmDataBase> FModule;
    QString FOwnDatabase;
    QTemporaryDir FTransfer;
    TDatenordner FZentrale;
    TDatenordner FFiliale;
    QString ZentraleOID;
    QString FilialOID;
    QString Digest;
    int FSent = 0;
};

} // namespace

TEST_F(ZentraleUndFiliale, ExchangeLearnersTrainingsLessonsAndInvoicesBothWaysThroughTheDialogs)
{
    SetUpHeadOfficeAndBranch();
    TDatenordner &zentrale = FZentrale;
    TDatenordner &filiale = FFiliale;
    const QString &zentraleOID = ZentraleOID;
    const QString &filialOID = FilialOID;
    Open(zentrale);
    FillIn(ZentraleDaten);
    Open(filiale);
    FillIn(FilialDaten);

    // the branch offers its head office at once and sends it its data
    const QString anZentrale = TransferFile(u"An die Zentrale.eda"_s);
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
    const QString anFiliale = TransferFile(u"An die Filiale.eda"_s);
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
}

// A standard report that the head office holds in a later version, and one new to the branch,
// exported with "Berichte" and taken at the branch ("Übernehmen", then "Ja" to the list of changed
// standard reports): each holds at the branch the definition the head office's has, the new one
// active where its report id had no active definition.
TEST_F(ZentraleUndFiliale, StandardReportsFromTheHeadOfficeArriveWithTheirDefinition)
{
    SetUpHeadOfficeAndBranch();
    const QString changed
        = FZentrale.Scalar(u"select min(OID) from BERICHT where OID starting with 'DEF00000' "
                           "and BERICHT_AKTIV = 'T'"_s);
    ASSERT_FALSE(changed.isEmpty());
    ASSERT_EQ(FFiliale.Scalar(u"select BERICHT_AKTIV from BERICHT where OID = '%1'"_s.arg(changed)), u"T"_s);
    FZentrale.Exec(u"update BERICHT set BERICHT_VERSION = BERICHT_VERSION + 1, BERICHTSOURCE = "
                   "BERICHTSOURCE || '<!-- Zentrale 2027 -->' where OID = '%1'"_s.arg(changed));
    FZentrale.Exec(u"insert into BERICHT (OID, BERICHT_RID, BERICHT_VERSION, NAME, BERICHTSOURCE) values "
                   "('DEF0000000029901', 29901, 12, 'Neu in der Zentrale', '<report version=\"12\"/>')"_s);
    FZentrale.Exec(u"execute procedure SET_BERICHT_AKTIV('DEF0000000029901')"_s);

    // the head office addresses the branch once a file from it arrived
    Send(FFiliale, FZentrale, ZentraleOID, FahrschulenRow);
    const QList<QStringList> conflicts = Send(FZentrale, FFiliale, FilialOID, BerichteRow);
    EXPECT_EQ(conflicts.size(), 1);
    const auto definition = [](const TDatenordner &ordner, const QString &oid) {
        return ordner.Scalar(u"select BERICHT_VERSION || '|' || NAME || '|' || BERICHTSOURCE from BERICHT "
                             "where OID = '%1'"_s.arg(oid));
    };
    for (const QString &oid : { changed, u"DEF0000000029901"_s }) {
        SCOPED_TRACE(oid.toStdString());
        EXPECT_FALSE(definition(FZentrale, oid).isEmpty());
        EXPECT_EQ(definition(FFiliale, oid).toStdString(), definition(FZentrale, oid).toStdString());
        EXPECT_EQ(FFiliale.Scalar(u"select BERICHT_AKTIV from BERICHT where OID = '%1'"_s.arg(oid)), u"T"_s);
    }
    EXPECT_TRUE(definition(FFiliale, changed).contains(u"Zentrale 2027"_s));
}

// Each installation's own branch is its own: "Fahrschulen" imported at the head office and at
// the branch, with the other's older copy of it, ask nothing about it and leave it as it was. The
// head office's row is marked as the head office's in its own database as in its organisation
// file, and a branch takes the head office's newer row from its newer organisation file.
TEST_F(ZentraleUndFiliale, EachInstallationKeepsItsOwnBranchAndTakesTheHeadOfficesFromItsFile)
{
    SetUpHeadOfficeAndBranch();
    const auto row = [](const TDatenordner &ordner, const QString &oid) {
        return ordner.Scalar(
            u"select NAME || '|' || coalesce(STRASSE, '') || '|' || coalesce(PLZ, '') || '|' || "
            "coalesce(ORT, '') || '|' || coalesce(TELEFON1, '') || '|' || ZENTRALE from FAHRSCHULE "
            "where OID = '%1'"_s.arg(oid));
    };
    EXPECT_EQ(row(FZentrale, ZentraleOID), u"Fahrschule Sonnenschein|Hauptstraße 12|89073|Ulm||T"_s);
    EXPECT_EQ(row(FFiliale, ZentraleOID), row(FZentrale, ZentraleOID));

    // the head office moves and writes its organisation anew; the branch takes it
    FZentrale.Setup({ u"--strasse=Münsterplatz 1"_s });
    ASSERT_EQ(FZentrale.ExitCode, 0);
    const QString neu = TransferFile(u"organisation-neu.lzo"_s);
    FZentrale.Setup({ u"--organisation-speichern"_s, neu }, Passphrase.toUtf8() + '\n');
    ASSERT_EQ(FZentrale.ExitCode, 0);
    const QString taken = FFiliale.Setup({ u"--organisation"_s, neu }, Passphrase.toUtf8() + '\n');
    ASSERT_EQ(FFiliale.ExitCode, 0) << taken.toStdString();
    EXPECT_EQ(row(FFiliale, ZentraleOID), u"Fahrschule Sonnenschein|Münsterplatz 1|89073|Ulm||T"_s);

    // each changes its telephone after the other holds a copy of its row
    QString zentraleVorher;
    EXPECT_EQ(Send(FFiliale, FZentrale, ZentraleOID, FahrschulenRow,
                  [&] {
                      FZentrale.Setup({ u"--telefon=0731 11 22 33"_s });
                      EXPECT_EQ(FZentrale.ExitCode, 0);
                      zentraleVorher = row(FZentrale, ZentraleOID);
                  }),
        QList<QStringList>())
        << "the head office's own row is its own";
    EXPECT_EQ(row(FZentrale, ZentraleOID), zentraleVorher);
    EXPECT_EQ(row(FZentrale, FilialOID), row(FFiliale, FilialOID));

    QString filialeVorher;
    const QList<QStringList> conflicts = Send(FZentrale, FFiliale, FilialOID, FahrschulenRow, [&] {
        FFiliale.Setup({ u"--telefon=0731 44 55 66"_s });
        EXPECT_EQ(FFiliale.ExitCode, 0);
        filialeVorher = row(FFiliale, FilialOID);
    });
    // asked only about the head office's row, which the branch then takes
    ASSERT_EQ(conflicts.size(), 1);
    EXPECT_TRUE(conflicts.at(0).contains(u"0731 11 22 33"_s)) << conflicts.at(0).join(u'|').toStdString();
    EXPECT_EQ(row(FFiliale, FilialOID), filialeVorher);
    EXPECT_EQ(row(FFiliale, ZentraleOID), row(FZentrale, ZentraleOID));
}

// A school of its own, with nothing but its master password and a price list entered on the
// screen, holds data of its own: another organisation's backup (a branch's) and organisation file
// are refused unless asked for on purpose, and its identity stays.
TEST_F(ZentraleUndFiliale, ASchoolWithAMasterPasswordAndAPriceListKeepsItsIdentity)
{
    SetUpHeadOfficeAndBranch();
    const QString backup = TransferFile(u"BE_Filiale.fdk"_s);
    FbBackupDatabase(FFiliale.params(), backup, false, {});

    TDatenordner schule;
    schule.Setup({ u"--name=Fahrschule Regenbogen"_s, u"--ort=Blaubeuren"_s });
    ASSERT_EQ(schule.ExitCode, 0);
    Open(schule);
    FillInTheWizard({});
    Start(schule);
    FModule->LoadBuchhaltungLists();
    Menu(u"btnExtras_Preisverwaltung"_s, [](QDialog &dialog) {
        if (auto *d = qobject_cast<TfrmPreisManager *>(&dialog)) {
            d->SelectModule(u"Allgemeine Daten"_s);
            auto *allgemein = qobject_cast<TfmPreisAllgemein *>(d->Seite(u"Allgemeine Daten"_s));
            ASSERT_TRUE(allgemein);
            TypeInto(allgemein->edtName, u"Regenbogen 2027"_s);
            ClickButton(d->btnOk);
            return;
        }
        auto *list = qobject_cast<TfrmPreislisteList *>(&dialog);
        ASSERT_TRUE(list) << dialog.metaObject()->className();
        list->ActionList->UpdateActions();
        list->actAddItem->Execute();
    });
    Close();
    ASSERT_EQ(schule.Scalar(u"select count(*) from PREIS_PREISLISTE"_s), u"1"_s);
    const auto identityOf = [&schule] {
        return schule.Scalar(
            u"select OID || ' ' || FAHRSCHULE_OID || ' ' || MASTERPASSWORT from INSTALLATION"_s);
    };
    const QString identity = identityOf();

    const QString restored = schule.Setup({ u"--wiederherstellen"_s, backup });
    EXPECT_NE(schule.ExitCode, 0) << restored.toStdString();
    EXPECT_TRUE(
        restored.contains(u"gehört zu einer anderen Organisation: zur Fahrschule \"Fahrschule Sonnenschein "
                          "Neu-Ulm\""_s))
        << restored.toStdString();
    EXPECT_TRUE(restored.contains(u"--fremde-organisation"_s)) << restored.toStdString();
    EXPECT_EQ(identityOf(), identity);

    const QString joined
        = schule.Setup({ u"--organisation"_s, Organisationsdatei() }, Passphrase.toUtf8() + '\n');
    EXPECT_NE(schule.ExitCode, 0) << joined.toStdString();
    EXPECT_TRUE(joined.contains(u"Diese Installation enthält schon eigene Daten (ein Master-Passwort, "
                                "Preislisten: 1)"_s))
        << joined.toStdString();
    EXPECT_EQ(identityOf(), identity);

    const QString taken = schule.Setup({ u"--wiederherstellen"_s, backup, u"--fremde-organisation"_s });
    EXPECT_EQ(schule.ExitCode, 0) << taken.toStdString();
    EXPECT_EQ(schule.Scalar(u"select FAHRSCHULE_OID from INSTALLATION"_s), FilialOID);
}
