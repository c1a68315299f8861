// The statistics module as a user reaches it through the side bar, on a real database.
#include "KeyboardActions.h"
#include "QuestionDefaults.h"
#include "ReportTestSupport.h"
#include "ReportsTestSupport.h"
#include "ShellTestSupport.h"

#include "Core/u_Options.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Statistik/fm_StatistikAuswahl.h"
#include "Gui/Statistik/fm_StatistikFahrlehrer.h"
#include "Gui/Statistik/fm_StatistikFahrpruefer.h"
#include "Gui/Statistik/frm_Statistik.h"
#include "Gui/Statistik/u_Kreuztabelle.h"
#include "Gui/frm_Main.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Report/Report.h"
#include "Platform/Report/ReportPreview.h"
#include "Platform/Rtl/DateTime.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QApplication>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Checks the figures, messages and button states of the statistics by reading their reports back
// as PDF text. The pass rate, the date check and the cross table's page layout are tested without
// a database; the other tests share one fixture. Its rows are committed before the main window
// exists, and the expected numbers are sums over them, so changing one row can affect several
// tests. A typical test opens the module, chooses a statistic, which computes at once, then
// changes a field, which takes effect when events are processed. Message boxes collect in one list
// for the whole test, so checks on them count from its start.
constexpr int StatistikTag = 6;

// The fixed OIDs are 16 characters long, the same length as the numbered ones built below from two
// letters and 14 digits.
const QString PrueferA = u"PA00000000000001"_s;
const QString PrueferB = u"PB00000000000001"_s;
const QString PrueferC = u"PC00000000000001"_s;
// The lesson rows in SetUp repeat this value as a literal, so both must change together.
const QString LehrerA = u"LA00000000000001"_s;
const QString Filiale = u"FI00000000000001"_s;
const QString ArtB = u"AR00000000000001"_s;

// Puts the current year before the given text, so "01-10" becomes "2026-01-10" when run in 2026.
// The text is appended unchecked, which lets the theory lessons pass a time as well, as in "01-09
// 18:00".
QString thisYear(const char *monthDay)
{
    int year, month, day;
    DecodeDate(Today(), year, month, day);
    return u"%1-%2"_s.arg(year).arg(QLatin1StringView(monthDay));
}

} // namespace

TEST(StatistikFunctions, PassRateAndDateChecks)
{
    // The rate is passed / total in percent with one decimal and a German comma: 2 of 3 is 66.67,
    // shown as "66,7 %", and 1 of 6 is 16.67, shown as "16,7 %". A total of 0 has no rate and
    // gives dashes, which differs from 0 passed of 3.
    const struct
    {
        int Gesamt, Bestanden;
        const char16_t *Text;
    } quoten[] = {
        { 0, 0, u"---" },
        { 3, 2, u"66,7 %" },
        { 3, 0, u"0,0 %" },
        { 8, 8, u"100,0 %" },
        { 6, 1, u"16,7 %" },
    };
    for (const auto &q : quoten)
        EXPECT_EQ(Erfolgsquote(q.Gesamt, q.Bestanden), QString::fromUtf16(q.Text))
            << q.Gesamt << '/' << q.Bestanden;

    // An empty result means the range is valid, and both ends may be the same day. Adding 1 moves
    // a date by one day, so day + 1 as the start is the smallest reversed range. A missing date is
    // reported for the end that lacks it.
    const TDateTime day = EncodeDate(2026, 3, 1);
    EXPECT_EQ(TfmCustomStatistik::CheckDateRange(day, day), QString());
    EXPECT_EQ(TfmCustomStatistik::CheckDateRange(day + 1, day),
        u"Das Datum \"von\" darf nicht jünger sein, als das Datum \"bis\"."_s);
    EXPECT_EQ(TfmCustomStatistik::CheckDateRange(NoDate, day),
        u"Das Datum \"von\" befindet sich nicht im zulässigen Bereich."_s);
    EXPECT_EQ(TfmCustomStatistik::CheckDateRange(day, NoDate),
        u"Das Datum \"bis\" befindet sich nicht im zulässigen Bereich."_s);
}

// Provides the stored exams, lessons and master data, a data module and, once a test opens it, a
// main window. The window is not made in SetUp because some tests first add rows or change options
// that it must find when it is built.
class StatistikDB : public DatabaseFixture
{
protected:
    // Fills the database in one transaction and commits it before the data module is created,
    // because other transactions cannot see uncommitted rows.
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        FConnection.Connect({ DatabaseName(), u"SYSDBA"_s, u"masterkey"_s });
        TFbTransaction tr(FConnection);
        // Runs the finished SQL text without parameters, so a quote inside a value has to be
        // doubled by the caller, as in 'O''Brien'.
        auto insert = [&](const QString &sql) {
            TFbQuery q(FConnection, tr);
            q.SetSQLText(sql);
            q.ExecSQL();
        };
        insert(u"insert into FAHRPRUEFER (OID, VORNAME, NACHNAME) values ('%1', 'Jürgen', 'Brückner')"_s.arg(
            PrueferA));
        insert(u"insert into FAHRPRUEFER (OID, VORNAME, NACHNAME) values ('%1', 'Sean', 'O''Brien')"_s.arg(
            PrueferB));
        insert(u"insert into FAHRPRUEFER (OID, VORNAME, NACHNAME) values ('%1', 'Ida', 'Offenbach')"_s.arg(
            PrueferC));
        // One row per exam. For the first examiner B, B and D count and N does not, which gives 3
        // exams, 2 passed, 1 failed and 66,7 %. The second has a single D and so 1, 0, 1 and 0,0
        // %. The OID member is a reference; it stays valid because it binds to constants at
        // namespace scope.
        const struct
        {
            const QString &Pruefer;
            const char *Tag;
            const char *Ergebnis;
        } pruefungen[] = {
            { PrueferA, "01-10", "B" },
            { PrueferA, "01-11", "B" },
            { PrueferA, "01-12", "D" },
            { PrueferA, "01-13", "N" }, // not attended: not counted
            { PrueferB, "01-14", "D" },
            { PrueferC, "01-15", "O" }, // only open exams: no result, no row
            { PrueferC, "01-16", "N" },
        };
        // Shared by the exam and the lesson loop: the seven exams take 1 to 7 and the four lessons
        // go on with 8 to 11. The prefixes PT and PF keep the OIDs apart as well.
        int n = 0;
        // The first arg pads the number to 14 digits for %1; the second fills %2 to %4 in one
        // call.
        for (const auto &p : pruefungen)
            insert(u"insert into PRUEFUNGSTERMIN (OID, FAHRPRUEFER_OID, DATUM, KLASSE, ERGEBNIS) values "
                   "('PT%1', '%2', '%3', 5, '%4')"_s.arg(++n, 14, 10, QLatin1Char('0'))
                       .arg(p.Pruefer, thisYear(p.Tag), QLatin1StringView(p.Ergebnis)));
        insert(u"insert into FAHRLEHRER (OID, VORNAME, NACHNAME) values ('%1', 'Anna', 'Öztürk')"_s.arg(
            LehrerA));
        // The training below belongs to this branch, and the same OID is set in the options after
        // the commit.
        insert(u"insert into FAHRSCHULE (OID) values ('%1')"_s.arg(Filiale));
        insert(u"insert into AUSBILDUNGSART (OID, NAME) values ('%1', 'Führerschein')"_s.arg(ArtB));
        insert(
            u"insert into FAHRSCHUELER (OID, VORNAME, NACHNAME) values ('FS00000000000001', 'Lea', 'Maier')"_s);
        insert(u"insert into AUSBILDUNG (OID, FAHRSCHULE_OID, FAHRSCHUELER_OID, AUSBILDUNGSART_OID, "
               u"KLASSENBEANTRAGT, "
               "ANMELDEDATUM) values ('AU00000000000001', '%1', 'FS00000000000001', '%2', 96, '%3')"_s.arg(
                   Filiale, ArtB, thisYear("01-02")));
        insert(u"insert into FAHRZEUG (OID, BEZEICHNUNG, KENNZEICHEN) values ('FZ00000000000001', 'VW Golf', "
               u"'UL-FS 123')"_s);
        insert(u"insert into FAHRZEUG (OID, BEZEICHNUNG) values ('FZ00000000000002', 'Opel Corsa')"_s);
        // Instructor and vehicle are SQL fragments that carry their own quotes, so that null can
        // be written without any. Class 5 adds up to 90 + 45 = 135 minutes for the instructor and
        // class 6 to 60, together 195. The lesson without an instructor adds 30, for 225 in all.
        // By vehicle, the Corsa has 90 minutes and the Golf 45.
        const struct
        {
            const char *Lehrer;
            int Klasse, Dauer;
            const char *Fahrzeug;
        } fahrstunden[] = { { "'LA00000000000001'", 5, 90, "'FZ00000000000002'" },
            { "'LA00000000000001'", 5, 45, "'FZ00000000000001'" }, { "'LA00000000000001'", 6, 60, "null" },
            { "null", 5, 30, "null" } };
        // %2 and %6 stand unquoted in the text because their values bring the quotes along; only
        // the OID, the fare type, the training and the date are quoted here.
        for (const auto &f : fahrstunden)
            insert(
                u"insert into PRAXISFAHRSTUNDE (OID, AUSBILDUNG_OID, FAHRLEHRER_OID, FAHRTART, KLASSE, "
                u"DATUM, DAUER, FAHRZEUG_OID) values ('PF%1', 'AU00000000000001', %2, 'F', %3, '%4', %5, %6)"_s
                    .arg(++n, 14, 10, QLatin1Char('0'))
                    .arg(QLatin1StringView(f.Lehrer))
                    .arg(f.Klasse)
                    .arg(thisYear("01-20"))
                    .arg(f.Dauer)
                    .arg(QLatin1StringView(f.Fahrzeug)));
        // Without this commit the data module and the window would find none of the rows above.
        tr.Commit();
        GetOptions().SetFahrschuleOID(Filiale);
        dm = std::make_unique<TdmDataBase>();
    }
    // Takes things down in the reverse order of their creation: the window before the data module,
    // and this connection before the base fixture finishes.
    void TearDown() override
    {
        form.reset();
        dm.reset();
        FConnection.Disconnect();
        DatabaseFixture::TearDown();
    }

    // Returns null when the side bar led to a module of another type, which the callers assert.
    // Calling it again builds the new window first and then destroys the old one, so pointers to a
    // module or frame from an earlier call are no longer valid.
    TfrmStatistik *openStatistik()
    {
        form = std::make_unique<TfrmMain>();
        LoginAs(nullptr);
        form->UpdateActions();
        form->SideBarItemClick(StatistikTag);
        return qobject_cast<TfrmStatistik *>(form->CurrentModule());
    }

    // Selects by caption, so tests do not depend on the order of the list. An unknown caption
    // yields index -1, which is the state with nothing chosen. Tests read the preview right after
    // this call without processing events, so the first computation has to happen within it.
    static void choose(TfrmStatistik *module, const QString &caption)
    {
        module->cbStatistik->SetItemIndex(module->cbStatistik->Items().indexOf(caption));
    }

    // Renders the finished report to PDF and reads the text back, so checks see what would be
    // printed. The expected rows below count on two spaces between the columns of a line.
    static QString previewText(const TfmCustomStatistik *frame)
    {
        return PdfText(PdfOf(frame->Preview->Report()));
    }

    // Declared first, so it is constructed before the members below and destroyed after them.
    TTestSettings Settings;
    std::unique_ptr<TdmDataBase> dm;
    std::unique_ptr<TfrmMain> form;
    // The tests' own connection, used to store rows directly rather than through the program's
    // forms.
    TFbDatabase FConnection;
    /// Every message box, answered with OK.
    TQuestionAnswers messages { [](const MessageRequest &) { return mrOk; } };
};

// A table wider than the page continues on further pages with its row captions; no column
// is cut off or squeezed below a readable width, and every page sums its own columns.
TEST(Kreuztabelle, ColumnsBeyondThePageWidthContinueOnFurtherPages)
{
    // Three columns fit on one page; forty need four.
    for (const int columns : { 3, 40 }) {
        SCOPED_TRACE(columns);
        TKreuztabelle table;
        table.Titel = u"Breite Tabelle"_s;
        table.Zeilenkopf = u"Fahrlehrer"_s;
        table.Obergruppen = QStringList(columns, u"Klassen"_s);
        // The number is padded to two digits so that no caption is part of another: an unpadded K1
        // would also be found in K10, and the search below would pass on the wrong page.
        for (int c = 0; c < columns; ++c)
            table.Spalten << u"K%1"_s.arg(c + 1, 2, 10, QLatin1Char('0'));
        // Each column holds 7 and 5, so its sum is 12 on whichever page it lands.
        table.Zeilen << TKreuztabelle::Zeile { {}, u"Öztürk, Anna"_s, QList<qint64>(columns, 7) }
                     << TKreuztabelle::Zeile { {}, u"O'Brien, Sean"_s, QList<qint64>(columns, 5) };
        // The report is given a plain pointer to this dataset. Declaring the dataset before the
        // report makes it outlive the report.
        const std::unique_ptr<TMemoryDataset> rows = table.Dataset();
        TReport report;
        report.LoadFromText(table.Template());
        report.BindDataset(rows.get());
        // Splitting at the page break marker gives one entry per page, and a single entry when
        // there is no break.
        const QStringList pages = PdfText(PdfOf(report.Prepare())).split(u"--- Seitenwechsel ---"_s);
        ASSERT_EQ(pages.size(), columns == 3 ? 1 : 4);
        // Carries on across pages: each page takes up the captions where the page before stopped.
        // A caption that is missing or out of order stops the count, and the final comparison with
        // the number of columns fails.
        int seen = 0;
        for (const QString &page : pages) {
            EXPECT_TRUE(page.contains(u"Öztürk, Anna"_s)) << page.toStdString();
            EXPECT_TRUE(page.contains(u"Gesamtsumme"_s)) << page.toStdString();
            while (seen < columns && page.contains(table.Spalten[seen]))
                ++seen;
        }
        EXPECT_EQ(seen, columns) << "every column caption on a page, in order";
        EXPECT_TRUE(pages.last().contains(u"12"_s)) << "sums of the last page's columns";
    }
}

// Checks the state before any choice: index -1, no active statistic, no message, and update and
// print both disabled because there is nothing to compute again or to print.
TEST_F(StatistikDB, OpeningComputesNothingUntilAStatisticIsChosen)
{
    TfrmStatistik *module = openStatistik();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->cbStatistik->Items(),
        (QStringList { u"Statistik Fahrprüfer"_s, u"Statistik Umsatz"_s, u"Statistik Fahrzeug"_s,
            u"Statistik Fahrlehrer - Schulungen"_s, u"Statistik Fahrlehrer - Fahrstunden"_s,
            u"Statistik Fahrlehrer - Unterricht"_s, u"Statistik Ausbildung - Fahrstunden"_s,
            u"Statistik Fahrstundennachweis - Fahrlehrer"_s, u"Übersicht - Ausbildungen"_s }));
    EXPECT_EQ(module->cbStatistik->ItemIndex(), -1);
    EXPECT_EQ(module->ActiveStatistik(), nullptr);
    EXPECT_TRUE(messages.Requests().isEmpty());
    EXPECT_FALSE(module->tbtnUpdate->isEnabled());
    EXPECT_FALSE(module->tbtnPint->isEnabled());
}

TEST_F(StatistikDB, ExaminersAreCountedAndADateChangeRecomputesAtTheNextIdleMoment)
{
    TfrmStatistik *module = openStatistik();
    choose(module, u"Statistik Fahrprüfer"_s);
    auto *frame = qobject_cast<TfmStatistikFahrpruefer *>(module->ActiveStatistik());
    ASSERT_NE(frame, nullptr);
    // The streamed text is evaluated only when the assertion fails, so taking the first entry does
    // no harm while the list is empty.
    ASSERT_TRUE(messages.Requests().isEmpty()) << messages.Requests()[0].Text.toStdString();
    EXPECT_TRUE(module->tbtnUpdate->isEnabled());
    EXPECT_TRUE(module->tbtnPint->isEnabled());
    const QString text = previewText(frame);
    EXPECT_TRUE(text.contains(u"Statistik Fahrprüfer"_s)) << text.toStdString();
    // The columns are exams, passed, failed and pass rate.
    EXPECT_TRUE(text.contains(u"Brückner, Jürgen  3  2  1  66,7 %"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"O'Brien, Sean  1  0  1  0,0 %"_s)) << text.toStdString();
    // This examiner has one open and one unattended exam. Neither counts, so the name must be
    // missing instead of showing a row of zeros.
    EXPECT_FALSE(text.contains(u"Offenbach"_s)) << text.toStdString();

    // a start after the end: the message, an empty preview, both buttons off
    frame->findChild<TcxDateEdit *>(u"edtDatumVon"_s)->SetDate(Today() + 1);
    EXPECT_FALSE(module->tbtnUpdate->isEnabled()) << "a change is pending";
    // The recomputation waits for this call. Before it the button state shows that a change is
    // pending; after it the message and the cleared preview have to be there.
    QApplication::processEvents();
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(
        messages.Requests()[0].Text, u"Das Datum \"von\" darf nicht jünger sein, als das Datum \"bis\"."_s);
    EXPECT_EQ(frame->Preview->PageCount(), 0);
    EXPECT_FALSE(module->tbtnPint->isEnabled());

    // the same day at both ends is a valid period, here without exams
    frame->findChild<TcxDateEdit *>(u"edtDatumVon"_s)->SetDate(Today());
    QApplication::processEvents();
    // Still the one message from the reversed range, so the valid range raised no further one.
    EXPECT_EQ(messages.Requests().size(), 1);
    // A valid period without exams still produces a page, while an invalid one leaves none.
    EXPECT_GT(frame->Preview->PageCount(), 0);
    EXPECT_FALSE(previewText(frame).contains(u"Brückner"_s));

    // chosen again later: shown as it was, not computed again
    choose(module, u"Statistik Fahrzeug"_s);
    // Keeps the address of the report to tell a kept report from a new one with equal content. The
    // vehicle statistic is chosen in between so that going back is a real change of selection.
    const TPreparedReport *before = &frame->Preview->Report();
    const int pages = frame->Preview->PageCount();
    choose(module, u"Statistik Fahrprüfer"_s);
    EXPECT_EQ(module->ActiveStatistik(), frame);
    EXPECT_EQ(&frame->Preview->Report(), before);
    EXPECT_EQ(frame->Preview->PageCount(), pages);
}

// A date cleared and typed anew computes nothing until it is whole; a field left empty says
// why nothing is computed, once.
TEST_F(StatistikDB, ATypedDateComputesWhenItIsWholeOrTheFieldIsLeft)
{
    // Builds the window itself instead of calling openStatistik, because real key presses need a
    // started window with the focus in the field.
    form = std::make_unique<TfrmMain>();
    ShowStartedMainWindow(*form);
    form->SideBarItemClick(StatistikTag);
    auto *module = qobject_cast<TfrmStatistik *>(form->CurrentModule());
    ASSERT_NE(module, nullptr);
    choose(module, u"Statistik Fahrprüfer"_s);
    auto *frame = qobject_cast<TfmStatistikFahrpruefer *>(module->ActiveStatistik());
    ASSERT_NE(frame, nullptr);
    auto *von = frame->findChild<TcxDateEdit *>(u"edtDatumVon"_s);
    QTest::mouseClick(von->LineEdit(), Qt::LeftButton);
    ASSERT_TRUE(HasFocusIn(von));
    // Processes events several times, since handling one event can post others that a single round
    // might leave waiting. Any computation that is due has then had its chance to run.
    const auto idle = [] {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    };
    Press(Qt::Key_A, Qt::ControlModifier);
    Press(Qt::Key_Delete);
    idle();
    int year, month, day;
    DecodeDate(Today(), year, month, day);
    const QString typed = u"01.01.%1"_s.arg(year);
    // Types one character at a time and goes idle after each, so every partial text from "0" to
    // "01.01." plus three digits of the year gets the chance to trigger a computation. None may
    // raise a message or empty the preview, which keeps the last valid report.
    for (int i = 0; i < typed.size(); ++i) {
        Type(typed.mid(i, 1));
        idle();
        EXPECT_TRUE(messages.Requests().isEmpty()) << typed.left(i + 1).toStdString();
        EXPECT_GT(frame->Preview->PageCount(), 0) << typed.left(i + 1).toStdString();
    }
    // The tenth character completes the date. From 1 January on, the period covers the first
    // examiner's exams, so the row has the same numbers as before.
    EXPECT_EQ(von->Date(), EncodeDate(year, 1, 1));
    EXPECT_TRUE(previewText(frame).contains(u"Brückner, Jürgen  3  2  1  66,7 %"_s));

    Press(Qt::Key_A, Qt::ControlModifier);
    Press(Qt::Key_Delete);
    idle();
    // An emptied field stays silent while it has the focus, even when idle; the message belongs to
    // leaving it with Tab.
    EXPECT_TRUE(messages.Requests().isEmpty());
    Press(Qt::Key_Tab);
    idle();
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(messages.Requests()[0].Text, u"Das Datum \"von\" befindet sich nicht im zulässigen Bereich."_s);
    EXPECT_EQ(frame->Preview->PageCount(), 0);
}

TEST_F(StatistikDB, EveryStatisticComputesWithItsDefaultsOnAnEmptyPeriodOrSaysWhatIsMissing)
{
    TfrmStatistik *module = openStatistik();
    for (const QString &caption : module->cbStatistik->Items()) {
        SCOPED_TRACE(caption.toStdString());
        // Messages add up over the loop, so each statistic is judged by what it adds to the count
        // before its choice.
        const qsizetype shown = messages.Requests().size();
        choose(module, caption);
        TfmCustomStatistik *frame = module->ActiveStatistik();
        ASSERT_NE(frame, nullptr);
        if (caption == u"Statistik Umsatz"_s) {
            // no default client in fresh settings
            ASSERT_EQ(messages.Requests().size(), shown + 1);
            EXPECT_EQ(messages.Requests().last().Text, u"Es wurde noch kein Mandant ausgewählt."_s);
        } else if (qobject_cast<TfmCustomStatistikMonat *>(frame)) {
            // no month chosen yet: nothing read, nothing said
            EXPECT_EQ(messages.Requests().size(), shown) << messages.Requests().last().Text.toStdString();
            EXPECT_EQ(frame->Preview->PageCount(), 0);
        } else {
            // A statistic with a period computes with its default dates, and it yields at least
            // one page whether or not rows fall into them.
            EXPECT_EQ(messages.Requests().size(), shown) << messages.Requests().last().Text.toStdString();
            EXPECT_GT(frame->Preview->PageCount(), 0);
        }
    }
}

// The turnover of the client chosen with the mouse, over a period typed to reach into last
// year: one group per year with its own sum, several bookings per month summed, every amount
// in euros.
TEST_F(StatistikDB, TurnoverPerMonthOfTheChosenClientInEuros)
{
    int year, month, day;
    DecodeDate(Today(), year, month, day);
    const QString lastYear = QString::number(year - 1);
    Exec(u"insert into MANDANT (OID, NAME) values ('MA00000000000001', 'Fahrschule Mitte')"_s);
    Exec(u"insert into MANDANT (OID, NAME) values ('MA00000000000002', 'Filiale Süd')"_s);
    Exec(u"insert into KONTO (OID, KONTOTYP) values ('KO0000000000000E', 'E')"_s);
    Exec(u"insert into KONTO (OID, KONTOTYP) values ('KO0000000000000A', 'A')"_s);
    // Last December the first client has 100 + 20.50 = 120.50 on one account and -30 on the other,
    // which leaves 90.50. This January it is 1234 - 250.25 = 983.75. The negative amounts appear
    // without their sign in the second column. The 999 belongs to the other client and must not
    // show up anywhere.
    const struct
    {
        const char *Mandant, *Konto;
        QString Datum;
        double Betrag;
    } buchungen[] = {
        { "MA00000000000001", "KO0000000000000E", lastYear + u"-12-03"_s, 100 },
        { "MA00000000000001", "KO0000000000000E", lastYear + u"-12-17"_s, 20.5 },
        { "MA00000000000001", "KO0000000000000A", lastYear + u"-12-20"_s, -30 },
        { "MA00000000000001", "KO0000000000000E", thisYear("01-01"), 1234 },
        { "MA00000000000001", "KO0000000000000A", thisYear("01-01"), -250.25 },
        { "MA00000000000002", "KO0000000000000E", thisYear("01-01"), 999 }, // another client
    };
    int n = 0;
    for (const auto &b : buchungen)
        Exec(u"insert into JOURNAL (OID, MANDANT_OID, GEGENKONTO_OID, BELEGDATUM, BRUTTOBETRAG) "
             u"values (:P1, :P2, :P3, :P4, :P5)"_s,
            { u"JO%1"_s.arg(++n, 14, 10, QLatin1Char('0')), QString::fromLatin1(b.Mandant),
                QString::fromLatin1(b.Konto), b.Datum, b.Betrag });

    // The clients and bookings are stored before the window is made, so the client box can offer
    // them.
    TfrmStatistik *module = openStatistik();
    choose(module, u"Statistik Umsatz"_s);
    auto *frame = qobject_cast<TfmStatistikUmsatz *>(module->ActiveStatistik());
    ASSERT_NE(frame, nullptr);
    // Index 0 is the first client, whose name is expected in the report's heading.
    Choose(frame->cbMandant, 0);
    auto *von = frame->findChild<TcxDateEdit *>(u"edtDatumVon"_s);
    // The typed start reaches back to 1 December of last year, which brings in the older bookings.
    // Leaving the field and then processing events makes the new period count.
    TypeInto(von, u"01.12."_s + lastYear);
    LeaveEditor(von);
    QApplication::processEvents();
    const QString text = previewText(frame);
    for (const QString &expected : { u"Mandant:  Fahrschule Mitte"_s, u"Jahr: "_s + lastYear,
             u"Dez  120,50 €  30,00 €  90,50 €"_s, u"Summe:  90,50 €"_s, u"Jahr: %1"_s.arg(year),
             u"Jan  1.234,00 €  250,25 €  983,75 €"_s, u"Summe:  983,75 €"_s })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(u"999"_s)) << text.toStdString();
}

// The lesson record's summary sums the minutes of every chosen instructor; only "aller" in its
// caption is set in bold, in the preview's pages and in their PDF.
TEST_F(StatistikDB, LessonRecordSummarySetsOnlyAllerInBold)
{
    TfrmStatistik *module = openStatistik();
    choose(module, u"Statistik Fahrstundennachweis - Fahrlehrer"_s);
    TfmCustomStatistik *frame = module->ActiveStatistik();
    ASSERT_NE(frame, nullptr);
    int year, month, day;
    DecodeDate(Today(), year, month, day);
    // The end is moved to the last day of the year, so that the lessons of 20 January fall before
    // it.
    auto *bis = frame->findChild<TcxDateEdit *>(u"edtDatumBis"_s);
    ASSERT_NE(bis, nullptr);
    TypeInto(bis, u"31.12.%1"_s.arg(year));
    LeaveEditor(bis);
    QApplication::processEvents();
    ASSERT_GT(frame->Preview->PageCount(), 0);

    const QString caption = u"Minuten (Gesamtdauer der Fahrstunden aller Fahrlehrer)"_s;
    // The plain and the styled text are both taken from this one PDF, so they describe the same
    // output.
    const QByteArray pdf = PdfOf(frame->Preview->Report());
    const QString text = PdfText(pdf);
    // 195 is 90 + 45 + 60; the 30 minutes of the lesson without an instructor are not included.
    EXPECT_TRUE(text.contains(u"195  "_s + caption)) << text.toStdString();
    // The markup has to be turned into bold type, not printed as characters.
    EXPECT_FALSE(text.contains(u"<b>"_s)) << text.toStdString();

    // The sum before the caption is bold and may share its line.
    const QStringList styled = PdfStyledTexts(pdf);
    const QString bold = u"Minuten (Gesamtdauer der Fahrstunden <b>aller</b> Fahrlehrer)"_s;
    const QStringList summary = styled.filter(u"Fahrstunden <b>aller</b> Fahrlehrer)"_s);
    ASSERT_EQ(summary.size(), 1) << styled.join(u'\n').toStdString();
    // When the sum shares the line, its bold must close directly before the caption, so the line
    // ends in "</b>" followed by the caption. Otherwise the caption stands alone. Both forms prove
    // that the words around "aller" are not bold.
    EXPECT_TRUE(summary.first() == bold || summary.first().endsWith(u"</b>"_s + bold))
        << summary.first().toStdString();
    // The instructor's own sum keeps its bold caption.
    const QStringList own = styled.filter(u"für diesen Fahrlehrer"_s);
    ASSERT_EQ(own.size(), 1) << styled.join(u'\n').toStdString();
    // Here the closing tag comes after the caption, which shows that the whole caption is bold up
    // to its end.
    EXPECT_TRUE(own.first().endsWith(u" Minuten (Gesamtdauer der Fahrstunden für diesen Fahrlehrer)</b>"_s))
        << own.first().toStdString();
}

TEST_F(StatistikDB, LessonMinutesOfAMonthAreACrossTableOfInstructorsAndClasses)
{
    TfrmStatistik *module = openStatistik();
    choose(module, u"Statistik Fahrlehrer - Fahrstunden"_s);
    auto *frame = qobject_cast<TfmStatistikFahrlehrerFahrstunden *>(module->ActiveStatistik());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->cbMonat->ItemIndex(), 0) << "the empty month";
    EXPECT_EQ(frame->Preview->PageCount(), 0);
    // Index 0 is the empty month, so the index equals the number of the month.
    frame->cbMonat->SetItemIndex(1); // Januar
    QApplication::processEvents();
    ASSERT_GT(frame->Preview->PageCount(), 0);
    const QString text = previewText(frame);
    EXPECT_TRUE(text.contains(u"Fahrstunden"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Januar"_s)) << text.toStdString();
    // The lesson without an instructor gets a row of its own under dashes: 30 minutes in class 5,
    // 0 in class 6. With 135 and 60 from the instructor, the totals are 165, 60 and 225.
    EXPECT_TRUE(text.contains(u"---  30  0  30"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Öztürk, Anna  135  60  195"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Gesamtsumme  165  60  225"_s)) << text.toStdString();
}

// "Aktualisieren" shows the instructors as stored: another workstation renamed one after the
// statistic was computed.
TEST_F(StatistikDB, UpdateNamesTheInstructorsAsStored)
{
    TfrmStatistik *module = openStatistik();
    choose(module, u"Statistik Fahrlehrer - Fahrstunden"_s);
    auto *frame = qobject_cast<TfmStatistikFahrlehrerFahrstunden *>(module->ActiveStatistik());
    ASSERT_NE(frame, nullptr);
    frame->cbMonat->SetItemIndex(1); // Januar
    QApplication::processEvents();
    ASSERT_TRUE(previewText(frame).contains(u"Öztürk, Anna  135  60  195"_s));
    // Changes the name directly in the database, past the program, which still holds the
    // instructor from the first computation.
    Exec(u"update FAHRLEHRER set NACHNAME = 'Weber' where NACHNAME = 'Öztürk'"_s);
    ASSERT_TRUE(module->tbtnUpdate->isEnabled());
    QTest::mouseClick(module->tbtnUpdate, Qt::LeftButton);
    // Read straight after the click without processing events: the button computes at once, unlike
    // a changed field. The minutes stay the same because only the name was changed.
    const QString text = previewText(frame);
    EXPECT_TRUE(text.contains(u"Weber, Anna  135  60  195"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"Öztürk"_s)) << text.toStdString();
}

// The years offered run from the installation's start year to the next year; without a
// start date from the current year.
TEST_F(StatistikDB, MonthStatisticsOfferTheYearsSinceTheInstallation)
{
    int year, month, day;
    DecodeDate(Today(), year, month, day);
    // Two years back gives four entries, from year - 2 to year + 1. The date 0 stands for no start
    // date and leaves two, the current and the next year.
    const struct
    {
        const char *Name;
        TDateTime Installiert;
        int ErstesJahr;
    } cases[] = {
        { "installed two years ago", EncodeDate(year - 2, 5, 1), year - 2 },
        { "no start date", 0, year },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // Set before the window is made, so the frame created in this pass works with this case's
        // date.
        GetOptions().SetInstallationsDatum(c.Installiert);
        TfrmStatistik *module = openStatistik();
        choose(module, u"Statistik Fahrlehrer - Unterricht"_s);
        auto *frame = qobject_cast<TfmCustomStatistikMonat *>(module->ActiveStatistik());
        ASSERT_NE(frame, nullptr);
        QStringList years;
        for (int y = c.ErstesJahr; y <= year + 1; ++y)
            years << QString::number(y);
        EXPECT_EQ(frame->cbJahr->Items(), years);
        EXPECT_EQ(frame->Jahr(), year) << "the current year chosen";
        // The first entry has to give the first year, not an index; the month is still the empty
        // one and reads as 0.
        frame->cbJahr->SetItemIndex(0);
        EXPECT_EQ(frame->Jahr(), c.ErstesJahr);
        EXPECT_EQ(frame->Monat(), 0);
    }
}

// A year before the installation's that holds lessons is offered too, in order, and counts.
TEST_F(StatistikDB, MonthStatisticsOfferEveryYearThatHoldsLessons)
{
    int year, month, day;
    DecodeDate(Today(), year, month, day);
    GetOptions().SetInstallationsDatum(EncodeDate(year - 1, 5, 1));
    // Lies well before the installation year, so the list has a gap: year - 5 is followed directly
    // by year - 1. The years between hold no lessons and are not offered.
    const int frueher = year - 5;
    // This OID is far above the numbers SetUp gives its lessons, so the two cannot collide.
    Exec(u"insert into PRAXISFAHRSTUNDE (OID, AUSBILDUNG_OID, FAHRLEHRER_OID, FAHRTART, KLASSE, DATUM, "
         u"DAUER) values ('PF99999999999999', 'AU00000000000001', 'LA00000000000001', 'F', 5, '%1-03-10', "
         u"45)"_s.arg(frueher));
    TfrmStatistik *module = openStatistik();
    choose(module, u"Statistik Fahrlehrer - Fahrstunden"_s);
    auto *frame = qobject_cast<TfmStatistikFahrlehrerFahrstunden *>(module->ActiveStatistik());
    ASSERT_NE(frame, nullptr);
    QStringList years { QString::number(frueher) };
    for (int y = year - 1; y <= year + 1; ++y)
        years << QString::number(y);
    EXPECT_EQ(frame->cbJahr->Items(), years);
    EXPECT_EQ(frame->Jahr(), year) << "the current year chosen";
    frame->cbJahr->SetItemIndex(0);
    EXPECT_EQ(frame->Jahr(), frueher);
    frame->cbMonat->SetItemIndex(3); // März
    QApplication::processEvents();
    const QString text = previewText(frame);
    // Only the 45 minutes stored above fall in that month; SetUp's lessons are in January of the
    // current year.
    EXPECT_TRUE(text.contains(u"Gesamtsumme  45"_s)) << text.toStdString();
}

// A lesson is stored once per learner; the instructor's minutes count each lesson once.
TEST_F(StatistikDB, TheoryMinutesOfAMonthCountEachLessonOnce)
{
    {
        TFbTransaction tr(FConnection);
        // Three and two learners make five rows of 90 minutes, 450 if every row counted. As two
        // lessons they are 180, with 90 under each of two topic columns and 0 in the third.
        const struct
        {
            const char *Thema, *Tag;
            int Lernende;
        } lessons[] = { { "DEF000000A001201", "01-09 18:00", 3 }, { "DEF000000A001001", "01-16 18:00", 2 } };
        int n = 0;
        for (const auto &l : lessons)
            for (int i = 0; i < l.Lernende; ++i) {
                TFbQuery training(FConnection, tr); // each learner's training
                // The first OID already exists from SetUp. Matching on it keeps that training,
                // where a plain insert would fail on the duplicate key; the other four are new.
                training.SetSQLText(u"update or insert into AUSBILDUNG (OID) values (:P1) matching (OID)"_s);
                // Uses n + 1 because the counter is raised only when the lesson is bound below;
                // both then name the same training.
                BindParams(training, { u"AU%1"_s.arg(n + 1, 14, 10, QLatin1Char('0')) });
                training.ExecSQL();
                TFbQuery q(FConnection, tr);
                q.SetSQLText(
                    u"insert into THEORIEUNTERRICHT (OID, AUSBILDUNG_OID, FAHRLEHRER_OID, "
                    "FAHRSCHULE_OID, THEORIETHEMA_OID, DATUM, DAUER) values (:P1, :P2, :P3, :P4, :P5, "
                    ":P6, 90)"_s);
                // The values in braces are evaluated from left to right, so the counter is raised
                // in the first and the second already uses the new number. Reordering them would
                // tie the lesson to the wrong training.
                BindParams(q,
                    { u"TU%1"_s.arg(++n, 14, 10, QLatin1Char('0')),
                        u"AU%1"_s.arg(n, 14, 10, QLatin1Char('0')), LehrerA, Filiale,
                        QString::fromLatin1(l.Thema), thisYear(l.Tag) });
                q.ExecSQL();
            }
        tr.Commit();
    }
    TfrmStatistik *module = openStatistik();
    choose(module, u"Statistik Fahrlehrer - Unterricht"_s);
    auto *frame = qobject_cast<TfmStatistikFahrlehrerUnterricht *>(module->ActiveStatistik());
    ASSERT_NE(frame, nullptr);
    frame->cbMonat->SetItemIndex(1); // Januar
    QApplication::processEvents();
    ASSERT_GT(frame->Preview->PageCount(), 0);
    const QString text = previewText(frame);
    for (const QString &expected : { u"Öztürk, Anna  90  90  0  180"_s, u"Gesamtsumme:  180"_s })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
}

// Minutes per vehicle and month show as hours and minutes, the month by its short name; a
// vehicle's caption takes two lines, its plate below, and sits clear of the first row.
TEST_F(StatistikDB, VehicleMinutesShowAsHoursAndMinutesPerShortMonth)
{
    TfrmStatistik *module = openStatistik();
    choose(module, u"Statistik Fahrzeug"_s);
    TfmCustomStatistik *frame = module->ActiveStatistik();
    ASSERT_NE(frame, nullptr);
    ASSERT_GT(frame->Preview->PageCount(), 0);
    const QString text = previewText(frame);
    // 90 minutes read 1:30 and 45 read 0:45, which makes 2:15 in total. The lessons of 60 and 30
    // minutes have no vehicle and are left out; with them the total would be 3:45. The Corsa has
    // no plate, so just its name and the line break are checked.
    for (const QString &expected : { u"Anmerkung: Alle Werte sind in Stunden angegeben."_s, u"Opel Corsa\n"_s,
             u"\nJan  1:30  1:30  1:30\nSumme  1:30  1:30  1:30"_s,
             u"VW Golf\n(UL-FS 123)\nJan  0:45  0:45  0:45\nSumme  0:45  0:45  0:45"_s,
             u"Gesamtsumme  2:15  2:15  2:15"_s })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // "Jan" would also be found in the full name, so its absence has to be checked separately.
    EXPECT_FALSE(text.contains(u"Januar"_s));
    // 45 minutes as a decimal fraction of an hour would read 0,75.
    EXPECT_FALSE(text.contains(u"0,75"_s));
}
