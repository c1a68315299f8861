// "Neue Ausbildung...": an inactive training offers to set the learner passive ("Ja" by
// default); "Ja", and the save of training and learner fails for real: another workstation
// holds the learner (the save waits a second) or has deleted it (OK finds it gone before it
// asks). A German refusal, the dialog opens again or stays open with the input (the inactive
// training included), neither training nor learner is written; once the learner is free, OK
// stores both.
#include "../Stammdaten/AusbildungDialogTestSupport.h"
#include "QuestionDefaults.h"
#include "SaveFailures.h"

#include "Gui/Stammdaten/frm_Ausbildung.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_MainBOM.h"
#include "Models/u_Preis_PreislisteBOM.h"

#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

class AusbildungQuestions : public AusbildungDialogFixture
{
};

} // namespace

TEST_F(AusbildungQuestions, AFailedSaveAfterJaToPassiveKeepsTheDialogWithTheInput)
{
    const auto wait = ShortLockWait();
    const QString passiv = u"Für den Fahrschüler gibt es keine aktive Ausbildung mehr.\r\nWollen Sie den "
                           u"Status des Fahrschülers auf passiv setzen?"_s;
    for (const TSaveFailure failure : { TSaveFailure::RowHeldElsewhere, TSaveFailure::DeletedElsewhere }) {
        SCOPED_TRACE(FailureName(failure));
        const bool held = failure == TSaveFailure::RowHeldElsewhere;
        const QString eva = store<TFahrschueler>([&](TFahrschueler &f) {
            f.SetVorname(u"Eva"_s);
            f.SetNachname(held ? u"Engel"_s : u"Ebert"_s);
            f.SetFahrschuleOID(Fahrschule); // the installation's own: its account is made here
        });
        TOtherWorkstation other(DatabaseName());
        TQuestionAnswers messages(
            [](const MessageRequest &r) { return r.Buttons.contains(mrYes) ? mrYes : mrOk; });
        TfrmMain main;
        main.UpdateActions();
        int shown = 0;
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            auto *d = qobject_cast<TfrmAusbildung *>(&dialog);
            ASSERT_TRUE(d) << dialog.metaObject()->className();
            if (++shown == 1) {
                fillRequired(*d, eva);
                d->KlassenRow(fskB)->setCheckState(0, Qt::Checked);
                Toggle(d->chkAktiv);
                if (held)
                    other.Hold(u"FAHRSCHUELER"_s, eva);
                else
                    other.Exec(u"delete from FAHRSCHUELER where OID = :OID"_s, eva);
                ClickButton(d->btnOk);
                if (!held) { // gone: the notice, and the input stays
                    ASSERT_EQ(messages.Requests().size(), 1) << Texts(messages).join(u'|').toStdString();
                    EXPECT_TRUE(
                        messages.Requests().first().Text.contains(u"anderen Arbeitsplatz gelöscht"_s));
                    EXPECT_EQ(messages.Requests().first().Buttons, QList<int> { mrOk });
                    ExpectGermanRefusal(messages.Requests().first(), failure);
                    EXPECT_TRUE(d->isVisible());
                    EXPECT_FALSE(d->chkAktiv->Checked());
                    EXPECT_EQ(d->KlassenRow(fskB)->checkState(0), Qt::Checked);
                    EXPECT_EQ(Count(u"AUSBILDUNG"_s), 1) << "only the first round's";
                    EXPECT_EQ(Count(u"FAHRSCHUELER"_s), 1) << "not written back";
                    d->reject();
                }
                return;
            }
            if (shown > 2) { // refused once more: nothing left to check
                d->reject();
                return;
            }
            // opened again after the refusal, with the input
            ASSERT_EQ(messages.Requests().size(), 2) << Texts(messages).join(u'|').toStdString();
            EXPECT_EQ(messages.Requests().first().Text, passiv);
            ExpectButtons(messages.Requests().first(), mrYes, mrNo);
            ExpectGermanRefusal(messages.Requests().last(), failure);
            EXPECT_FALSE(d->chkAktiv->Checked());
            EXPECT_EQ(d->KlassenRow(fskB)->checkState(0), Qt::Checked);
            ASSERT_TRUE(d->lcbFahrschueler->SelectedObject());
            EXPECT_EQ(d->lcbFahrschueler->SelectedObject()->OID().AsString(), eva);
            EXPECT_EQ(Count(u"AUSBILDUNG"_s), 0) << "nothing of the refused save";
            EXPECT_EQ(column(u"FAHRSCHUELER"_s, u"AKTIV"_s, eva), u"T"_s);
            other.Release();
            ClickButton(d->btnOk);
            EXPECT_FALSE(d->isVisible()) << Texts(messages).join(u'|').toStdString();
        });
        main.ClickMenuItem(u"btnStammdaten_NeueAusbildung"_s);
        EXPECT_EQ(shown, held ? 2 : 1);
        if (held) {
            EXPECT_EQ(column(u"FAHRSCHUELER"_s, u"AKTIV"_s, eva), u"F"_s);
            EXPECT_EQ(Scalar(u"select AKTIV from AUSBILDUNG where FAHRSCHUELER_OID = :P1"_s, eva), u"F"_s);
        } else {
            EXPECT_EQ(Count(u"AUSBILDUNG"_s), 1) << "only the first round's";
        }
    }
}
