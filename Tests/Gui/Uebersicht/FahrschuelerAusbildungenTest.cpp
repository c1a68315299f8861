/*
 * Checks the dialog that lists a learner's stored trainings and loads an inactive one into the
 * program's cache on request. The test stores its data through the fixture, reads the learner back
 * and opens the dialog modally; a presenter registered beforehand drives it while the call blocks.
 * What the dialog did is then checked from outside, through the messages, the change notifications
 * and the cache.
 */
#include "QuestionDefaults.h"
#include "UebersichtTestSupport.h"

#include "Core/u_ObserverManager.h"
#include "Gui/Uebersicht/frm_FahrschuelerAusbildungen.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_ViewFahrschuelerAusbildungen.h"
#include "Platform/Widgets/ObjectListView.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int KlasseB = 1 << 5;

class FahrschuelerAusbildungen : public UebersichtFixture
{
protected:
    // Asks the list's model for each cell's text, column by column.
    QStringList Row(const TtiVTListView *list, int row)
    {
        QStringList cells;
        for (int c = 0; c < list->ColumnCount(); ++c)
            cells << list->Model()->CellText(list->ObjectAt(row), c);
        return cells;
    }
};

// Collects the OIDs of added objects only; notifications of any other kind are dropped.
class AddedObserver : public SubjectObserver
{
public:
    QStringList OIDs;
    void SubjectChanged(TCustomSubject *subject) override
    {
        if (subject->Kind() == ChangeKind::Added)
            OIDs << subject->OID();
    }
};

} // namespace

TEST_F(FahrschuelerAusbildungen, ListsEveryStoredTrainingAndLoadsAnInactiveOne)
{
    const QString schule = Fahrschule(u"Hauptstelle"_s);
    const QString art = Art(u"Ersterwerb"_s);
    const QString schueler = Schueler(u"Sean"_s, u"O'Brien"_s);
    const QString aktiv = Ausbildung(schueler, art, true, KlasseB, schule);
    const QString passiv = Ausbildung(schueler, art, false, KlasseB, schule);
    // Stored without a school, so its row must show the placeholder text instead of a school's
    // caption.
    const QString ohneSchule = Ausbildung(schueler, art, false, KlasseB, QString());
    Ausbildung(Schueler(u"Other"_s, u"Learner"_s), art);

    TFahrschueler f;
    f.SetOIDAsString(schueler);
    ExecuteVisitorGroup(u"READ_FAHRSCHUELER_DATA"_s, &f);
    AddedObserver observer;
    ObserverManager().SubjectAusbildung()->AttachDialog(&observer);
    // Declared after the observer, so it runs first on leaving the test, and the manager never
    // keeps a pointer to a destroyed observer.
    const auto detach = qScopeGuard([&] { ObserverManager().SubjectAusbildung()->DetachDialog(&observer); });
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });

    ScopedModalPresenter presenter([&](QDialog &dialog) {
        auto &d = static_cast<TfrmFahrschuelerAusbildungen &>(dialog);
        EXPECT_EQ(d.windowTitle(), u"Ausbildungen - O'Brien, Sean"_s);
        // A failed ASSERT leaves only this lambda; the checks after the dialog still run. The
        // other learner's training would make a fourth row.
        ASSERT_EQ(d.vlvList->RowCount(), 3);
        QStringList schulen;
        for (int row = 0; row < 3; ++row) {
            const auto *r = static_cast<const TViewFahrschuelerAusbildungen *>(d.vlvList->ObjectAt(row));
            const QColor colour = d.vlvList->Model()
                                      ->data(d.vlvList->Model()->index(row, 0), Qt::BackgroundRole)
                                      .value<QColor>();
            // Compares both ways: inactive rows have the colour and active ones must not.
            EXPECT_EQ(colour == ColorToQColor(GetOptions().Farben()->NoActiveItemColor()), !r->Aktiv());
            EXPECT_EQ(Row(d.vlvList, row).value(0), u"Ersterwerb"_s);
            EXPECT_EQ(Row(d.vlvList, row).value(1), u"B"_s);
            schulen << Row(d.vlvList, row).value(2);
        }
        // Sorting keeps the check independent of the row order.
        schulen.sort();
        const QString hauptstelle = Module().FindFahrschule(schule)->Caption();
        EXPECT_EQ(schulen, (QStringList { u"<Fahrschule nicht geladen>"_s, hauptstelle, hauptstelle }));

        // an active training is in the overview already
        d.vlvList->SetFocusedObject(d.Rows().Find(aktiv));
        // The enabled state is brought up to date explicitly after each change of focus, before it
        // is checked.
        d.ActionList->UpdateActions();
        EXPECT_FALSE(d.actAblegen->isEnabled());

        d.vlvList->SetFocusedObject(d.Rows().Find(passiv));
        d.ActionList->UpdateActions();
        ASSERT_TRUE(d.actAblegen->isEnabled());
        d.actAblegen->trigger();
        d.ActionList->UpdateActions();
        // Once loaded, the same row offers the action no more.
        EXPECT_FALSE(d.actAblegen->isEnabled());
    });
    TfrmCustomDialog::Execute<TfrmFahrschuelerAusbildungen>(&f, false);

    EXPECT_EQ(Texts(messages),
        QStringList {
            u"Die Ausbildung wurde geladen und in der Ausbildungsübersicht\r\nim Ordner \"Passive\" abgelegt"_s });
    EXPECT_EQ(observer.OIDs, QStringList { passiv });
    const TAusbildung *geladen = Module().FindAusbildung(passiv);
    ASSERT_TRUE(geladen);
    EXPECT_FALSE(geladen->Aktiv());
    EXPECT_EQ(geladen->FahrschuelerOID(), schueler);
    // Only the chosen training is loaded; the learner's other inactive one stays out of the cache.
    EXPECT_FALSE(Module().Cached<TAusbildungList>()->Find(ohneSchule));
}
