// The page "Konto" of the learner overview, opened through the side bar on a real database:
// generated cost items in their groups, extra costs and credits, a new invoice that takes every
// open item, the normal and the final invoice printed (PDF read back), the print date only after
// a real print, and the account status.
#include "QuestionDefaults.h"
#include "UebersichtTestSupport.h"

#include "DataModules/dm_Report.h"
#include "DataModules/dm_ReportData.h"
#include "DataModules/u_Rechnungsbericht.h"
#include "Gui/Uebersicht/fm_UebersichtKonto.h"
#include "Gui/Uebersicht/frm_Uebersicht.h"
#include "Gui/Uebersicht/frm_UebersichtKontostatus.h"
#include "Gui/Uebersicht/frm_UebersichtKostenposten.h"
#include "Gui/Uebersicht/frm_UebersichtRechnungEx.h"
#include "Gui/Uebersicht/frm_UebersichtRechnungList.h"
#include "Gui/Uebersicht/frm_UebersichtRechung.h"
#include "Gui/Uebersicht/frm_UebersichtWiederholungsbetrag.h"
#include "Gui/Uebersicht/frm_UebersichtZusatzkosten.h"
#include "Gui/Uebersicht/u_PostenManager.h"
#include "Gui/frm_Main.h"
#include "LayoutCheck.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_Preis_PreislisteBOM.h"
#include "Models/u_Preis_ZusatzkostenBOM.h"
#include "Platform/Persistence/Visitor.h"
#include "Platform/Report/ReportPreview.h"
#include "Platform/Report/ReportServices.h"
#include "Platform/Rtl/Color.h"
#include "Platform/Widgets/Forms.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <limits>

using namespace Qt::StringLiterals;

/// The text of a PDF through pdftotext (the report tests' helper).
QString PdfText(const QByteArray &pdf);

namespace {

Currency Cents(qint64 cents)
{
    return Currency::FromRaw(cents * 100);
}

/// "Sonstige Kosten hinzufügen..." of the page with text and amount typed; true when stored.
bool AddZusatzkosten(TfmUebersichtKonto *page, const QString &text, const QString &betrag)
{
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &dlg = static_cast<TfrmUebersichtZusatzkosten &>(d);
        dlg.cbbBuchtext->Combo()->setEditText(text);
        TypeInto(dlg.edtBetrag, betrag);
        LeaveEditor(dlg.edtBetrag);
        dlg.btnOk->click();
    });
    return page->actAddZusatzkosten->Execute() && presenter.Count() == 1;
}

/// The page's row of the item whose text starts with text.
QTreeWidgetItem *KontoRow(const TfmUebersichtKonto *page, const QString &text)
{
    for (int g = 0; g < page->vstKosten->topLevelItemCount(); ++g)
        for (int i = 0; i < page->vstKosten->topLevelItem(g)->childCount(); ++i)
            if (page->vstKosten->topLevelItem(g)->child(i)->text(1).startsWith(text))
                return page->vstKosten->topLevelItem(g)->child(i);
    ADD_FAILURE() << "no row " << text.toStdString();
    return nullptr;
}

// Records the previews; in the preview the user prints when Drucken is set (the printer
// fails with DruckerFehler), after VorDemDrucken ran (another workstation storing while the
// preview shows), and writes the file PdfDatei when it is given.
class TKontoReportServices : public TReportServices
{
public:
    bool Drucken = false;
    bool DruckerFehler = false;
    std::function<void()> VorDemDrucken;
    QString PdfDatei;
    QList<QByteArray> Pdfs;
    void ShowPreview(const TPreparedReport &report, const TPreviewOptions &options, QWidget *) override
    {
        QBuffer pdf;
        ExportReportPdf(report, &pdf);
        Pdfs << pdf.data();
        TReportPreview preview;
        preview.SetReport(report, options);
        if (!PdfDatei.isEmpty())
            preview.ExportPdf();
        if (Drucken && VorDemDrucken)
            VorDemDrucken();
        if (Drucken)
            preview.Print();
    }
    bool Print(const TPreparedReport &, const TPrintOptions &, QWidget *) override { return !DruckerFehler; }
    QString AskPdfFileName(QWidget *, const QString &) override { return PdfDatei; }
    QString EditText(const TEditRequest &request) override { return request.Text; }
    void ShowError(QWidget *, const QString &message) override { Fehler << message; }
    QStringList Fehler;
};

class Konto : public UebersichtFixture
{
protected:
    void SetUp() override
    {
        UebersichtFixture::SetUp();
        auto services = std::make_unique<TKontoReportServices>();
        Services = services.get();
        SetReportServices(std::move(services));
        FReport->SetPictureFolders({});
        InstallStandardBerichte();

        auto *liste = new TPreisliste;
        TPreisDaten &d = liste->PreisDaten();
        d.GrundbetragPreis().SetGrundbetrag(Cents(11900));
        d.GrundbetragPreis().SetMwStSatz(19);
        d.GrundbetragPreis().SetWiederholungDivisor(2);
        TFahrstundePreis &b = *d.FahrstundePreise().FindByKlasse(fskB);
        b.SetUebungsfahrt(Cents(6000));
        b.SetUebungsfahrtMwStSatz(19);
        TPruefungPreis &pb = *d.PruefungPreise().FindByKlasse(fskB);
        pb.SetTheoriepruefung(Cents(1070));
        pb.SetTheoriepruefungMwStSatz(7);
        preislisteOID = Preisliste(liste);
        ausbildungOID = BAusbildung(u"Zoë"_s, u"Müller-Lüdenscheidt"_s, preislisteOID);

        TPraxisfahrstunde f;
        f.SetAusbildungOID(ausbildungOID);
        f.SetFahrtart(u"F"_s);
        f.SetKlasse(fskB);
        f.SetDauer(90);
        f.SetDatum(EncodeDate(2024, 3, 1));
        f.Save();
        TPruefungstermin p;
        p.SetAusbildungOID(ausbildungOID);
        p.SetKlasse(fskB);
        p.SetPruefart(u"T"_s);
        p.SetDatum(EncodeDate(2024, 3, 10));
        p.Save();
    }
    void TearDown() override
    {
        form.reset();
        SetReportServices(nullptr);
        UebersichtFixture::TearDown();
    }

    /// Two theory exams of class B for the training, on 12 and 14 March 2024; their OIDs.
    QStringList SaveTwoTheoryExams() const
    {
        QStringList oids;
        for (const TDateTime datum : { EncodeDate(2024, 3, 12), EncodeDate(2024, 3, 14) }) {
            TPruefungstermin p;
            p.SetAusbildungOID(ausbildungOID);
            p.SetKlasse(fskB);
            p.SetPruefart(u"T"_s);
            p.SetDatum(datum);
            p.Save();
            oids << p.OIDAsString();
        }
        return oids;
    }

    /// Chooses the side-bar entry, makes the training current and opens the page "Konto".
    TfmUebersichtKonto *Open()
    {
        LoginAs(nullptr);
        form = std::make_unique<TfrmMain>();
        Q_EMIT form->SideBar->itemClicked(form->SideBar->item(1));
        auto *m = qobject_cast<TfrmUebersicht *>(form->CurrentModule());
        if (!m)
            return nullptr;
        m->vlvAusbildung->SelectByOID(ausbildungOID, false);
        QTest::keyClick(m->vlvAusbildung->Tree(), Qt::Key_Return);
        for (QToolButton *button : m->PageButtons())
            if (button->text() == u"Konto"_s)
                button->click();
        return m->findChild<TfmUebersichtKonto *>();
    }

    static QStringList Rows(const QTreeWidget *tree)
    {
        QStringList rows;
        for (int g = 0; g < tree->topLevelItemCount(); ++g) {
            const QTreeWidgetItem *group = tree->topLevelItem(g);
            rows << group->text(1) + u' ' + group->text(2);
            for (int i = 0; i < group->childCount(); ++i)
                if (!group->child(i)->isHidden())
                    rows << u"  "_s + group->child(i)->text(1) + u' ' + group->child(i)->text(2);
        }
        return rows;
    }

    QString Scalar1(const QString &sql) { return Scalar(sql, ausbildungOID); }
    /// An invoice with every open item, made by "Rechnung hinzufügen..." of the page.
    void RechnungMitAllenPosten(TfmUebersichtKonto *page)
    {
        ScopedModalPresenter presenter(
            [](QDialog &d) { static_cast<TfrmUebersichtRechung &>(d).btnOk->click(); });
        ASSERT_TRUE(page->actAddRechnung->Execute());
    }
    /// The same invoice, printed from the page; its number.
    QString GedruckteRechnungMitAllenPosten(TfmUebersichtKonto *page)
    {
        RechnungMitAllenPosten(page);
        Services->Drucken = true;
        EXPECT_TRUE(page->actPrintNormalrechnung->Execute());
        return FormatRechnungsnummer(GetOptions().DefaultRechnungsPattern(), 1);
    }

    TKontoReportServices *Services = nullptr;
    std::unique_ptr<TdmReportData> FReportData = std::make_unique<TdmReportData>();
    std::unique_ptr<TdmReport> FReport = std::make_unique<TdmReport>(FReportData.get());
    QString preislisteOID, ausbildungOID;
    std::unique_ptr<TfrmMain> form;
};

} // namespace

// The page generates the training's items and shows them in their groups with the sums; an
// extra cost and a credit join "Sonstige Kosten".
TEST_F(Konto, GeneratesGroupsAndAddsExtraCostsAndCredits)
{
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    EXPECT_EQ(Rows(page->vstKosten),
        (QStringList { u"Grundbeträge (119,00 €)"_s, u"  Grundbetrag für die Klasse(n) B 119,00 €"_s,
            u"Praxisstunden (120,00 €)"_s,
            u"  Übungsstunde für Klasse B am 01.03.2024 Dauer: 2 Std. (60,00 €/Std.) 120,00 €"_s,
            u"Prüfungen (10,70 €)"_s,
            u"  Vorstellungsentgeld zur theoretischen Prüfung am 10.03.2024 10,70 €"_s,
            u"Sonstige Kosten (0,00 €)"_s }))
        << Rows(page->vstKosten).join(u'\n').toStdString();
    EXPECT_EQ(page->lblInfo->text(), u"Gesamtsumme: 249,70 €"_s);
    EXPECT_EQ(Scalar1(u"select count(*) from KOSTENPOSTEN where AUSBILDUNG_OID = :P1"_s), u"3"_s);

    const struct
    {
        const char *name;
        QString text, betrag;
        Currency stored;
    } cases[] = {
        { "an extra cost", u"Lehrmaterial"_s, u"25"_s, Cents(2500) },
        { "a credit entered negative", u"Gutschrift Rabatt"_s, u"-10"_s, Cents(-1000) },
    };
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedModalPresenter presenter([&](QDialog &d) {
            auto &dlg = static_cast<TfrmUebersichtZusatzkosten &>(d);
            EXPECT_TRUE(dlg.rbSteuerNormal->isChecked());
            dlg.cbbBuchtext->Combo()->setEditText(c.text);
            TypeInto(dlg.edtBetrag, c.betrag);
            LeaveEditor(dlg.edtBetrag);
            EXPECT_FALSE(dlg.edtBetrag->Text().startsWith(u'-'));
            EXPECT_EQ(dlg.cbbBuchtyp->ItemIndex(), c.stored < Currency() ? 1 : 0);
            dlg.btnOk->click();
        });
        ASSERT_TRUE(page->actAddZusatzkosten->Execute());
        EXPECT_EQ(Scalar(u"select BETRAG from KOSTENPOSTEN where BUCHTEXT = :P1"_s, c.text).toDouble(),
            c.stored.ToDouble());
    }
    EXPECT_EQ(Texts(messages), QStringList());
    EXPECT_EQ(page->vstKosten->topLevelItem(3)->text(2), u"(15,00 €)"_s);
    EXPECT_EQ(page->lblInfo->text(), u"Gesamtsumme: 264,70 €"_s);
    // the base fee and the generated items cannot be deleted; an extra cost can
    page->vstKosten->setCurrentItem(page->vstKosten->topLevelItem(0)->child(0));
    EXPECT_FALSE(page->actDeleteItem->isVisible());
    page->vstKosten->setCurrentItem(page->vstKosten->topLevelItem(3)->child(0));
    EXPECT_TRUE(page->actDeleteItem->isVisible());
}

// An extra cost is stored only with a VAT rate from 0 to 100 % and an amount in cents: an
// impossible rate or a fraction of a cent keeps the dialog open with the message, whichever way
// OK is given, and nothing is stored.
TEST_F(Konto, AnExtraCostTakesARateFromZeroToHundredAndAnAmountInCents)
{
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    const QString satzMeldung = u"Der Mehrwertsteuersatz muss zwischen 0 und 100 % liegen."_s;
    const struct
    {
        const char *name;
        QString betrag, satz; // an empty rate: "normaler Mehrwertsteuersatz"
        TOkWay way;
        QString meldung; // empty: stored
    } cases[] = {
        { "-19 % by mouse", u"25"_s, u"-19"_s, TOkWay::Mouse, satzMeldung },
        { "250 % by Enter", u"25"_s, u"250"_s, TOkWay::Enter, satzMeldung },
        { "-100 % by Alt+O", u"25"_s, u"-100"_s, TOkWay::Accelerator, satzMeldung },
        { "half a cent by Enter", u"10,005"_s, {}, TOkWay::Enter,
            u"Der Betrag darf höchstens 2 Nachkommastellen haben."_s },
        { "100 % by mouse", u"25"_s, u"100"_s, TOkWay::Mouse, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
        const QString text = u"Zusatz "_s + QString::fromLatin1(c.name);
        bool offen = false;
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            auto &d = static_cast<TfrmUebersichtZusatzkosten &>(dialog);
            ShowActive(&d);
            TypeWithFocus(d.cbbBuchtext, text);
            if (!c.satz.isEmpty()) {
                QTest::mouseClick(d.rbSteuerAndere, Qt::LeftButton);
                TypeWithFocus(d.edtSteuersatz, c.satz);
            }
            TypeWithFocus(d.edtBetrag, c.betrag);
            PressWay(d, d.btnOk, c.way);
            offen = d.isVisible() && d.result() == 0;
            if (offen)
                d.reject();
        });
        page->actAddZusatzkosten->Execute();
        EXPECT_EQ(offen, !c.meldung.isEmpty());
        EXPECT_EQ(Texts(messages), c.meldung.isEmpty() ? QStringList() : QStringList { c.meldung });
        EXPECT_EQ(Scalar(u"select count(*) from KOSTENPOSTEN where BUCHTEXT = :P1"_s, text),
            c.meldung.isEmpty() ? u"1"_s : u"0"_s);
    }
    EXPECT_EQ(
        Scalar(u"select STEUERSATZ from KOSTENPOSTEN where BUCHTEXT = :P1"_s, u"Zusatz 100 % by mouse"_s)
            .toDouble(),
        100.0);
}

// A new invoice takes every open item; only the normal and the final invoice that were really
// printed get their print date; the PDF shows the lines, each VAT rate and the total.
TEST_F(Konto, CreatesAnInvoiceAndPrintsItAsNormalAndFinalInvoice)
{
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    const QString nummer = FormatRechnungsnummer(GetOptions().DefaultRechnungsPattern(), 1);
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    {
        ScopedModalPresenter presenter([&](QDialog &d) {
            auto &dlg = static_cast<TfrmUebersichtRechung &>(d);
            EXPECT_EQ(dlg.edtRechnungNummer->Text(), nummer);
            dlg.btnOk->click();
        });
        ASSERT_TRUE(page->actAddRechnung->Execute());
    }
    EXPECT_EQ(GetOptions().LFDRechnungsnummer(), 1);
    EXPECT_EQ(Scalar1(u"select count(*) from KOSTENPOSTEN k join RECHNUNG r on r.OID = k.RECHNUNG_OID "
                      u"where k.AUSBILDUNG_OID = :P1"_s),
        u"3"_s);
    EXPECT_EQ(page->cbUebersicht->Text(), nummer); // the new invoice is chosen
    EXPECT_FALSE(page->actAddRechnung->isEnabled()); // nothing open any more

    const auto druckdatum = [&] {
        return Scalar1(
            u"select count(*) from RECHNUNG where AUSBILDUNG_OID = :P1 and DRUCKDATUM > '1900-01-01'"_s);
    };
    Services->Drucken = false; // the preview alone
    ASSERT_TRUE(page->actPrintNormalrechnung->Execute());
    EXPECT_EQ(druckdatum(), u"0"_s);
    Services->Drucken = true;
    ASSERT_TRUE(page->actPrintNormalrechnung->Execute());
    EXPECT_EQ(druckdatum(), u"1"_s);
    ASSERT_EQ(Services->Pdfs.size(), 2);
    const QString normal = PdfText(Services->Pdfs.last());
    for (const QString &expected : { u"Rechnung"_s, nummer, u"Grundbetrag für die Klasse(n) B"_s,
             u"Übungsstunde, Klasse B: 2 Std. (60,00 €/Std.)"_s, u"Rechnungsbetrag  249,70 €"_s,
             u"darin enthaltene Mehrwertsteuer 19 % auf 200,84 € netto  38,16 €"_s,
             u"darin enthaltene Mehrwertsteuer 7 % auf 10,00 € netto  0,70 €"_s })
        EXPECT_TRUE(normal.contains(expected)) << expected.toStdString() << "\n" << normal.toStdString();

    ASSERT_TRUE(page->actPrintAbschlussrechnung->Execute());
    const QString abschluss = PdfText(Services->Pdfs.last());
    for (const QString &expected :
        { u"Abschlussrechnung"_s, u"Gesamtbetrag  249,70 €"_s, u"Restbetrag  249,70 €"_s })
        EXPECT_TRUE(abschluss.contains(expected)) << expected.toStdString() << "\n"
                                                  << abschluss.toStdString();
    EXPECT_EQ(Texts(messages), QStringList());
    EXPECT_EQ(page->cbUebersicht->ItemAt(1).ImageIndex, 1); // printed
}

// With print copies asked for, every print of an invoice leaves its own archive beside the
// earlier ones, never over them.
TEST_F(Konto, PrintCopiesNeverOverwriteAnEarlierCopy)
{
    QTemporaryDir kopien;
    TDruckkopienSettings &druckkopien = *GetOptions().Druckkopien();
    druckkopien.SetSavePrintCopyRechnung(true);
    druckkopien.SetPrintCopiesFilePathPatternRechnung(kopien.path());
    druckkopien.SetPrintCopiesFileNamePatternRechnung(u"<FSNachname>_<FSVorname>"_s);
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    RechnungMitAllenPosten(page);
    Services->Drucken = true;
    ASSERT_TRUE(page->actPrintNormalrechnung->Execute());
    ASSERT_TRUE(page->actPrintNormalrechnung->Execute());
    EXPECT_EQ(QDir(kopien.path()).entryList(QDir::Files, QDir::Name),
        (QStringList { u"Müller-Lüdenscheidt_Zoë.zip"_s, u"Müller-Lüdenscheidt_Zoë_1.zip"_s }));
    EXPECT_EQ(Texts(messages), QStringList());
}

// Whatever marks the invoice printed leaves its print copy: a print, and a PDF written from the
// preview; the preview alone leaves neither.
TEST_F(Konto, EveryWayThatMarksTheInvoicePrintedLeavesItsPrintCopy)
{
    QTemporaryDir ablage;
    const QString pdf = ablage.filePath(u"Rechnung.pdf"_s);
    const struct
    {
        const char *Name;
        bool Drucken;
        QString PdfDatei, Gedruckt;
        QStringList Kopien;
    } cases[] = {
        { "preview alone", false, {}, u"0"_s, {} },
        { "PDF written", false, pdf, u"1"_s, { u"Müller-Lüdenscheidt_Zoë.zip"_s } },
        { "printed", true, {}, u"1"_s, { u"Müller-Lüdenscheidt_Zoë.zip"_s } },
    };
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    RechnungMitAllenPosten(page);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir kopien;
        TDruckkopienSettings &druckkopien = *GetOptions().Druckkopien();
        druckkopien.SetSavePrintCopyRechnung(true);
        druckkopien.SetPrintCopiesFilePathPatternRechnung(kopien.path());
        druckkopien.SetPrintCopiesFileNamePatternRechnung(u"<FSNachname>_<FSVorname>"_s);
        Services->Drucken = c.Drucken;
        Services->PdfDatei = c.PdfDatei;
        ASSERT_TRUE(page->actPrintNormalrechnung->Execute());
        EXPECT_EQ(Scalar(u"select count(*) from RECHNUNG where DRUCKDATUM > '1900-01-01'"_s), c.Gedruckt);
        EXPECT_EQ(QDir(kopien.path()).entryList(QDir::Files, QDir::Name), c.Kopien);
    }
    EXPECT_EQ(Texts(messages), QStringList());
}

// A name pattern that gives nothing for a learner without first name makes no copy, says so
// before the preview, and leaves nothing beside the folder; the invoice is printed all the same.
TEST_F(Konto, APrintCopyNameThatExpandsToNothingMakesNoCopyBesideTheFolder)
{
    QTemporaryDir berichte;
    const QString rechnungen = berichte.filePath(u"Rechnungen"_s);
    ASSERT_TRUE(QDir().mkpath(rechnungen));
    TDruckkopienSettings &druckkopien = *GetOptions().Druckkopien();
    druckkopien.SetSavePrintCopyRechnung(true);
    druckkopien.SetPrintCopiesFilePathPatternRechnung(rechnungen);
    ausbildungOID = BAusbildung({}, u"Ohnevorname"_s, preislisteOID);
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    RechnungMitAllenPosten(page);
    const QString noName = u"Das Muster für den Dateinamen der PDF-Druckkopie ergibt für diesen Fahrschüler "
                           u"keinen Namen.\nEs wird keine Druckkopie erstellt.\n\nDie Vorgaben finden Sie in "
                           u"den Einstellungen unter Optionen/Druckkopien."_s;
    const struct
    {
        const char *name;
        QString pattern;
        QStringList copies;
        QStringList messages;
    } cases[] = {
        { "the first name alone", u"<FSVorname>"_s, {}, { noName } },
        { "only separators around it", u"_<FSVorname>_"_s, {}, { noName } },
        { "the surname beside it", u"<FSNachname>_<FSVorname>"_s, { u"Ohnevorname.zip"_s }, {} },
    };
    Services->Drucken = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype told = messages.Requests().size();
        const qsizetype printed = Services->Pdfs.size();
        druckkopien.SetPrintCopiesFileNamePatternRechnung(c.pattern);
        ASSERT_TRUE(page->actPrintNormalrechnung->Execute());
        EXPECT_EQ(Services->Pdfs.size(), printed + 1);
        EXPECT_EQ(Texts(messages).mid(told), c.messages);
        EXPECT_EQ(QDir(berichte.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList { u"Rechnungen"_s });
        EXPECT_EQ(QDir(rechnungen).entryList(QDir::Files), c.copies);
    }
}

// A repeated theory exam gets its repeat amount: the first exam is no repetition, the fee is
// the price list's base fee through its divisor, at the base fee's VAT rate; the amount can be
// deleted again.
TEST_F(Konto, RepeatAmountOfARepeatedTheoryExam)
{
    auto *liste = qobject_cast<TPreisliste *>(Module().Cached<TPreislisteList>()->Find(preislisteOID));
    ASSERT_TRUE(liste);
    liste->PreisDaten().GrundbetragPreis().SetMwStSatz(7); // not the default rate
    const QStringList wiederholungen = SaveTwoTheoryExams();
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->actWiederholungsbetrag->isVisible());
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &dlg = static_cast<TfrmUebersichtWiederholungsbetrag &>(d);
        EXPECT_EQ(dlg.cbPruefungen->Items(),
            (QStringList { u"Klasse B (12.03.2024)"_s, u"Klasse B (14.03.2024)"_s }));
        EXPECT_EQ(dlg.cbPruefungen->ItemIndex(), -1); // two left: nothing chosen
        dlg.btnOk->click(); // refused: no exam
        EXPECT_TRUE(d.isVisible());
        Choose(dlg.cbPruefungen, 1);
        EXPECT_EQ(dlg.edtBetrag->Value(), Cents(5950));
        dlg.btnOk->click();
    });
    ASSERT_TRUE(page->actWiederholungsbetrag->Execute());
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_TRUE(
        messages.Requests().first().Text.contains(u"Das Eingabefeld \"Prüfungen\" darf nicht leer sein."_s));
    EXPECT_EQ(
        Scalar(
            u"select KATEGORIE || '/' || BETRAG || '/' || BUCHTEXT from KOSTENPOSTEN where QUELLLINK_OID = :P1 and KATEGORIE = 'G'"_s,
            wiederholungen.at(1)),
        u"G/59.5000/Wiederholungsbetrag für die Klasse B (14.03.2024)"_s);
    EXPECT_EQ(Scalar(u"select STEUERSATZ from KOSTENPOSTEN where QUELLLINK_OID = :P1 and KATEGORIE = 'G'"_s,
                  wiederholungen.at(1))
                  .toDouble(),
        7.0);
    EXPECT_EQ(page->vstKosten->topLevelItem(0)->text(2), u"(178,50 €)"_s);
    EXPECT_TRUE(page->actDeleteItem->isVisible()); // the new row is focused
    ASSERT_TRUE(page->actDeleteItem->Execute());
    EXPECT_EQ(Scalar(u"select count(*) from KOSTENPOSTEN where QUELLLINK_OID = :P1 and KATEGORIE = 'G'"_s,
                  wiederholungen.at(1)),
        u"0"_s);
    EXPECT_EQ(page->vstKosten->topLevelItem(0)->text(2), u"(119,00 €)"_s);
}

// Each class has a first theory exam of its own, which is no repetition: with the theory exams
// B 10.03. and A 12.03. nothing repeats; B 14.03. repeats B's, and is the only exam offered,
// chosen at once, though A's first exam came after B's first.
TEST_F(Konto, OnlyALaterExamOfTheSameClassIsARepetition)
{
    {
        TAusbildung a;
        a.SetOIDAsString(ausbildungOID);
        a.Read();
        a.SetKlassenBeantragt(KlasseBit(fskA) | KlasseBit(fskB));
        a.SetDirty(true);
        a.Save();
    }
    const auto theorie = [&](TFSKlasse klasse, TDateTime datum) {
        TPruefungstermin p;
        p.SetAusbildungOID(ausbildungOID);
        p.SetKlasse(klasse);
        p.SetPruefart(u"T"_s);
        p.SetDatum(datum);
        p.Save();
        return p.OIDAsString();
    };
    theorie(fskA, EncodeDate(2024, 3, 12));
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->actWiederholungsbetrag->isVisible()) << "two first exams";
    form.reset();

    const QString wiederholung = theorie(fskB, EncodeDate(2024, 3, 14));
    page = Open();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->actWiederholungsbetrag->isVisible());
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &dlg = static_cast<TfrmUebersichtWiederholungsbetrag &>(d);
        EXPECT_EQ(dlg.cbPruefungen->Items(), QStringList { u"Klasse B (14.03.2024)"_s });
        EXPECT_EQ(dlg.cbPruefungen->ItemIndex(), 0);
        ClickButton(dlg.btnOk);
    });
    ASSERT_TRUE(page->actWiederholungsbetrag->Execute());
    EXPECT_EQ(Texts(messages), QStringList());
    EXPECT_EQ(Scalar(u"select BUCHTEXT from KOSTENPOSTEN where KATEGORIE = 'G' and QUELLLINK_OID = :P1"_s,
                  wiederholung),
        u"Wiederholungsbetrag für die Klasse B (14.03.2024)"_s);
    EXPECT_FALSE(page->actWiederholungsbetrag->isVisible()) << "nothing left to repeat";
}

// A repeat fee beyond the money range (a stored base fee through a divisor of one half) shows
// the German message instead of an amount; no exam stays chosen, so OK refuses, and nothing is
// stored.
TEST_F(Konto, ARepeatAmountBeyondTheMoneyRangeShowsTheMessage)
{
    auto *liste = qobject_cast<TPreisliste *>(Module().Cached<TPreislisteList>()->Find(preislisteOID));
    ASSERT_TRUE(liste);
    TGrundbetragPreis &g = liste->PreisDaten().GrundbetragPreis();
    g.SetGrundbetrag(Currency::FromRaw(std::numeric_limits<int64_t>::max() / 2 + 1));
    g.SetWiederholungDivisor(0.5f);
    SaveTwoTheoryExams();
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    const QString posten = Scalar(u"select count(*) from KOSTENPOSTEN"_s);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &dlg = static_cast<TfrmUebersichtWiederholungsbetrag &>(d);
        Choose(dlg.cbPruefungen, 1);
        ASSERT_EQ(messages.Requests().size(), 1);
        EXPECT_EQ(messages.Requests().first().Text, u"Der Betrag ist zu groß."_s);
        EXPECT_EQ(dlg.cbPruefungen->ItemIndex(), -1);
        EXPECT_EQ(dlg.edtBetrag->Value(), Currency());
        dlg.btnOk->click(); // refused: no exam
        EXPECT_TRUE(d.isVisible());
        d.reject();
    });
    page->actWiederholungsbetrag->Execute();
    ASSERT_EQ(messages.Requests().size(), 2);
    EXPECT_TRUE(
        messages.Requests().at(1).Text.contains(u"Das Eingabefeld \"Prüfungen\" darf nicht leer sein."_s));
    EXPECT_EQ(Scalar(u"select count(*) from KOSTENPOSTEN"_s), posten);
}

// Items that add up beyond the money range (rows that came by import, each within its column)
// leave the account open: each shows its amount, the sums show their true total, and the items
// can be deleted until the account adds up again.
TEST_F(Konto, AnAccountWhoseItemsAddUpBeyondTheMoneyRangeOpensAndItsItemsCanBeDeleted)
{
    const Currency hoechster = Currency::FromRaw(999999999999999900); // 99.999.999.999.999,99 €
    for (int i = 0; i < 10; ++i) {
        TKostenposten k;
        k.SetAusbildungOID(ausbildungOID);
        k.SetKategorie(u"K"_s);
        k.SetBuchtext(u"Import %1"_s.arg(i));
        k.SetBetrag(hoechster);
        k.SetSteuersatz(19);
        k.Save();
    }
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    QTreeWidgetItem *sonstige = page->vstKosten->topLevelItem(3);
    ASSERT_TRUE(sonstige);
    EXPECT_EQ(sonstige->childCount(), 10);
    EXPECT_EQ(sonstige->text(2), u"(999.999.999.999.999,90 €)"_s);
    EXPECT_EQ(page->lblInfo->text(), u"Gesamtsumme: 1.000.000.000.000.249,60 €"_s);
    {
        QString text;
        ScopedModalPresenter presenter([&](QDialog &d) {
            text = static_cast<TfrmUebersichtKontostatus &>(d).WPRichText->toPlainText().simplified();
            d.reject();
        });
        page->btnKontostatus->click();
        for (const QString &expected : { u"Gesamtsumme aller Forderungen: 1.000.000.000.000.249,60 €"_s,
                 u"Ausstehende Zahlungen: 1.000.000.000.000.249,60 €"_s })
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    }
    for (int i = 0; i < 9; ++i) {
        page->vstKosten->setCurrentItem(sonstige->child(0));
        ASSERT_TRUE(page->actDeleteItem->isVisible());
        ASSERT_TRUE(page->actDeleteItem->Execute());
    }
    EXPECT_EQ(Scalar1(u"select count(*) from KOSTENPOSTEN where KATEGORIE = 'K' and AUSBILDUNG_OID = :P1"_s),
        u"1"_s);
    EXPECT_EQ(sonstige->text(2), u"(99.999.999.999.999,99 €)"_s);
    EXPECT_FALSE(Texts(messages).join(u'|').contains(u"zu groß"_s))
        << Texts(messages).join(u'|').toStdString();
}

// An extra-cost template whose text is longer than the item's text, picked from the open list
// with the mouse, brings its amount and its rate; the item keeps the first 80 characters.
TEST_F(Konto, ALongExtraCostTemplatePickedByMouseBringsAmountAndRate)
{
    const QString text = u"Intensivkurs Gefahrenlehre für Fahranfänger mit Übungsbogen, "
                         u"Lernsoftware und Fahrsimulator (2 Tage)"_s;
    ASSERT_EQ(text.size(), 100);
    TZusatzkosten vorlage;
    vorlage.SetBuchtext(text);
    vorlage.SetBetrag(Cents(12345));
    vorlage.SetSteuersatz(7);
    vorlage.Save();
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &dlg = static_cast<TfrmUebersichtZusatzkosten &>(d);
        QComboBox *combo = dlg.cbbBuchtext->Combo();
        QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(combo->width() - 6, combo->height() / 2));
        QAbstractItemView *list = combo->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
        // a release right after the list opened belongs to the opening click
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        const QRect cell = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_TRUE(dlg.rbSteuerAndere->isChecked());
        EXPECT_EQ(dlg.edtBetrag->Value(), Cents(12345));
        QTest::mouseClick(dlg.btnOk, Qt::LeftButton);
    });
    ASSERT_TRUE(page->actAddZusatzkosten->Execute());
    EXPECT_EQ(Texts(messages), QStringList());
    const QString where = u" from KOSTENPOSTEN where KATEGORIE = 'K' and AUSBILDUNG_OID = :P1"_s;
    EXPECT_EQ(Scalar1(u"select BUCHTEXT"_s + where), text.left(80));
    EXPECT_EQ(Scalar1(u"select BETRAG"_s + where), u"123.4500"_s);
    EXPECT_EQ(Scalar1(u"select STEUERSATZ"_s + where).toDouble(), 7.0);
}

// A menu item or tool button of the page runs its action once: one dialog, one toggle.
TEST_F(Konto, ActionsTriggeredFromTheMenuRunOnce)
{
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->pmRechnungen->actions().contains(page->actDruckFilialeBV));
    page->actDruckFilialeBV->trigger();
    EXPECT_TRUE(GetOptions().DruckKontodatenFiliale());
    EXPECT_TRUE(page->actDruckFilialeBV->isChecked());
    page->actDruckFilialeBV->trigger();
    EXPECT_FALSE(GetOptions().DruckKontodatenFiliale());

    int geoeffnet = 0;
    ScopedModalPresenter presenter([&](QDialog &d) {
        ++geoeffnet;
        static_cast<TfrmUebersichtRechung &>(d).btnOk->click();
    });
    page->actAddRechnung->trigger();
    EXPECT_EQ(geoeffnet, 1);
    EXPECT_EQ(Scalar1(u"select count(*) from RECHNUNG where AUSBILDUNG_OID = :P1"_s), u"1"_s);
    EXPECT_EQ(GetOptions().LFDRechnungsnummer(), 1);
}

// The account status shows claims, payments and what is outstanding, and the invoice table.
TEST_F(Konto, AccountStatusShowsOutstandingPaymentsAndInvoices)
{
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    QString text;
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &dlg = static_cast<TfrmUebersichtKontostatus &>(d);
        text = dlg.WPRichText->toPlainText().simplified();
        dlg.btnCancel->click();
    });
    page->btnKontostatus->click();
    for (const QString &expected :
        { u"Aktueller Kontostand: Müller-Lüdenscheidt, Zoë"_s, u"Gesamtsumme aller Forderungen: 249,70 €"_s,
            u"Gesamtsumme aller Zahlungen: 0,00 €"_s, u"Ausstehende Zahlungen: 249,70 €"_s, u"Rech.Datum"_s,
            u"Offene Rechnungsbeträge: 0,00 €"_s, u"Stand: 15.03.2024"_s })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
}

// "Drucken..." of the account status prints the claims as stored at the print: another
// workstation adds an item while the dialog is open; the document shows it too.
TEST_F(Konto, AccountStatusPrintsTheClaimsStoredAtThePrint)
{
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(u"Kontostatus.pdf"_s);
    QString shown;
    ScopedModalPresenter presenter([&](QDialog &d) {
        if (auto *print = qobject_cast<QPrintDialog *>(&d)) {
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(pdf);
            print->QDialog::accept(); // OK without the platform dialog's printer settings

            return;
        }
        auto &dlg = static_cast<TfrmUebersichtKontostatus &>(d);
        Exec(u"insert into KOSTENPOSTEN (OID, AUSBILDUNG_OID, KATEGORIE, BUCHTEXT, BETRAG, STEUERSATZ) "
             u"values ('00000000000000K9', :P1, 'K', 'Nachtrag', 50, 19)"_s,
            { ausbildungOID }); // the other workstation
        dlg.btnDrucken->click();
        shown = dlg.WPRichText->toPlainText().simplified();
        dlg.btnCancel->click();
    });
    page->btnKontostatus->click();
    EXPECT_TRUE(shown.contains(u"Gesamtsumme aller Forderungen: 299,70 €"_s)) << shown.toStdString();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = PdfText(file.readAll());
    EXPECT_TRUE(text.contains(u"299,70"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"249,70"_s)) << text.toStdString();
}

// The invoice lines of a credit that exceeds the claims: "Guthaben:" with a positive amount.
TEST_F(Konto, ACreditBeyondTheClaimsIsShownAsCredit)
{
    TAusbildung a;
    auto *k = new TKostenposten;
    k->SetKategorie(u"K"_s);
    k->SetBetrag(Cents(-5000));
    a.Kostenposten().Add(k);
    a.Kostenposten().SetObjectState(posClean);
    QTextDocument doc;
    doc.setHtml(KontostatusHtml(a));
    EXPECT_TRUE(doc.toPlainText().simplified().contains(u"Guthaben: 50,00 €"_s))
        << doc.toPlainText().toStdString();
}

// The tree on its own: group sums follow what is shown and ticked; the items of other
// categories are neither shown nor summed; only extra costs and repeat amounts can be deleted.
TEST(PostenTree, SumsFollowFilterCollapseAndTicks)
{
    const QString rechnung = u"R000000000000001"_s;
    TKostenpostenList list;
    const struct
    {
        const char *kategorie, *text;
        qint64 cents;
        bool aufRechnung;
        const char *quelle;
    } items[] = {
        { "G", "Grundbetrag", 50000, true, "" },
        { "G", "Wiederholungsbetrag", 10000, false, "P000000000000001" },
        { "F", "Übungsstunde", 6000, true, "F000000000000001" },
        { "P", "Prüfung", 1070, false, "P000000000000001" },
        { "K", "Lehrmaterial", 2500, false, "" },
        { "X", "unbekannt", 99900, false, "" },
    };
    for (const auto &i : items) {
        auto *k = new TKostenposten;
        k->SetKategorie(QString::fromUtf8(i.kategorie));
        k->SetBuchtext(QString::fromUtf8(i.text));
        k->SetBetrag(Cents(i.cents));
        k->SetQuellLinkOID(QString::fromLatin1(i.quelle));
        if (i.aufRechnung)
            k->SetRechnungOID(rechnung);
        list.Add(k);
    }
    QTreeWidget view;
    TPostenManager manager(&view);
    manager.SetPostenList(&list);
    manager.Rebuild();
    ASSERT_EQ(view.topLevelItemCount(), 4);
    EXPECT_EQ(manager.GetVisibleSum(), Cents(69570)); // "X" is not shown
    EXPECT_EQ(manager.GetGroupSum(manager.GrundbetragNode), Cents(60000));

    manager.FilterByRechnung(rechnung);
    EXPECT_EQ(manager.GetGroupSum(manager.GrundbetragNode), Cents(50000));
    EXPECT_EQ(manager.GetVisibleSum(), Cents(56000));
    EXPECT_EQ(view.topLevelItem(0)->text(TPostenManager::colBetrag), u"(500,00 €)"_s);
    manager.FilterByRechnung(QString(16, u' ')); // 16 blanks: every row again
    EXPECT_EQ(manager.GetVisibleSum(), Cents(69570));

    view.topLevelItem(1)->setExpanded(false); // collapsed: the group keeps its sum
    EXPECT_EQ(manager.GetGroupSum(manager.FahrstundeNode), Cents(6000));
    EXPECT_EQ(manager.GetVisibleSum(), Cents(63570));

    const struct
    {
        const char *name;
        int group, row;
        bool deletable;
    } rows[] = {
        { "base fee", 0, 0, false },
        { "repeat amount", 0, 1, true },
        { "lesson", 1, 0, false },
        { "exam", 2, 0, false },
        { "extra cost", 3, 0, true },
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        view.setCurrentItem(view.topLevelItem(r.group)->child(r.row));
        EXPECT_TRUE(manager.IsPostenFocused());
        EXPECT_EQ(manager.CanDeleteFocused(), r.deletable);
    }
    view.setCurrentItem(view.topLevelItem(3));
    EXPECT_FALSE(manager.IsPostenFocused());

    // the checkable variant counts the ticked rows
    QTreeWidget checkView;
    TPostenManagerEx ex(&checkView);
    ex.SetPostenList(&list);
    ex.Rebuild();
    EXPECT_EQ(ex.GetCheckedSum(), Cents(56000)); // the items on the invoice start ticked
    checkView.topLevelItem(3)->child(0)->setCheckState(TPostenManager::colImage, Qt::Checked);
    EXPECT_EQ(ex.GetCheckedSum(), Cents(58500));
    ex.FilterByRechnung(rechnung); // a ticked row stays shown and counted
    EXPECT_FALSE(checkView.topLevelItem(3)->child(0)->isHidden());
    EXPECT_EQ(ex.GetCheckedSum(), Cents(58500));
    checkView.topLevelItem(3)->child(0)->setCheckState(TPostenManager::colImage, Qt::Unchecked);
    ex.FilterByRechnung(rechnung); // unticked, it is no item of the invoice
    EXPECT_TRUE(checkView.topLevelItem(3)->child(0)->isHidden());
    EXPECT_EQ(ex.GetCheckedSum(), Cents(56000));

    // an empty list still shows the four groups at zero
    TKostenpostenList leer;
    manager.SetPostenList(&leer);
    manager.Rebuild();
    ASSERT_EQ(view.topLevelItemCount(), 4);
    for (int g = 0; g < 4; ++g)
        EXPECT_EQ(view.topLevelItem(g)->text(TPostenManager::colBetrag), u"(0,00 €)"_s);
}

// "Rechnungen..." opens the training's invoices: a new one takes the ticked items, its number advances
// the running number, a printed one is deleted only after the question and frees its items,
// a booked one cannot be deleted.
TEST_F(Konto, InvoiceListAddsAndDeletesInvoices)
{
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    const QString nummer1 = FormatRechnungsnummer(GetOptions().DefaultRechnungsPattern(), 1);
    const QString nummer2 = FormatRechnungsnummer(GetOptions().DefaultRechnungsPattern(), 2);
    bool antwort = false;
    TQuestionAnswers messages([&](const MessageRequest &) { return antwort ? mrYes : mrNo; });
    { // an invoice with every open item, printed, from the page
        ScopedModalPresenter presenter(
            [](QDialog &d) { static_cast<TfrmUebersichtRechung &>(d).btnOk->click(); });
        ASSERT_TRUE(page->actAddRechnung->Execute());
    }
    const auto zugeordnet = [&] {
        return Scalar1(u"select count(*) from KOSTENPOSTEN k join RECHNUNG r on r.OID = k.RECHNUNG_OID "
                       u"where k.AUSBILDUNG_OID = :P1"_s);
    };
    const auto rechnungen
        = [&] { return Scalar1(u"select count(*) from RECHNUNG where AUSBILDUNG_OID = :P1"_s); };
    ASSERT_EQ(zugeordnet(), u"3"_s);
    Services->Drucken = true;
    ASSERT_TRUE(page->actPrintNormalrechnung->Execute());
    page->FillRechnungCombo({});
    ASSERT_TRUE(AddZusatzkosten(page, u"Lehrmaterial"_s, u"25"_s));

    int geoeffnet = 0;
    ScopedModalPresenter presenter([&](QDialog &d) {
        if (auto *neu = qobject_cast<TfrmUebersichtRechnungEx *>(&d)) {
            EXPECT_EQ(neu->edtRechnungsnummer->Text(), nummer2);
            // every item but the extra cost is on the first invoice
            ASSERT_EQ(neu->Manager()->ItemNodes().size(), 1U);
            neu->Manager()->ItemNodes().front()->TreeNode->setCheckState(
                TPostenManager::colImage, Qt::Checked);
            neu->btnOk->click();
            return;
        }
        auto *list = qobject_cast<TfrmUebersichtRechnungList *>(&d);
        ASSERT_TRUE(list);
        ++geoeffnet;
        EXPECT_EQ(list->lblHeaderText->text(), u"Rechnungen hinzufügen, bearbeiten oder löschen..."_s);
        EXPECT_FALSE(list->actPrintPreview->isVisible());
        ASSERT_EQ(list->vlvList->RowCount(), 1);
        EXPECT_EQ(list->vlvList->Tree()->model()->index(0, 2).data().toString(), u"249,70 €"_s);
        // the captions whole, in the list's order and beside the arrow of a sort by date
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
        for (const bool sorted : { false, true }) {
            if (sorted)
                ClickHeader(list->vlvList->Tree(), 0);
            QCoreApplication::processEvents();
            EXPECT_EQ(list->vlvList->Tree()->header()->sortIndicatorSection(), sorted ? 0 : -1);
            const QStringList problems = LayoutProblems(list);
            EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
        }

        ASSERT_TRUE(list->actAddItem->Execute());
        EXPECT_EQ(list->vlvList->RowCount(), 2);
        EXPECT_EQ(rechnungen(), u"2"_s);
        EXPECT_EQ(zugeordnet(), u"4"_s); // the new invoice takes the ticked item
        EXPECT_EQ(GetOptions().LFDRechnungsnummer(), 2);

        TRechnung *gedruckt = list->Ausbildung()->Rechnungen().Items(0);
        ASSERT_EQ(gedruckt->Rechnungsnummer(), nummer1);
        list->vlvList->SetFocusedObject(gedruckt);
        antwort = false; // "Die Rechnung wurde schon ausgedruckt." answered no
        list->actDeleteItem->Execute();
        EXPECT_EQ(rechnungen(), u"2"_s);
        antwort = true;
        list->actDeleteItem->Execute();
        EXPECT_EQ(rechnungen(), u"1"_s);
        EXPECT_EQ(zugeordnet(), u"1"_s);
        EXPECT_EQ(list->vlvList->RowCount(), 1);

        TRechnung *gebucht = list->Ausbildung()->Rechnungen().Items(0);
        gebucht->SetBuchdatum(EncodeDate(2024, 4, 2));
        gebucht->Save();
        list->vlvList->SetFocusedObject(nullptr);
        list->vlvList->SetFocusedObject(gebucht);
        EXPECT_FALSE(list->actDeleteItem->isEnabled());
        list->reject();
    });
    page->btnRechnungList->click();
    EXPECT_EQ(geoeffnet, 1);
    EXPECT_EQ(Texts(messages).first(),
        u"Die Rechnung wurde schon ausgedruckt.\r\nWollen Sie wirklich die Rechnung löschen?"_s);
    EXPECT_EQ(page->cbUebersicht->ItemAt(1).Description, nummer2); // the page shows what is left
    EXPECT_EQ(page->cbUebersicht->ItemCount(), 2);
}

namespace {

// The invoice dialog reached as the user reaches it: "Rechnungen..." of the page "Konto", then
// "Hinzufügen" or "Bearbeiten" in the invoice list.
class RechnungEx : public Konto
{
protected:
    using Drive = std::function<void(TfrmUebersichtRechnungEx &)>;

    /// Opens the invoice list from the page and runs inList there; every invoice dialog that
    /// opens meanwhile is driven by Dialog.
    void InList(TfmUebersichtKonto *page, const std::function<void(TfrmUebersichtRechnungList &)> &inList)
    {
        int geoeffnet = 0;
        ScopedModalPresenter presenter([&](QDialog &d) {
            if (auto *dlg = qobject_cast<TfrmUebersichtRechnungEx *>(&d)) {
                ++Geoeffnet;
                Dialog(*dlg);
                return;
            }
            auto *list = qobject_cast<TfrmUebersichtRechnungList *>(&d);
            ASSERT_TRUE(list);
            ++geoeffnet;
            inList(*list);
            list->reject();
        });
        page->btnRechnungList->click();
        EXPECT_EQ(geoeffnet, 1);
    }
    /// Edits the training's invoice at index in the list.
    static void Edit(TfrmUebersichtRechnungList &list, int index)
    {
        list.vlvList->SetFocusedObject(list.Ausbildung()->Rechnungen().Items(index));
        list.ActionList->UpdateActions();
        ASSERT_TRUE(list.actEditItem->isEnabled());
        list.actEditItem->Execute();
    }
    /// The item row whose text starts with text.
    static QTreeWidgetItem *Row(const TfrmUebersichtRechnungEx &dlg, const QString &text)
    {
        for (const TPostenNode *node : dlg.Manager()->ItemNodes())
            if (node->TreeNode && node->TreeNode->text(TPostenManager::colGrund).startsWith(text))
                return node->TreeNode;
        ADD_FAILURE() << "no row " << text.toStdString();
        static QTreeWidgetItem none;
        return &none;
    }
    static bool HasCheckBox(const QTreeWidgetItem *row)
    {
        return row->data(TPostenManager::colImage, Qt::CheckStateRole).isValid();
    }
    /// The texts of the training's items on an invoice, in text order.
    QString Zugeordnet()
    {
        return Scalar1(
            u"select coalesce(list(t, '|'), '') from (select trim(k.BUCHTEXT) t from KOSTENPOSTEN k "
            u"join RECHNUNG r on r.OID = k.RECHNUNG_OID where k.AUSBILDUNG_OID = :P1 order by 1)"_s);
    }
    QString Rechnungen() { return Scalar1(u"select count(*) from RECHNUNG where AUSBILDUNG_OID = :P1"_s); }
    QString Gedruckt()
    {
        return Scalar1(
            u"select count(*) from RECHNUNG where AUSBILDUNG_OID = :P1 and DRUCKDATUM > '1900-01-01'"_s);
    }

    Drive Dialog = [](TfrmUebersichtRechnungEx &dlg) { dlg.btnCancel->click(); };
    int Geoeffnet = 0;
    int Antwort = mrYes;
    TQuestionAnswers Messages { [this](const MessageRequest &) { return Antwort; } };
    const QString Grundbetrag = u"Grundbetrag"_s;
    const QString Stunde = u"Übungsstunde"_s;
    const QString Pruefung = u"Vorstellungsentgeld"_s;
};

} // namespace

// A new invoice from the list takes only the items ticked in the dialog, "Gesamt:" follows
// every tick, and nothing is written before OK; editing it unticks an item, the filter hides
// the unticked rows without changing the sum, and invoice and items are saved together: a
// refused save of the invoice leaves the items as they were.
TEST_F(RechnungEx, TicksItemsAndSavesThemTogetherWithTheInvoice)
{
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    const QString nummer = FormatRechnungsnummer(GetOptions().DefaultRechnungsPattern(), 1);
    InList(page, [&](TfrmUebersichtRechnungList &list) {
        Dialog = [&](TfrmUebersichtRechnungEx &dlg) {
            EXPECT_EQ(dlg.edtRechnungsnummer->Text(), nummer);
            EXPECT_EQ(dlg.edtRechnungsdatum->Text(), u"15.03.2024"_s);
            EXPECT_FALSE(dlg.pnlRechnungLock->isVisible());
            EXPECT_FALSE(dlg.chkFilterRechnung->isChecked());
            EXPECT_EQ(dlg.lblGesamtsumme->text(), u"Gesamt: 0,00 €"_s);
            const struct
            {
                const char *name;
                QString row;
                Qt::CheckState state;
                QString gesamt;
            } ticks[] = {
                { "base fee ticked", Grundbetrag, Qt::Checked, u"Gesamt: 119,00 €"_s },
                { "exam ticked", Pruefung, Qt::Checked, u"Gesamt: 129,70 €"_s },
                { "lesson ticked", Stunde, Qt::Checked, u"Gesamt: 249,70 €"_s },
                { "lesson unticked", Stunde, Qt::Unchecked, u"Gesamt: 129,70 €"_s },
            };
            for (const auto &t : ticks) {
                SCOPED_TRACE(t.name);
                Row(dlg, t.row)->setCheckState(TPostenManager::colImage, t.state);
                EXPECT_EQ(dlg.lblGesamtsumme->text(), t.gesamt);
            }
            EXPECT_EQ(Rechnungen(), u"0"_s);
            EXPECT_EQ(Zugeordnet(), QString());
            // the bank data switch is the one of the page "Konto"
            dlg.actDruckFilialeBV->trigger();
            EXPECT_TRUE(GetOptions().DruckKontodatenFiliale());
            EXPECT_TRUE(dlg.actDruckFilialeBV->isChecked());
            dlg.actDruckFilialeBV->trigger();
            EXPECT_FALSE(GetOptions().DruckKontodatenFiliale());
            dlg.btnOk->click();
        };
        ASSERT_TRUE(list.actAddItem->Execute());
        EXPECT_EQ(Rechnungen(), u"1"_s);
        EXPECT_EQ(Zugeordnet(),
            u"Grundbetrag für die Klasse(n) B|Vorstellungsentgeld zur theoretischen Prüfung am 10.03.2024"_s);
        EXPECT_EQ(GetOptions().LFDRechnungsnummer(), 1);
        EXPECT_EQ(list.vlvList->Tree()->model()->index(0, 2).data().toString(), u"129,70 €"_s);

        Dialog = [&](TfrmUebersichtRechnungEx &dlg) {
            EXPECT_TRUE(Row(dlg, Grundbetrag)->checkState(TPostenManager::colImage) == Qt::Checked);
            EXPECT_EQ(dlg.lblGesamtsumme->text(), u"Gesamt: 129,70 €"_s);
            dlg.chkFilterRechnung->click(); // only the invoice's items
            EXPECT_TRUE(Row(dlg, Stunde)->isHidden());
            EXPECT_FALSE(Row(dlg, Pruefung)->isHidden());
            EXPECT_EQ(dlg.lblGesamtsumme->text(), u"Gesamt: 129,70 €"_s);
            dlg.chkFilterRechnung->click();
            EXPECT_FALSE(Row(dlg, Stunde)->isHidden());
            Row(dlg, Pruefung)->setCheckState(TPostenManager::colImage, Qt::Unchecked);
            EXPECT_EQ(dlg.lblGesamtsumme->text(), u"Gesamt: 119,00 €"_s);
            TypeInto(dlg.memBemerkung, u"Zahlbar bis 31.03.2024"_s);
            dlg.btnOk->click();
        };
        Edit(list, 0);
        EXPECT_EQ(Zugeordnet(), u"Grundbetrag für die Klasse(n) B"_s);
        EXPECT_EQ(Scalar1(u"select BEMERKUNG from RECHNUNG where AUSBILDUNG_OID = :P1"_s),
            u"Zahlbar bis 31.03.2024"_s);
        EXPECT_EQ(list.vlvList->Tree()->model()->index(0, 2).data().toString(), u"119,00 €"_s);

        Forbid(u"RECHNUNG"_s, u"update"_s);
        Dialog = [&](TfrmUebersichtRechnungEx &dlg) {
            Row(dlg, Stunde)->setCheckState(TPostenManager::colImage, Qt::Checked);
            TypeInto(dlg.memBemerkung, u"geändert"_s);
            dlg.btnOk->click();
            EXPECT_TRUE(dlg.isVisible()) << "the refused save keeps the dialog open";
            EXPECT_EQ(dlg.memBemerkung->Text(), u"geändert"_s);
            EXPECT_TRUE(Row(dlg, Stunde)->checkState(TPostenManager::colImage) == Qt::Checked);
            dlg.btnCancel->click();
        };
        const qsizetype vorher = Messages.Requests().size();
        Edit(list, 0);
        ASSERT_EQ(Messages.Requests().size(), vorher + 1);
        EXPECT_EQ(Messages.Requests().last().Icon, mtError);
        EXPECT_EQ(Zugeordnet(), u"Grundbetrag für die Klasse(n) B"_s); // the lesson is not on it
        EXPECT_EQ(Scalar1(u"select BEMERKUNG from RECHNUNG where AUSBILDUNG_OID = :P1"_s),
            u"Zahlbar bis 31.03.2024"_s);
    });
    EXPECT_EQ(Geoeffnet, 3);
}

// A number another workstation gave to an invoice meanwhile is refused with the next free
// number proposed: the dialog stays open with its ticks, its remark and the proposal, and OK
// then stores the invoice under it.
TEST_F(RechnungEx, ATakenNumberKeepsTheDialogOpenWithTheNextFreeNumber)
{
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    const QString nummer1 = FormatRechnungsnummer(GetOptions().DefaultRechnungsPattern(), 1);
    const QString nummer2 = FormatRechnungsnummer(GetOptions().DefaultRechnungsPattern(), 2);
    InList(page, [&](TfrmUebersichtRechnungList &list) {
        Dialog = [&](TfrmUebersichtRechnungEx &dlg) {
            EXPECT_EQ(dlg.edtRechnungsnummer->Text(), nummer1);
            Row(dlg, Grundbetrag)->setCheckState(TPostenManager::colImage, Qt::Checked);
            TypeInto(dlg.memBemerkung, u"Zahlbar sofort"_s);
            Exec(
                u"insert into RECHNUNG (OID, AUSBILDUNG_OID, RECHNUNGNUMMER) values ('0000000ANDERSWO', :P1, :P2)"_s,
                { ausbildungOID, nummer1 });
            const qsizetype vorher = Messages.Requests().size();
            ClickButton(dlg.btnOk);
            ASSERT_EQ(Messages.Requests().size(), vorher + 1);
            EXPECT_EQ(Messages.Requests().last().Icon, mtError);
            EXPECT_TRUE(
                Messages.Requests().last().Text.contains(u"ist schon an eine andere Rechnung vergeben"_s))
                << Messages.Requests().last().Text.toStdString();
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_EQ(dlg.edtRechnungsnummer->Text(), nummer2) << "the next free number";
            EXPECT_EQ(dlg.memBemerkung->Text(), u"Zahlbar sofort"_s);
            EXPECT_TRUE(Row(dlg, Grundbetrag)->checkState(TPostenManager::colImage) == Qt::Checked);
            EXPECT_EQ(Zugeordnet(), QString());
            ClickButton(dlg.btnOk);
            EXPECT_FALSE(dlg.isVisible());
        };
        ASSERT_TRUE(list.actAddItem->Execute());
        EXPECT_EQ(list.vlvList->RowCount(), 1);
    });
    EXPECT_EQ(Geoeffnet, 1);
    EXPECT_EQ(
        Scalar(u"select BEMERKUNG from RECHNUNG where RECHNUNGNUMMER = :P1"_s, nummer2), u"Zahlbar sofort"_s);
    EXPECT_EQ(Zugeordnet(), u"Grundbetrag für die Klasse(n) B"_s);
}

// The same on the page's "Rechnung hinzufügen...": the short dialog stays open with the next
// free number, the invoice takes every open item once stored, and the number the program
// proposed asks nothing and becomes the running number.
TEST_F(RechnungEx, ATakenNumberOnThePageKeepsTheShortDialogOpen)
{
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    const QString nummer1 = FormatRechnungsnummer(GetOptions().DefaultRechnungsPattern(), 1);
    const QString nummer2 = FormatRechnungsnummer(GetOptions().DefaultRechnungsPattern(), 2);
    int geoeffnet = 0;
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &dlg = static_cast<TfrmUebersichtRechung &>(d);
        ++geoeffnet;
        EXPECT_EQ(dlg.edtRechnungNummer->Text(), nummer1);
        Exec(
            u"insert into RECHNUNG (OID, AUSBILDUNG_OID, RECHNUNGNUMMER) values ('0000000ANDERSWO', :P1, :P2)"_s,
            { ausbildungOID, nummer1 });
        ClickButton(dlg.btnOk);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.edtRechnungNummer->Text(), nummer2);
        ClickButton(dlg.btnOk);
    });
    ASSERT_TRUE(page->actAddRechnung->Execute());
    EXPECT_EQ(geoeffnet, 1);
    ASSERT_EQ(Texts(Messages).size(), 1);
    EXPECT_TRUE(Texts(Messages).first().contains(u"ist schon an eine andere Rechnung vergeben"_s));
    EXPECT_EQ(GetOptions().LFDRechnungsnummer(), 2);
    EXPECT_EQ(Scalar(u"select count(*) from KOSTENPOSTEN k join RECHNUNG r on r.OID = k.RECHNUNG_OID "
                     u"where r.RECHNUNGNUMMER = :P1"_s,
                  nummer2),
        u"3"_s);
}

// An emptied invoice date is refused with its field named, in the short dialog of the page and
// in the invoice dialog (OK and print alike); typed again, the invoice is stored with it.
TEST_F(RechnungEx, AnEmptiedInvoiceDateIsRefused)
{
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    const QString leer = u"Das Eingabefeld \"Rechnungsdatum\" darf nicht leer sein."_s;
    {
        ScopedModalPresenter presenter([&](QDialog &d) {
            auto &dlg = static_cast<TfrmUebersichtRechung &>(d);
            ShowActive(&dlg);
            TypeInto(dlg.edtRechnungDatum, QString());
            ClickButton(dlg.btnOk);
            EXPECT_TRUE(dlg.isVisible());
            ASSERT_EQ(Messages.Requests().size(), 1);
            EXPECT_TRUE(Messages.Requests().last().Text.contains(leer))
                << Messages.Requests().last().Text.toStdString();
            TypeInto(dlg.edtRechnungDatum, u"14.03.2024"_s);
            ClickButton(dlg.btnOk);
            EXPECT_FALSE(dlg.isVisible());
        });
        ASSERT_TRUE(page->actAddRechnung->Execute());
    }
    EXPECT_EQ(Scalar1(u"select RECHNUNGDATUM from RECHNUNG where AUSBILDUNG_OID = :P1"_s).left(10),
        u"14.03.2024"_s);
    Dialog = [&](TfrmUebersichtRechnungEx &dlg) {
        ShowActive(&dlg);
        TypeInto(dlg.edtRechnungsdatum, QString());
        dlg.btnPreview->Click();
        EXPECT_EQ(Services->Pdfs.size(), 0) << "no invoice without its date";
        ClickButton(dlg.btnOk);
        EXPECT_TRUE(dlg.isVisible());
        ASSERT_EQ(Messages.Requests().size(), 3);
        for (int i : { 1, 2 })
            EXPECT_TRUE(Messages.Requests().at(i).Text.contains(leer))
                << Messages.Requests().at(i).Text.toStdString();
        ClickButton(dlg.btnCancel);
    };
    InList(page, [&](TfrmUebersichtRechnungList &list) { Edit(list, 0); });
    EXPECT_EQ(Scalar1(u"select RECHNUNGDATUM from RECHNUNG where AUSBILDUNG_OID = :P1"_s).left(10),
        u"14.03.2024"_s);
}

// Both questions that save the ticks of a printed invoice, answered "Ja" while the database
// refuses the items' save: the error is shown, the ticks stay as the user set them, the
// invoice stays unlocked, and nothing is printed or written.
TEST_F(RechnungEx, JaToSavingTheTicksAndARefusedSaveKeepsThem)
{
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    RechnungMitAllenPosten(page);
    QTemporaryDir dir;
    Services->PdfDatei = dir.filePath(u"Rechnung.pdf"_s);
    Dialog = [&](TfrmUebersichtRechnungEx &dlg) {
        dlg.btnPreview->Click(); // the PDF written: printed and locked
        dlg.btnCancel->click();
    };
    InList(page, [&](TfrmUebersichtRechnungList &list) { Edit(list, 0); });
    ASSERT_EQ(Gedruckt(), u"1"_s);
    const QString zugeordnet = Zugeordnet();
    const qsizetype pdfs = Services->Pdfs.size();
    Services->PdfDatei.clear();
    Forbid(u"KOSTENPOSTEN"_s, u"update"_s);
    Dialog = [&](TfrmUebersichtRechnungEx &dlg) {
        dlg.chkRechnungLock->click(); // unlocked after its question
        ASSERT_FALSE(dlg.chkRechnungLock->isChecked());
        Row(dlg, Stunde)->setCheckState(TPostenManager::colImage, Qt::Unchecked);
        const qsizetype vorher = Messages.Requests().size();
        dlg.chkRechnungLock->click();
        ASSERT_EQ(Messages.Requests().size(), vorher + 2) << "the save question, then the refusal";
        EXPECT_TRUE(Messages.Requests().at(vorher).Text.startsWith(u"Die Rechnung wurde geändert."_s));
        EXPECT_EQ(Messages.Requests().at(vorher).DefaultButton, mrYes);
        EXPECT_EQ(Messages.Requests().last().Icon, mtError);
        EXPECT_FALSE(dlg.chkRechnungLock->isChecked());
        EXPECT_TRUE(Row(dlg, Stunde)->checkState(TPostenManager::colImage) == Qt::Unchecked);

        dlg.btnPreview->Click();
        ASSERT_EQ(Messages.Requests().size(), vorher + 5) << "print anew, save, the refusal";
        EXPECT_TRUE(Messages.Requests()
                        .at(vorher + 3)
                        .Text.startsWith(u"Die Kostenposten der Rechnung wurde geändert."_s));
        EXPECT_EQ(Messages.Requests().at(vorher + 3).DefaultButton, mrYes);
        EXPECT_EQ(Messages.Requests().last().Icon, mtError);
        EXPECT_EQ(Services->Pdfs.size(), pdfs) << "nothing printed";
        EXPECT_TRUE(Row(dlg, Stunde)->checkState(TPostenManager::colImage) == Qt::Unchecked);
        EXPECT_TRUE(dlg.isVisible());
        dlg.btnCancel->click();
    };
    InList(page, [&](TfrmUebersichtRechnungList &list) { Edit(list, 0); });
    EXPECT_EQ(Zugeordnet(), zugeordnet);
}

// Only a real print or a written PDF sets the print date, never a preview alone or a failed
// print; the printed invoice is locked: no editing, no check boxes, its own items only.
// Unlocking asks first and colours the editors; "Zurücksetzen" clears the date of the dialog.
TEST_F(RechnungEx, PrintDateOnlyAfterARealPrintAndLockedAfterwards)
{
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    RechnungMitAllenPosten(page);
    const QString nummer = FormatRechnungsnummer(GetOptions().DefaultRechnungsPattern(), 1);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"Rechnung.pdf"_s);
    Dialog = [&](TfrmUebersichtRechnungEx &dlg) {
        EXPECT_FALSE(dlg.pnlRechnungLock->isVisible());
        EXPECT_EQ(dlg.edtDruckdatum->text(), QString());
        const struct
        {
            const char *name;
            bool drucken, fehler;
            QString datei, gedruckt;
        } prints[] = {
            { "preview alone", false, false, {}, u"0"_s },
            { "print failed", true, true, {}, u"0"_s },
            { "PDF written", false, false, pdf, u"1"_s },
        };
        for (const auto &p : prints) {
            SCOPED_TRACE(p.name);
            Services->Drucken = p.drucken;
            Services->DruckerFehler = p.fehler;
            Services->PdfDatei = p.datei;
            dlg.btnPreview->Click();
            EXPECT_EQ(Gedruckt(), p.gedruckt);
        }
        EXPECT_EQ(Services->Fehler, QStringList());
        EXPECT_EQ(dlg.edtDruckdatum->text(), u"15.03.2024"_s);
        EXPECT_TRUE(dlg.pnlRechnungLock->isVisible());
        EXPECT_TRUE(dlg.chkRechnungLock->isChecked());
        EXPECT_FALSE(dlg.edtRechnungsnummer->isEnabled());
        EXPECT_FALSE(dlg.btnDruckdatumNull->isVisible());
        EXPECT_FALSE(dlg.chkFilterRechnung->isVisible());
        EXPECT_FALSE(HasCheckBox(Row(dlg, Grundbetrag)));
        EXPECT_EQ(dlg.lblGesamtsumme->text(), u"Gesamt: 249,70 €"_s);

        Antwort = mrNo; // "Wollen Sie wirklich die gedruckte Rechnung entsperren?"
        dlg.chkRechnungLock->click();
        EXPECT_TRUE(dlg.chkRechnungLock->isChecked());
        EXPECT_FALSE(dlg.edtRechnungsnummer->isEnabled());
        Antwort = mrYes;
        dlg.chkRechnungLock->click();
        EXPECT_FALSE(dlg.chkRechnungLock->isChecked());
        EXPECT_TRUE(dlg.edtRechnungsnummer->isEnabled());
        EXPECT_TRUE(HasCheckBox(Row(dlg, Grundbetrag)));
        EXPECT_EQ(dlg.edtRechnungsnummer->palette().color(QPalette::Base),
            ColorToQColor(GetOptions().Farben()->InfoFarbeGelb()));
        ASSERT_TRUE(dlg.btnDruckdatumNull->isVisible());
        dlg.btnDruckdatumNull->click();
        EXPECT_EQ(dlg.edtDruckdatum->text(), QString());
        EXPECT_FALSE(dlg.pnlRechnungLock->isVisible());
        dlg.btnCancel->click();
    };
    InList(page, [&](TfrmUebersichtRechnungList &list) { Edit(list, 0); });
    EXPECT_EQ(Gedruckt(), u"1"_s); // the reset was cancelled
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = PdfText(file.readAll());
    for (const QString &expected :
        { nummer, u"Grundbetrag für die Klasse(n) B"_s, u"Rechnungsbetrag  249,70 €"_s })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    EXPECT_EQ(Texts(Messages), QStringList(2, u"Wollen Sie wirklich die gedruckte Rechnung entsperren?"_s));
}

// What a stored invoice prints is what it stores: a changed number or remark is stored
// before the print (after the question, "Nein" prints nothing), so that "Abbruch" afterwards
// leaves the PDF and the stored row alike. A refused store prints nothing and keeps the input;
// a cleared number refuses the print and OK alike.
TEST_F(RechnungEx, AChangedStoredInvoiceIsStoredBeforeItIsPrinted)
{
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    RechnungMitAllenPosten(page);
    const QString nummer = FormatRechnungsnummer(GetOptions().DefaultRechnungsPattern(), 1);
    const auto gespeichert = [&] {
        return Scalar1(u"select trim(RECHNUNGNUMMER) || '|' || coalesce(BEMERKUNG, '') || '|' || "
                       u"trim(iif(DRUCKDATUM > '1900-01-01', 'gedruckt', 'offen')) from RECHNUNG "
                       u"where AUSBILDUNG_OID = :P1"_s);
    };
    ASSERT_EQ(gespeichert(), nummer + u"||offen"_s);
    QTemporaryDir dir;
    Services->PdfDatei = dir.filePath(u"Rechnung.pdf"_s);
    const QString leer = u"Das Eingabefeld \"Rechnungsnummer\" darf nicht leer sein."_s;
    const QString speichern = u"Die Rechnung wurde geändert. Sie müssen die\r\n"
                              u"Änderungen speichern, damit Sie die Rechnung drucken können.\r\n\r\n"
                              u"Wollen Sie die Änderungen speichern?"_s;
    Dialog = [&](TfrmUebersichtRechnungEx &dlg) {
        ShowActive(&dlg);
        // the print date refused by the database: the error shows, nothing is printed as stored
        Forbid(u"RECHNUNG"_s, u"update"_s);
        dlg.btnPreview->Click();
        ASSERT_EQ(Services->Fehler.size(), 1);
        EXPECT_TRUE(Services->Fehler.first().contains(u"gesperrt"_s))
            << Services->Fehler.first().toStdString();
        EXPECT_EQ(dlg.edtDruckdatum->text(), QString());
        EXPECT_FALSE(dlg.RechnungGesperrt());
        EXPECT_EQ(gespeichert(), nummer + u"||offen"_s);
        Services->Pdfs.clear();

        TypeInto(dlg.edtRechnungsnummer, QString());
        dlg.btnPreview->Click();
        ASSERT_EQ(Messages.Requests().size(), 1);
        EXPECT_TRUE(Messages.Requests().last().Text.contains(leer));
        EXPECT_EQ(Services->Pdfs.size(), 0) << "no invoice without its number";
        ClickButton(dlg.btnOk);
        EXPECT_EQ(Messages.Requests().size(), 2);
        EXPECT_TRUE(dlg.isVisible());

        TypeInto(dlg.edtRechnungsnummer, u"RE-2024-77"_s);
        TypeInto(dlg.memBemerkung, u"Zahlbar sofort"_s);
        // "Ja" while the database refuses: the error shows, nothing goes out, the input stays
        dlg.btnPreview->Click();
        ASSERT_EQ(Messages.Requests().size(), 4);
        EXPECT_EQ(Messages.Requests().at(2).Text, speichern);
        EXPECT_TRUE(Messages.Requests().at(3).Text.contains(u"gesperrt"_s));
        EXPECT_EQ(Services->Pdfs.size(), 0);
        EXPECT_EQ(gespeichert(), nummer + u"||offen"_s);
        EXPECT_EQ(dlg.edtRechnungsnummer->Text(), u"RE-2024-77"_s);
        Allow(u"RECHNUNG"_s);

        Antwort = mrNo; // nothing printed, nothing stored
        dlg.btnPreview->Click();
        EXPECT_EQ(Messages.Requests().size(), 5);
        EXPECT_EQ(Services->Pdfs.size(), 0);
        EXPECT_EQ(gespeichert(), nummer + u"||offen"_s);

        Antwort = mrYes;
        dlg.btnPreview->Click();
        EXPECT_EQ(Messages.Requests().size(), 6);
        EXPECT_EQ(dlg.edtDruckdatum->text(), u"15.03.2024"_s);
        EXPECT_EQ(gespeichert(), u"RE-2024-77|Zahlbar sofort|gedruckt"_s);
        ClickButton(dlg.btnCancel);
        EXPECT_FALSE(dlg.isVisible());
    };
    InList(page, [&](TfrmUebersichtRechnungList &list) { Edit(list, 0); });
    const QStringList row = gespeichert().split(u'|');
    ASSERT_EQ(row, (QStringList { u"RE-2024-77"_s, u"Zahlbar sofort"_s, u"gedruckt"_s }));
    ASSERT_EQ(Services->Pdfs.size(), 1);
    QFile file(Services->PdfDatei);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    for (const QString &pdf : { PdfText(Services->Pdfs.last()), PdfText(file.readAll()) })
        for (const QString &stored : { row.at(0), row.at(1) })
            EXPECT_TRUE(pdf.contains(stored)) << stored.toStdString() << "\n" << pdf.toStdString();

    // printed again after unlocking, then OK: stored before the print, OK has nothing left
    Services->PdfDatei = dir.filePath(u"Rechnung2.pdf"_s);
    Services->Pdfs.clear();
    Dialog = [&](TfrmUebersichtRechnungEx &dlg) {
        ShowActive(&dlg);
        dlg.chkRechnungLock->click(); // unlocked after its question
        TypeInto(dlg.memBemerkung, u"Zahlbar bis 31.03.2024"_s);
        dlg.btnPreview->Click(); // "neu drucken?" and "speichern?" answered yes
        EXPECT_EQ(gespeichert(), u"RE-2024-77|Zahlbar bis 31.03.2024|gedruckt"_s);
        ClickButton(dlg.btnOk);
        EXPECT_FALSE(dlg.isVisible());
    };
    InList(page, [&](TfrmUebersichtRechnungList &list) { Edit(list, 0); });
    EXPECT_EQ(gespeichert(), u"RE-2024-77|Zahlbar bis 31.03.2024|gedruckt"_s);
    ASSERT_EQ(Services->Pdfs.size(), 1);
    EXPECT_TRUE(PdfText(Services->Pdfs.last()).contains(u"Zahlbar bis 31.03.2024"_s));
}

// A new invoice printed before OK is not stored; cancelling it asks first and, when
// confirmed, leaves every item without invoice and the running number as it was.
TEST_F(RechnungEx, CancellingANewPrintedInvoiceAsksFirstAndStoresNothing)
{
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    bool offenNachNein = false;
    Dialog = [&](TfrmUebersichtRechnungEx &dlg) {
        for (const QString &row : { Grundbetrag, Stunde, Pruefung })
            Row(dlg, row)->setCheckState(TPostenManager::colImage, Qt::Checked);
        Services->Drucken = true;
        dlg.btnPreview->Click(); // the ticks are taken first (answered yes)
        EXPECT_EQ(dlg.edtDruckdatum->text(), u"15.03.2024"_s);
        EXPECT_EQ(Rechnungen(), u"0"_s);
        Antwort = mrNo;
        dlg.btnCancel->click();
        offenNachNein = dlg.isVisible();
        Antwort = mrYes;
        dlg.btnCancel->click();
        EXPECT_FALSE(dlg.isVisible());
    };
    InList(page, [&](TfrmUebersichtRechnungList &list) {
        list.actAddItem->Execute();
        EXPECT_EQ(list.vlvList->RowCount(), 0);
    });
    EXPECT_TRUE(offenNachNein);
    EXPECT_EQ(Rechnungen(), u"0"_s);
    EXPECT_EQ(Zugeordnet(), QString());
    EXPECT_EQ(GetOptions().LFDRechnungsnummer(), 0);
    ASSERT_EQ(Services->Pdfs.size(), 1);
    EXPECT_TRUE(PdfText(Services->Pdfs.last()).contains(u"Rechnungsbetrag  249,70 €"_s));
    const QStringList texts = Texts(Messages);
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts.at(0).startsWith(u"Die Kostenposten der Rechnung wurde geändert."_s));
    EXPECT_TRUE(texts.at(1).startsWith(u"Die neue Rechnung wurde schon ausgedruckt."_s));
    EXPECT_EQ(texts.at(2), texts.at(1));
}

// A booked invoice opens with every editor disabled, no check boxes, no lock panel and only
// its own items; items of another invoice never appear.
TEST_F(RechnungEx, BookedInvoiceShowsOnlyItsOwnItemsUnchangeable)
{
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    RechnungMitAllenPosten(page);
    TAusbildung *a = page->Ausbildung();
    TRechnung *gebucht = a->Rechnungen().Items(0);
    gebucht->SetBuchdatum(EncodeDate(2024, 4, 2));
    gebucht->Save();
    auto zusatz = std::make_unique<TKostenposten>();
    zusatz->SetKategorie(u"K"_s);
    zusatz->SetBuchtext(u"Lehrmaterial"_s);
    zusatz->SetBetrag(Cents(2500));
    a->AddZusatzkostenPosten(std::move(zusatz))->Save();
    Dialog = [&](TfrmUebersichtRechnungEx &dlg) {
        EXPECT_FALSE(dlg.Editable());
        for (QWidget *w : std::initializer_list<QWidget *> {
                 dlg.edtRechnungsdatum, dlg.edtRechnungsnummer, dlg.memBemerkung })
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_FALSE(dlg.pnlRechnungLock->isVisible());
        EXPECT_FALSE(dlg.chkFilterRechnung->isVisible());
        EXPECT_FALSE(dlg.btnDruckdatumNull->isVisible());
        EXPECT_EQ(dlg.edtBuchdatum->text(), u"02.04.2024"_s);
        EXPECT_FALSE(HasCheckBox(Row(dlg, Grundbetrag)));
        EXPECT_TRUE(Row(dlg, u"Lehrmaterial"_s)->isHidden());
        EXPECT_EQ(dlg.lblGesamtsumme->text(), u"Gesamt: 249,70 €"_s);
        dlg.btnOk->click();
    };
    InList(page, [&](TfrmUebersichtRechnungList &list) {
        Edit(list, 0);
        // a second invoice shows the open extra cost, never the booked invoice's items
        Dialog = [&](TfrmUebersichtRechnungEx &dlg) {
            EXPECT_EQ(dlg.Manager()->ItemNodes().size(), 1U);
            EXPECT_FALSE(Row(dlg, u"Lehrmaterial"_s)->isHidden());
            dlg.btnCancel->click();
        };
        list.actAddItem->Execute();
    });
    EXPECT_EQ(Zugeordnet(), // the booked invoice keeps its items, the extra cost stays open
        u"Grundbetrag für die Klasse(n) B|Vorstellungsentgeld zur theoretischen Prüfung am 10.03.2024|"
        u"Übungsstunde für Klasse B am 01.03.2024 Dauer: 2 Std. (60,00 €/Std.)"_s);
}

// A printed invoice that the accounting ignores shows no booking date in the account status, the
// invoice list and the invoice dialog, where a booked one shows its day.
TEST_F(RechnungEx, AnIgnoredInvoiceShowsNoBookingDate)
{
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    const QString nummer = GedruckteRechnungMitAllenPosten(page);
    const struct
    {
        const char *name;
        std::function<void(TRechnung &)> mark;
        QString shown;
    } cases[] = {
        { "booked", [](TRechnung &r) { r.SetBuchdatum(EncodeDate(2024, 4, 2)); }, u"02.04.2024"_s },
        { "ignored", [](TRechnung &r) { r.SetIgnoriert(); }, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TRechnung *rechnung = page->Ausbildung()->Rechnungen().Items(0);
        c.mark(*rechnung);
        rechnung->Save();
        QString status;
        {
            ScopedModalPresenter presenter([&](QDialog &d) {
                status = static_cast<TfrmUebersichtKontostatus &>(d).WPRichText->toPlainText().simplified();
                d.reject();
            });
            page->btnKontostatus->click();
        }
        const QString row = u"1 15.03.2024 %1 249,70 € 15.03.2024 "_s.arg(nummer);
        EXPECT_TRUE(status.contains(
            row + (c.shown.isEmpty() ? QString() : c.shown + u' ') + u"Offene Rechnungsbeträge: 0,00 €"_s))
            << status.toStdString();
        QString dialog;
        Dialog = [&](TfrmUebersichtRechnungEx &dlg) {
            dialog = dlg.edtBuchdatum->text();
            dlg.btnCancel->click();
        };
        InList(page, [&](TfrmUebersichtRechnungList &list) {
            EXPECT_EQ(list.vlvList->Tree()->model()->index(0, 4).data().toString(), c.shown);
            Edit(list, 0);
        });
        EXPECT_EQ(dialog, c.shown);
    }
}

// The final invoice from the dialog's menu, for a new invoice with the extra cost ticked:
// the earlier printed invoice is deducted as a part payment, the VAT lines cover all items.
// Locking again after a change asks and saves the ticks of a stored invoice at once.
TEST_F(RechnungEx, FinalInvoiceOfANewInvoiceAndTicksSavedWhenLocking)
{
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    const QString nummer1 = GedruckteRechnungMitAllenPosten(page);
    auto zusatz = std::make_unique<TKostenposten>();
    zusatz->SetKategorie(u"K"_s);
    zusatz->SetBuchtext(u"Lehrmaterial"_s);
    zusatz->SetBetrag(Cents(2500));
    zusatz->SetSteuersatz(19);
    page->Ausbildung()->AddZusatzkostenPosten(std::move(zusatz))->Save();

    InList(page, [&](TfrmUebersichtRechnungList &list) {
        Dialog = [&](TfrmUebersichtRechnungEx &dlg) {
            Antwort = mrYes;
            dlg.actPrintAbschlussrechnung->Execute(); // refused: the extra cost is on no invoice
            Row(dlg, u"Lehrmaterial"_s)->setCheckState(TPostenManager::colImage, Qt::Checked);
            dlg.actPrintAbschlussrechnung->Execute(); // the tick is taken (answered yes)
            EXPECT_EQ(dlg.edtDruckdatum->text(), u"15.03.2024"_s);
            dlg.btnOk->click();
        };
        ASSERT_TRUE(list.actAddItem->Execute());
        EXPECT_EQ(Gedruckt(), u"2"_s);
        EXPECT_EQ(Zugeordnet().count(u'|'), 3);

        // the new invoice, printed: unlocked, the extra cost unticked, locked again
        Dialog = [&](TfrmUebersichtRechnungEx &dlg) {
            dlg.chkRechnungLock->click();
            Row(dlg, u"Lehrmaterial"_s)->setCheckState(TPostenManager::colImage, Qt::Unchecked);
            EXPECT_EQ(dlg.lblGesamtsumme->text(), u"Gesamt: 0,00 €"_s);
            dlg.chkRechnungLock->click();
            EXPECT_TRUE(dlg.RechnungGesperrt());
            EXPECT_EQ(Zugeordnet().count(u'|'), 2); // stored at once
            dlg.btnCancel->click();
        };
        Edit(list, 1);
    });
    ASSERT_GE(Services->Pdfs.size(), 2);
    const QString text = PdfText(Services->Pdfs.last());
    for (const QString &expected :
        { u"Abschlussrechnung"_s, u"Gesamtbetrag  274,70 €"_s, u"Rechnung Nr.: "_s + nummer1, u"-249,70 €"_s,
            u"Restbetrag  25,00 €"_s, u"darin enthaltene Mehrwertsteuer 19 % auf 221,85 € netto  42,15 €"_s })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // the VAT lines state what the total holds, before the part payments are deducted: the
    // rest of 25,00 € cannot hold 42,15 € of VAT
    const qsizetype mwst = text.indexOf(u"darin enthaltene Mehrwertsteuer"_s);
    EXPECT_LT(text.indexOf(u"Gesamtbetrag"_s), mwst);
    EXPECT_LT(mwst, text.indexOf(u"abzüglich bereits berechneter Teilzahlungen"_s));
    EXPECT_LT(text.indexOf(u"Mehrwertsteuer gesamt"_s), text.indexOf(u"Restbetrag"_s));
    const QStringList texts = Texts(Messages);
    ASSERT_EQ(texts.size(), 4) << texts.join(u'\n').toStdString();
    EXPECT_TRUE(texts.at(0).startsWith(u"Alle Kostenposten müssen zu einer Rechnung gehören!"_s));
    EXPECT_TRUE(texts.at(1).startsWith(u"Die Kostenposten der Rechnung wurde geändert."_s));
    EXPECT_EQ(texts.at(2), u"Wollen Sie wirklich die gedruckte Rechnung entsperren?"_s);
    EXPECT_TRUE(texts.at(3).startsWith(u"Die Rechnung wurde geändert."_s));
}

// The cost-item dialog widens between 350 and 650 pixels; its height is what its fields need.
TEST_F(Konto, TheCostItemDialogWidensWithinItsBoundsAndKeepsItsHeight)
{
    TKostenposten posten;
    posten.SetBuchtext(u"Grundbetrag Klasse B"_s);
    std::unique_ptr<TfrmUebersichtKostenposten> dialog(
        TfrmCustomDialog::Create<TfrmUebersichtKostenposten>());
    dialog->SetDataObject(&posten);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    const int height = dialog->height();
    EXPECT_TRUE(LayoutProblems(dialog.get()).isEmpty())
        << LayoutProblems(dialog.get()).join(u"\n"_s).toStdString();
    for (const auto &[wanted, width] : { std::pair { QSize(900, height + 200), 650 },
             std::pair { QSize(200, 40), 350 }, std::pair { QSize(500, height), 500 } }) {
        dialog->resize(wanted);
        EXPECT_EQ(dialog->size(), QSize(width, height));
    }
}

// The paper printed from the page is the stored invoice: an item changed and an item added at
// another workstation after the page was shown are on the normal and the final invoice, the
// print date is set, and the page then shows what was printed.
TEST_F(Konto, ThePrintFromThePageIsTheStoredInvoice)
{
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    RechnungMitAllenPosten(page);
    const QString rechnungOID = Scalar1(u"select OID from RECHNUNG where AUSBILDUNG_OID = :P1"_s);
    Exec(u"update KOSTENPOSTEN set BETRAG = 200 where AUSBILDUNG_OID = :P1 and KATEGORIE = 'G'"_s,
        { ausbildungOID });
    Exec(u"insert into KOSTENPOSTEN (OID, AUSBILDUNG_OID, RECHNUNG_OID, KATEGORIE, BUCHTEXT, BETRAG, "
         u"STEUERSATZ) values ('0000000ANDERSWO', :P1, :P2, 'K', 'Lehrmaterial', 50, 19)"_s,
        { ausbildungOID, rechnungOID });
    Services->Drucken = true;
    ASSERT_TRUE(page->actPrintNormalrechnung->Execute());
    const QString normal = PdfText(Services->Pdfs.last());
    for (const QString &expected : { u"Rechnungsbetrag  380,70 €"_s, u"Lehrmaterial"_s })
        EXPECT_TRUE(normal.contains(expected)) << expected.toStdString() << "\n" << normal.toStdString();
    ASSERT_TRUE(page->actPrintAbschlussrechnung->Execute());
    const QString abschluss = PdfText(Services->Pdfs.last());
    EXPECT_TRUE(abschluss.contains(u"Gesamtbetrag  380,70 €"_s)) << abschluss.toStdString();
    EXPECT_EQ(Scalar1(u"select count(*) from RECHNUNG where AUSBILDUNG_OID = :P1 and DRUCKDATUM > "
                      u"'1900-01-01'"_s),
        u"1"_s);
    EXPECT_EQ(page->lblInfo->text(), u"Gesamtsumme: 380,70 €"_s);
    EXPECT_EQ(Texts(messages), QStringList());
}

// A print marks printed only what it printed: when another workstation changes an item of the
// invoice (or the invoice) while the preview shows, the print date stays unset with the reason;
// the next print shows the stored amount and sets it.
TEST_F(Konto, APrintMarksPrintedOnlyWhatItPrinted)
{
    const struct
    {
        const char *name;
        QString sql;
        QString betrag;
    } cases[] = {
        { "an item changed",
            u"update KOSTENPOSTEN set BETRAG = 150 where AUSBILDUNG_OID = :P1 and KATEGORIE = 'G'"_s,
            u"Rechnungsbetrag  280,70 €"_s },
        { "the invoice changed", u"update RECHNUNG set BEMERKUNG = 'geändert' where AUSBILDUNG_OID = :P1"_s,
            u"Rechnungsbetrag  249,70 €"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Exec(u"update KOSTENPOSTEN set BETRAG = 119, RECHNUNG_OID = null where AUSBILDUNG_OID = :P1 and "
             u"KATEGORIE = 'G'"_s,
            { ausbildungOID });
        Exec(u"update KOSTENPOSTEN set RECHNUNG_OID = null where AUSBILDUNG_OID = :P1"_s, { ausbildungOID });
        Exec(u"delete from RECHNUNG where AUSBILDUNG_OID = :P1"_s, { ausbildungOID });
        TfmUebersichtKonto *page = Open();
        ASSERT_TRUE(page);
        TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
        RechnungMitAllenPosten(page);
        Services->Drucken = true;
        Services->VorDemDrucken = [&] { Exec(c.sql, { ausbildungOID }); };
        Services->Fehler.clear();
        ASSERT_TRUE(page->actPrintNormalrechnung->Execute());
        EXPECT_EQ(Services->Fehler, QStringList { RechnungWaehrendDruckGeaendertMessage() });
        EXPECT_EQ(Texts(messages), QStringList());
        EXPECT_EQ(Scalar1(u"select count(*) from RECHNUNG where AUSBILDUNG_OID = :P1 and DRUCKDATUM > "
                          u"'1900-01-01'"_s),
            u"0"_s);
        EXPECT_EQ(page->cbUebersicht->ItemAt(1).ImageIndex, 0) << "not printed";
        Services->VorDemDrucken = nullptr;
        ASSERT_TRUE(page->actPrintNormalrechnung->Execute());
        EXPECT_TRUE(PdfText(Services->Pdfs.last()).contains(c.betrag));
        EXPECT_EQ(Scalar1(u"select count(*) from RECHNUNG where AUSBILDUNG_OID = :P1 and DRUCKDATUM > "
                          u"'1900-01-01'"_s),
            u"1"_s);
        form.reset();
    }
}

// "Bearbeiten", "Löschen" and "Sonstige Kosten hinzufügen" decide on the invoice as stored:
// booked or printed at another workstation after the page was shown, the booked invoice's
// items are refused with the page then showing it booked, and a printed one asks first.
TEST_F(Konto, ItemGuardsDecideOnTheStoredInvoice)
{
    const auto gebucht = u"Sie können keinen Posten aus einer gebuchten Rechnung %1!"_s;
    const struct
    {
        const char *name;
        QString spalte; // of the invoice, set elsewhere
        QString aktion; // edit, delete, add
        QString meldung; // its beginning
    } cases[] = {
        { "booked, Bearbeiten", u"BUCHDATUM"_s, u"edit"_s, gebucht.arg(u"bearbeiten"_s) },
        { "booked, Löschen", u"BUCHDATUM"_s, u"delete"_s, gebucht.arg(u"löschen"_s) },
        { "booked, Sonstige Kosten hinzufügen", u"BUCHDATUM"_s, u"add"_s, gebucht.arg(u"bearbeiten"_s) },
        { "printed, Bearbeiten", u"DRUCKDATUM"_s, u"edit"_s,
            u"Der Posten gehört zu einer Rechnung die schon gedruckt wurde."_s },
        { "printed, Löschen", u"DRUCKDATUM"_s, u"delete"_s,
            u"Der Posten gehört zu einer Rechnung die schon gedruckt wurde."_s },
        { "printed, Sonstige Kosten hinzufügen", u"DRUCKDATUM"_s, u"add"_s,
            u"Der Posten gehört zu einer Rechnung die schon gedruckt wurde."_s },
    };
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    {
        TQuestionAnswers none([](const MessageRequest &) { return mrOk; });
        ASSERT_TRUE(AddZusatzkosten(page, u"Lehrmaterial"_s, u"25"_s));
        RechnungMitAllenPosten(page);
    }
    const QString rechnungOID = Scalar1(u"select OID from RECHNUNG where AUSBILDUNG_OID = :P1"_s);
    const auto posten = [&] {
        return Scalar1(
            u"select count(*) || ' ' || sum(BETRAG) from KOSTENPOSTEN where AUSBILDUNG_OID = :P1"_s);
    };
    const QString vorher = posten();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Exec(u"update RECHNUNG set BUCHDATUM = null, DRUCKDATUM = null where OID = :P1"_s, { rechnungOID });
        page->RefreshModule(page->Ausbildung()); // the page sees the invoice open
        page->FillRechnungCombo(c.aktion == u"add"_s ? rechnungOID : QString());
        Exec(u"update RECHNUNG set %1 = current_date where OID = :P1"_s.arg(c.spalte), { rechnungOID });
        TQuestionAnswers messages([](const MessageRequest &) { return mrNo; });
        ScopedModalPresenter dialogs([](QDialog &d) { d.reject(); });
        if (c.aktion == u"edit"_s) {
            page->vstKosten->setCurrentItem(KontoRow(page, u"Grundbetrag"_s));
            ASSERT_TRUE(page->actEditItem->isVisible());
            page->actEditItem->Execute();
        } else if (c.aktion == u"delete"_s) {
            page->vstKosten->setCurrentItem(KontoRow(page, u"Lehrmaterial"_s));
            ASSERT_TRUE(page->actDeleteItem->isVisible() && page->actDeleteItem->isEnabled());
            page->actDeleteItem->Execute();
        } else {
            ASSERT_TRUE(page->actAddZusatzkosten->isEnabled());
            page->actAddZusatzkosten->Execute();
        }
        ASSERT_EQ(messages.Requests().size(), 1);
        EXPECT_TRUE(messages.Requests().first().Text.startsWith(c.meldung))
            << messages.Requests().first().Text.toStdString();
        EXPECT_EQ(dialogs.Count(), 0);
        EXPECT_EQ(posten(), vorher);
        if (c.spalte == u"BUCHDATUM"_s) {
            EXPECT_EQ(page->cbUebersicht->ItemAt(1).ImageIndex, RechnungStatusIndex(true, false));
        }
    }
}

// A refused edit of an extra cost changed elsewhere gives the stored row back: answered "Nein",
// the dialog keeps the input once more and, cancelled, the page and its footer show what is
// stored; answered "Ja", the dialog opens on the stored amount. The next visit of the page
// saves nothing and a later edit is stored.
TEST_F(Konto, ARefusedEditOfAnExtraCostGivesTheStoredRowBack)
{
    const struct
    {
        const char *name;
        int antwort;
        QStringList betraege; // the amounts the dialog opens with, in order
    } cases[] = {
        { "Nein keeps the input", mrNo, { u"25,00 €"_s, u"99,00 €"_s } },
        { "Ja shows the stored amount", mrYes, { u"25,00 €"_s, u"30,00 €"_s } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Exec(u"delete from KOSTENPOSTEN where AUSBILDUNG_OID = :P1 and KATEGORIE = 'K'"_s, { ausbildungOID });
        TfmUebersichtKonto *page = Open();
        ASSERT_TRUE(page);
        TQuestionAnswers messages(
            [&](const MessageRequest &r) { return r.Text.contains(u"neu geladen"_s) ? c.antwort : mrOk; });
        ASSERT_TRUE(AddZusatzkosten(page, u"Lehrmaterial"_s, u"25"_s));
        Exec(u"update KOSTENPOSTEN set BETRAG = 30 where AUSBILDUNG_OID = :P1 and KATEGORIE = 'K'"_s,
            { ausbildungOID });
        QStringList geoeffnet;
        {
            ScopedModalPresenter presenter([&](QDialog &d) {
                auto &dlg = static_cast<TfrmUebersichtZusatzkosten &>(d);
                geoeffnet << dlg.edtBetrag->Text();
                if (geoeffnet.size() > 1) {
                    dlg.btnCancel->click();
                    return;
                }
                TypeInto(dlg.edtBetrag, u"99"_s);
                LeaveEditor(dlg.edtBetrag);
                dlg.btnOk->click();
            });
            page->vstKosten->setCurrentItem(KontoRow(page, u"Lehrmaterial"_s));
            page->actEditItem->Execute();
        }
        EXPECT_EQ(geoeffnet, c.betraege);
        ASSERT_FALSE(messages.Requests().isEmpty());
        EXPECT_TRUE(messages.Requests().first().Text.startsWith(ERecordChanged::ChangedMessage()));
        EXPECT_EQ(Scalar1(u"select BETRAG from KOSTENPOSTEN where AUSBILDUNG_OID = :P1 and KATEGORIE = 'K'"_s)
                      .toDouble(),
            30);
        EXPECT_EQ(KontoRow(page, u"Lehrmaterial"_s)->text(2), u"30,00 €"_s);
        EXPECT_EQ(page->lblInfo->text(), u"Gesamtsumme: 279,70 €"_s);

        // the next visit stores nothing of the refused input, and a new edit is stored
        const qsizetype gezeigt = messages.Requests().size();
        page->RefreshModule(page->Ausbildung());
        EXPECT_EQ(messages.Requests().size(), gezeigt);
        {
            ScopedModalPresenter presenter([&](QDialog &d) {
                auto &dlg = static_cast<TfrmUebersichtZusatzkosten &>(d);
                TypeInto(dlg.edtBetrag, u"40"_s);
                LeaveEditor(dlg.edtBetrag);
                dlg.btnOk->click();
            });
            page->vstKosten->setCurrentItem(KontoRow(page, u"Lehrmaterial"_s));
            page->actEditItem->Execute();
        }
        EXPECT_EQ(messages.Requests().size(), gezeigt);
        EXPECT_EQ(Scalar1(u"select BETRAG from KOSTENPOSTEN where AUSBILDUNG_OID = :P1 and KATEGORIE = 'K'"_s)
                      .toDouble(),
            40);
        EXPECT_EQ(page->lblInfo->text(), u"Gesamtsumme: 289,70 €"_s);
        form.reset();
    }
}

// The running number follows what is stored: once another workstation holds the next number,
// the page proposes the following one, stores it without the question about a typed number
// and counts on from it.
TEST_F(Konto, TheProposedInvoiceNumberFollowsTheStoredInvoices)
{
    const QString pattern = GetOptions().DefaultRechnungsPattern();
    Exec(u"insert into RECHNUNG (OID, AUSBILDUNG_OID, RECHNUNGNUMMER) values ('0000000ANDERSWO', :P1, :P2)"_s,
        { ausbildungOID, FormatRechnungsnummer(pattern, 1) });
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    TQuestionAnswers messages([](const MessageRequest &) { return mrNo; });
    QStringList vorgeschlagen;
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &dlg = static_cast<TfrmUebersichtRechung &>(d);
        vorgeschlagen << dlg.edtRechnungNummer->Text();
        dlg.btnOk->click();
    });
    page->FillRechnungCombo({});
    ASSERT_TRUE(page->actAddRechnung->Execute());
    page->FillRechnungCombo({});
    ASSERT_TRUE(AddZusatzkosten(page, u"Lehrmaterial"_s, u"25"_s));
    ASSERT_TRUE(page->actAddRechnung->Execute());
    EXPECT_EQ(vorgeschlagen,
        (QStringList { FormatRechnungsnummer(pattern, 2), FormatRechnungsnummer(pattern, 3) }));
    EXPECT_EQ(Texts(messages), QStringList());
    EXPECT_EQ(GetOptions().LFDRechnungsnummer(), 3);
}

// "Rechnungen..." opened again on the same page shows an invoice stored elsewhere meanwhile.
TEST_F(RechnungEx, TheInvoiceListOpenedAgainReadsTheDatabase)
{
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    InList(page, [](TfrmUebersichtRechnungList &list) { EXPECT_EQ(list.vlvList->RowCount(), 0); });
    Exec(u"insert into RECHNUNG (OID, AUSBILDUNG_OID, RECHNUNGNUMMER, RECHNUNGDATUM) values "
         u"('0000000ANDERSWO', :P1, 'X-1', current_date)"_s,
        { ausbildungOID });
    InList(page, [](TfrmUebersichtRechnungList &list) { EXPECT_EQ(list.vlvList->RowCount(), 1); });
}

// Rows ticked for a new invoice stay shown and counted whatever "Nur Rechnungsposten anzeigen"
// shows, and an invoice without items is refused, nothing stored.
TEST_F(RechnungEx, TickedRowsStayShownAndAnInvoiceNeedsItems)
{
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    InList(page, [&](TfrmUebersichtRechnungList &list) {
        Dialog = [&](TfrmUebersichtRechnungEx &dlg) {
            Row(dlg, Grundbetrag)->setCheckState(TPostenManager::colImage, Qt::Checked);
            Row(dlg, Stunde)->setCheckState(TPostenManager::colImage, Qt::Checked);
            EXPECT_EQ(dlg.lblGesamtsumme->text(), u"Gesamt: 239,00 €"_s);
            dlg.chkFilterRechnung->click();
            EXPECT_FALSE(Row(dlg, Grundbetrag)->isHidden());
            EXPECT_FALSE(Row(dlg, Stunde)->isHidden());
            EXPECT_TRUE(Row(dlg, Pruefung)->isHidden());
            EXPECT_EQ(dlg.lblGesamtsumme->text(), u"Gesamt: 239,00 €"_s);
            dlg.chkFilterRechnung->click();
            Row(dlg, Grundbetrag)->setCheckState(TPostenManager::colImage, Qt::Unchecked);
            Row(dlg, Stunde)->setCheckState(TPostenManager::colImage, Qt::Unchecked);
            const qsizetype vorher = Messages.Requests().size();
            ClickButton(dlg.btnOk);
            EXPECT_TRUE(dlg.isVisible());
            ASSERT_EQ(Messages.Requests().size(), vorher + 1);
            EXPECT_EQ(Messages.Requests().last().Text, KeinePostenMessage());
            dlg.btnCancel->click();
        };
        list.actAddItem->Execute();
    });
    EXPECT_EQ(Rechnungen(), u"0"_s);
}

// "Vorschau..." of the invoice dialog prints only what is stored: an item changed elsewhere
// after the dialog opened refuses the print with the reason; opened again, the dialog shows
// and prints the stored amount.
TEST_F(RechnungEx, ThePreviewOfTheDialogRefusesItemsChangedElsewhere)
{
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    RechnungMitAllenPosten(page);
    InList(page, [&](TfrmUebersichtRechnungList &list) {
        Dialog = [&](TfrmUebersichtRechnungEx &dlg) {
            EXPECT_EQ(dlg.lblGesamtsumme->text(), u"Gesamt: 249,70 €"_s);
            Exec(u"update KOSTENPOSTEN set BETRAG = 200 where AUSBILDUNG_OID = :P1 and KATEGORIE = 'G'"_s,
                { ausbildungOID });
            const qsizetype vorher = Messages.Requests().size();
            const qsizetype pdfs = Services->Pdfs.size();
            dlg.btnPreview->Click();
            EXPECT_EQ(Services->Pdfs.size(), pdfs) << "nothing printed";
            ASSERT_EQ(Messages.Requests().size(), vorher + 1);
            EXPECT_TRUE(Messages.Requests().last().Text.contains(u"Es wurde nichts gedruckt"_s));
            dlg.btnCancel->click();
        };
        Edit(list, 0);
        Dialog = [&](TfrmUebersichtRechnungEx &dlg) {
            EXPECT_EQ(dlg.lblGesamtsumme->text(), u"Gesamt: 330,70 €"_s);
            dlg.btnPreview->Click();
            dlg.btnCancel->click();
        };
        Edit(list, 0);
    });
    ASSERT_FALSE(Services->Pdfs.isEmpty());
    const QString text = PdfText(Services->Pdfs.last());
    EXPECT_TRUE(text.contains(u"Rechnungsbetrag  330,70 €"_s)) << text.toStdString();
}

// A delete of an invoice refused because another workstation changed it gives the stored
// invoice back: the next try deletes it.
TEST_F(RechnungEx, ARefusedDeleteOfAnInvoiceWorksAtTheNextTry)
{
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    RechnungMitAllenPosten(page);
    InList(page, [&](TfrmUebersichtRechnungList &list) {
        Exec(u"update RECHNUNG set BEMERKUNG = 'geändert' where AUSBILDUNG_OID = :P1"_s, { ausbildungOID });
        const auto loeschen = [&] {
            list.vlvList->SetFocusedObject(list.Ausbildung()->Rechnungen().Items(0));
            list.ActionList->UpdateActions();
            ASSERT_TRUE(list.actDeleteItem->isEnabled());
            list.actDeleteItem->Execute();
        };
        const qsizetype vorher = Messages.Requests().size();
        loeschen();
        ASSERT_GT(Messages.Requests().size(), vorher);
        EXPECT_EQ(Messages.Requests().last().Icon, mtError);
        EXPECT_EQ(Rechnungen(), u"1"_s);
        const qsizetype erster = Messages.Requests().size();
        loeschen();
        for (qsizetype i = erster; i < Messages.Requests().size(); ++i)
            EXPECT_NE(Messages.Requests().at(i).Icon, mtError)
                << Messages.Requests().at(i).Text.toStdString();
        EXPECT_EQ(Rechnungen(), u"0"_s);
        EXPECT_EQ(list.vlvList->RowCount(), 0);
    });
    EXPECT_EQ(Zugeordnet(), QString());
}

// A change of an item that the database refuses (as its guard of a booked invoice does) is
// shown; the dialog keeps the input until cancelled, the page then shows what is stored, and
// once the database takes the change again the page's next edit and delete are stored.
TEST_F(Konto, ItemChangesTheDatabaseRefusesLeaveThePageAsStored)
{
    TfmUebersichtKonto *page = Open();
    ASSERT_TRUE(page);
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    ASSERT_TRUE(AddZusatzkosten(page, u"Lehrmaterial"_s, u"25"_s));
    const auto betrag = [&] {
        return Scalar1(u"select coalesce(sum(BETRAG), -1) from KOSTENPOSTEN where AUSBILDUNG_OID = :P1 and "
                       u"KATEGORIE = 'K'"_s)
            .toDouble();
    };
    const auto bearbeiten = [&](const QString &neu) {
        int geoeffnet = 0;
        ScopedModalPresenter presenter([&](QDialog &d) {
            auto &dlg = static_cast<TfrmUebersichtZusatzkosten &>(d);
            if (++geoeffnet > 1) {
                EXPECT_EQ(dlg.edtBetrag->Text(), neu + u",00 €"_s) << "the input is kept";
                dlg.btnCancel->click();
                return;
            }
            TypeInto(dlg.edtBetrag, neu);
            LeaveEditor(dlg.edtBetrag);
            dlg.btnOk->click();
        });
        page->vstKosten->setCurrentItem(KontoRow(page, u"Lehrmaterial"_s));
        page->actEditItem->Execute();
        return geoeffnet;
    };
    Forbid(u"KOSTENPOSTEN"_s, u"update or delete"_s);
    EXPECT_EQ(bearbeiten(u"99"_s), 2);
    EXPECT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(betrag(), 25);
    EXPECT_EQ(KontoRow(page, u"Lehrmaterial"_s)->text(2), u"25,00 €"_s);
    EXPECT_EQ(page->lblInfo->text(), u"Gesamtsumme: 274,70 €"_s);
    page->vstKosten->setCurrentItem(KontoRow(page, u"Lehrmaterial"_s));
    page->actDeleteItem->Execute();
    EXPECT_EQ(messages.Requests().last().Icon, mtError);
    EXPECT_EQ(betrag(), 25);
    EXPECT_EQ(page->lblInfo->text(), u"Gesamtsumme: 274,70 €"_s);

    Allow(u"KOSTENPOSTEN"_s);
    const qsizetype vorher = messages.Requests().size();
    page->RefreshModule(page->Ausbildung());
    EXPECT_EQ(bearbeiten(u"40"_s), 1);
    EXPECT_EQ(betrag(), 40);
    page->vstKosten->setCurrentItem(KontoRow(page, u"Lehrmaterial"_s));
    page->actDeleteItem->Execute();
    EXPECT_EQ(betrag(), -1);
    EXPECT_EQ(page->lblInfo->text(), u"Gesamtsumme: 249,70 €"_s);
    for (qsizetype i = vorher; i < messages.Requests().size(); ++i)
        EXPECT_NE(messages.Requests().at(i).Icon, mtError) << messages.Requests().at(i).Text.toStdString();
}
