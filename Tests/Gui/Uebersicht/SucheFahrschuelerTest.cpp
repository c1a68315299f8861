#include "KeyboardActions.h"
#include "QuestionDefaults.h"
#include "UebersichtTestSupport.h"

#include "Gui/Uebersicht/frm_SucheFahrschueler.h"
#include "Models/u_ViewSucheFahrschueler.h"
#include "Platform/Widgets/Labels.h"
#include "Platform/Widgets/ObjectListView.h"

#include <QComboBox>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

constexpr quint16 Nachname = 1u << TTrefferList::sfNachname;
constexpr quint16 PLZ = 1u << TTrefferList::sfPLZ;

QStringList shownNames(const TtiVTListView *list)
{
    QStringList names;
    for (int row = 0; row < list->RowCount(); ++row)
        names << list->Model()->CellText(list->ObjectAt(row), 0);
    return names;
}

class SucheFahrschueler : public UebersichtFixture
{
protected:
    void SetUp() override
    {
        UebersichtFixture::SetUp();
        Schueler(u"Anna"_s, u"Müller"_s, true, u"97070"_s);
        Schueler(u"Bernd"_s, u"MÜLLER"_s, true, u"97080"_s);
        Schueler(u"Carla"_s, u"Schmidt"_s, true, u"10115"_s);
        Schueler(u"Dora"_s, u"Hammüller"_s, false, u"97070"_s);
    }

    /// Opens the dialog as the overview does, lets drive act on it, and gives the hit; the
    /// messages it showed are kept in Shown.
    bool Run(const std::function<void(TfrmSucheFahrschueler &)> &drive, TTreffer &treffer)
    {
        TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
        ScopedModalPresenter presenter([&](QDialog &d) { drive(static_cast<TfrmSucheFahrschueler &>(d)); });
        const bool ok = TfrmCustomDialog::Execute<TfrmSucheFahrschueler>(&treffer, false);
        Shown = Texts(messages);
        return ok;
    }

    QStringList Shown;
};

const QString KeineSuchfelder
    = u"Es ist kein Suchfeld ausgewählt, daher wurde nichts gefunden.\r\n"
      u"Bitte markieren Sie unter \"Suchfelder:\" die Felder, in denen gesucht werden soll."_s;

} // namespace

// The search finds every learner whose marked field contains the text in any letter case;
// former learners only when they are asked for, shown in yellow.
TEST_F(SucheFahrschueler, FindsByMarkedFieldsInAnyCase)
{
    const struct
    {
        const char *name;
        quint16 fields;
        QString text;
        bool ehemalige;
        QStringList expected;
    } cases[] = {
        { "surname from the middle", Nachname, u"mül"_s, false, { u"MÜLLER, Bernd"_s, u"Müller, Anna"_s } },
        { "former learners included", Nachname, u"ÜLL"_s, true,
            { u"Hammüller, Dora"_s, u"MÜLLER, Bernd"_s, u"Müller, Anna"_s } },
        { "postcode alone", PLZ, u"9707"_s, false, { u"Müller, Anna"_s } },
        { "empty text lists everyone", Nachname, u""_s, true,
            { u"Hammüller, Dora"_s, u"MÜLLER, Bernd"_s, u"Müller, Anna"_s, u"Schmidt, Carla"_s } },
        { "no field marked: nothing", 0, u"mül"_s, true, {} },
        { "a quote stays text", Nachname, u"O'Br"_s, true, {} },
        { "longer than the postcode column", Nachname | PLZ, u"Schmidt-Wagner"_s, true, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TTreffer treffer;
        Run(
            [&](TfrmSucheFahrschueler &d) {
                d.MarkFields(c.fields);
                TypeInto(d.edtSearch, c.text);
                if (d.chkEhemalige->Checked() != c.ehemalige)
                    Toggle(d.chkEhemalige);
                d.btnSearch->click();
                QStringList names = shownNames(d.vlvList);
                names.sort();
                EXPECT_EQ(names, c.expected);
                EXPECT_EQ(d.lblInfo->text(), u"Anzahl der Einträge: %1"_s.arg(c.expected.size()));
                for (int row = 0; row < d.vlvList->RowCount(); ++row) {
                    const auto *t = static_cast<const TTreffer *>(d.vlvList->ObjectAt(row));
                    const QColor colour = d.vlvList->Model()
                                              ->data(d.vlvList->Model()->index(row, 0), Qt::BackgroundRole)
                                              .value<QColor>();
                    EXPECT_EQ(colour == QColor(Qt::yellow), !t->Aktiv()) << t->Caption().toStdString();
                }
            },
            treffer);
        // without a marked field the user is told why nothing was found
        EXPECT_EQ(Shown, c.fields == 0 ? QStringList { KeineSuchfelder } : QStringList {});
    }
}

// Enter in the search box searches and hands the keys to the hits; there Enter chooses the
// focused hit, as "&Auswählen" does.
TEST_F(SucheFahrschueler, EnterSearchesThenChoosesTheHitTheArrowsReached)
{
    TTreffer treffer;
    QString third;
    const bool ok = Run(
        [&](TfrmSucheFahrschueler &d) {
            MakeActive(&d); // showing restores the stored fields
            d.MarkFields(Nachname);
            ASSERT_TRUE(HasFocusIn(d.edtSearch));
            Press(Qt::Key_A, Qt::ControlModifier); // the recent text of an earlier search goes
            Press(Qt::Key_Delete);
            Press(Qt::Key_Return); // no text: every active learner
            ASSERT_EQ(d.vlvList->RowCount(), 3);
            EXPECT_TRUE(d.isVisible()); // Enter searched, it did not choose
            EXPECT_TRUE(HasFocusIn(d.vlvList));
            third = d.vlvList->ObjectAt(2)->OID().AsString();
            Press(Qt::Key_Down);
            Press(Qt::Key_Down);
            Press(Qt::Key_Return);
        },
        treffer);
    EXPECT_TRUE(ok);
    EXPECT_EQ(treffer.OIDAsString(), third);
    EXPECT_TRUE(Shown.isEmpty());
}

TEST_F(SucheFahrschueler, ClosingChoosesNothing)
{
    TTreffer treffer;
    EXPECT_FALSE(Run(
        [](TfrmSucheFahrschueler &d) {
            d.MarkFields(Nachname);
            d.btnSearch->click();
            d.btnCancel->click();
        },
        treffer));
    EXPECT_TRUE(treffer.OIDAsString().trimmed().isEmpty() || IsNullOID(treffer.OIDAsString()));
}

// The marked fields and the recent texts come back when the dialog opens again.
TEST_F(SucheFahrschueler, ReopeningRestoresFieldsAndRecentTexts)
{
    TTreffer treffer;
    Run(
        [](TfrmSucheFahrschueler &d) {
            d.MarkFields(Nachname | PLZ);
            TypeInto(d.edtSearch, u"Müller, Anna"_s);
            d.btnSearch->click();
            TypeInto(d.edtSearch, u"sch"_s);
            d.btnSearch->click();
        },
        treffer);
    Run(
        [](TfrmSucheFahrschueler &d) {
            EXPECT_EQ(d.MarkedFields(), Nachname | PLZ);
            EXPECT_EQ(d.ccbFields->Text(), u"Nachname, PLZ"_s);
            EXPECT_EQ(d.edtSearch->Items().mid(0, 2), (QStringList { u"sch"_s, u"Müller, Anna"_s }));
            EXPECT_EQ(d.edtSearch->Text(), u"sch"_s);
            d.ActionList->UpdateActions(); // as the menu does when it opens
            d.actUnmarkAll->trigger();
            EXPECT_EQ(d.ccbFields->Text(), u"Keine Felder ausgewählt"_s);
            d.ActionList->UpdateActions();
            d.actMarkAll->trigger();
            EXPECT_EQ(d.MarkedFields(), (1u << 13) - 1);
        },
        treffer);
}
