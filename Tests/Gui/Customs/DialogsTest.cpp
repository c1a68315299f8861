/*
 * Checks how modal dialogs are built, filled, shown and released through the class-level Execute,
 * ExecuteModal and Create. Three small dialogs serve as subjects: one records calls, one edits a
 * copy of a TTestKunde, one edits it through a record. A ScopedModalPresenter has to exist before
 * a dialog is run, because its callback plays the user while the modal call is in progress; result
 * and object are checked afterwards. The recording dialog keeps static state across tests, so the
 * failure flag must be reset by the test that sets it.
 */
#include "Gui/Customs/cxTIEdits.h"
#include "Gui/Customs/frm_CustomSimpleDBDialog.h"
#include "Gui/Customs/frm_CustomSimpleDialog.h"
#include "GuiTestSupport.h"
#include "Platform/Widgets/u_MessageWindow.h"
#include "QuestionDefaults.h"
#include "UserActions.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// A base dialog with an OK button, recording what the class-level operations do.
class TTestPlainDialog : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TTestPlainDialog(QWidget *owner = nullptr)
        : TfrmCustomDialog(owner)
        , btnOk(new TcxButton(u"&Ok"_s))
    {
        btnOk->setObjectName(u"btnOk"_s);
        btnOk->ModalResult = mrOk;
        // The object name set above is what clickNamed() looks for, and ModalResult is what the
        // modal call returns for this button.
        AddStripButton(btnOk);
        btnCancel->setText(u"&Abbruch"_s);
    }
    void CancelClick() override
    {
        // Counted before the base call, so the count is already right when that call ends the
        // dialog.
        ++CancelClicks;
        TfrmCustomDialog::CancelClick();
    }
    void SetReadOnly(bool value) override
    {
        TfrmCustomDialog::SetReadOnly(value);
        // Captures which object the dialog holds at the moment read-only is applied. It stays null
        // if the data had not been set by then, which is how the order of the two steps is tested.
        DataObjectSeenBySetReadOnly = DataObject();
    }
    void SetDataObject(QObject *value) override
    {
        // Thrown before the base class sees the object, so the dialog fails while it is being
        // filled and before it is shown.
        if (FailOnData)
            throw Exception(u"Die Daten können nicht gelesen werden."_s);
        TfrmCustomDialog::SetDataObject(value);
    }
    TcxButton *btnOk;
    int CancelClicks = 0;
    QObject *DataObjectSeenBySetReadOnly = nullptr;
    static inline bool FailOnData = false;
    // A QPointer turns null by itself when the dialog is destroyed, so a test can tell a released
    // dialog from a living one without touching freed memory.
    static inline QPointer<TTestPlainDialog> Last;

protected:
    void FormCreate() override { Last = this; }
};

// An edit dialog over TTestKunde with a name that must not be empty and a date.
class TTestKundeDialog : public TfrmCustomSimpleDialog
{
    Q_OBJECT
public:
    explicit TTestKundeDialog(QWidget *owner = nullptr)
        : TfrmCustomSimpleDialog(owner)
        , edtName(new TcxTITextEdit)
        , edtDatum(new TcxTIDateEdit)
    {
        // Both editors are created without a parent; adding them to the layout of ClientArea()
        // makes that widget their parent and owner.
        auto *l = new QVBoxLayout(ClientArea());
        l->addWidget(edtName);
        l->addWidget(edtDatum);
    }
    void SetDataObject(QObject *value) override
    {
        // The base call comes first because the bindings below need the EditCopy() that belongs to
        // this object. They are bound to the copy, not to value, so typing leaves the caller's
        // object alone until OK.
        TfrmCustomSimpleDialog::SetDataObject(value);
        edtName->DataBinding()->Bind(EditCopy(), u"Name"_s);
        edtDatum->DataBinding()->Bind(EditCopy(), u"Geburtsdatum"_s);
    }
    // Collects the errors in one message and shows it only if there is at least one. Returning
    // false keeps the dialog open and the caller's object unchanged.
    bool ValidateInput() override
    {
        auto *kunde = qobject_cast<TTestKunde *>(EditCopy());
        // qobject_cast gives null for a missing copy as well as for one of another class; in both
        // cases there is nothing to check and the input passes.
        if (!kunde)
            return true;
        TMessageWindow msg;
        msg.AddLine(QString::fromUtf16(InputErrorHeader));
        // Trimmed first, so a name of blanks counts as empty.
        if (kunde->Name().trimmed().isEmpty())
            msg.AddBulletFmt(QString::fromUtf16(MsgFieldEmpty), { u"Name"_s });
        if (msg.BulletCount() == 0)
            return true;
        msg.ShowError();
        return false;
    }
    TcxTITextEdit *edtName;
    TcxTIDateEdit *edtDatum;
};

// Edits the object in place through a record instead of a copy. BindEdit ties a plain TcxTextEdit
// to the field, and the object keeps its old name until the record is posted by OK.
class TTestKundeDBDialog : public TfrmCustomSimpleDBDialog
{
    Q_OBJECT
public:
    explicit TTestKundeDBDialog(QWidget *owner = nullptr)
        : TfrmCustomSimpleDBDialog(owner)
        , edtName(new TcxTextEdit)
    {
        (new QVBoxLayout(ClientArea()))->addWidget(edtName);
    }
    void SetDataObject(QObject *value) override
    {
        TfrmCustomSimpleDBDialog::SetDataObject(value);
        BindEdit(edtName, u"Name"_s);
    }
    TcxTextEdit *edtName;
};

namespace {

// The dialog must contain a TcxButton with exactly this object name, at whatever depth, since
// findChild searches recursively.
void clickNamed(QDialog &d, const QString &name)
{
    d.findChild<TcxButton *>(name)->click();
}

} // namespace

// --- base dialog -----------------------------------------------------------------------------

TEST(CustomDialog, ResultsOfTheClassLevelOperations)
{
    // Execute reports whether there is something to save, ExecuteModal reports the button. They
    // differ for OK in a read-only dialog: mrOk, yet false. Closing the window counts as cancel.
    const struct
    {
        const char *name;
        QString button; // empty: the window is closed without a button
        bool readOnly;
        bool execute;
        int modal;
    } cases[] = {
        { "ok", u"btnOk"_s, false, true, mrOk },
        { "ok, read-only", u"btnOk"_s, true, false, mrOk },
        { "cancel", u"btnCancel"_s, false, false, mrCancel },
        { "cancel, read-only", u"btnCancel"_s, true, false, mrCancel },
        { "window closed", QString(), false, false, mrCancel },
    };
    TTestKunde data;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedModalPresenter presenter([&](QDialog &d) {
            if (c.button.isEmpty())
                d.close();
            else
                clickNamed(d, c.button);
        });
        EXPECT_EQ(TfrmCustomDialog::Execute<TTestPlainDialog>(&data, c.readOnly), c.execute);
        EXPECT_EQ(TfrmCustomDialog::ExecuteModal<TTestPlainDialog>(&data, c.readOnly), c.modal);
        // One show by Execute and one by ExecuteModal make two for each case, as the presenter is
        // new in each pass.
        EXPECT_EQ(presenter.Count(), 2);
    }
}

TEST(CustomDialog, ReleasedAfterTheShowAndDataSetBeforeReadOnly)
{
    TTestKunde data;
    QObject *seen = nullptr;
    ScopedModalPresenter presenter([&](QDialog &d) {
        seen = static_cast<TTestPlainDialog &>(d).DataObjectSeenBySetReadOnly;
        clickNamed(d, u"btnCancel"_s);
    });
    TfrmCustomDialog::Execute<TTestPlainDialog>(&data, true);
    EXPECT_EQ(seen, &data);
    ASSERT_TRUE(TTestPlainDialog::Last);
    // Delivers the pending deleteLater requests at once. Before this line the dialog must still
    // exist, which the assertion above checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(TTestPlainDialog::Last); // released through the event queue
}

// The exception has to pass through Execute to the caller. The presenter counts 0 shows because
// the failure comes before the dialog is displayed, and the dialog must still be released.
TEST(CustomDialog, AnErrorWhileFillingReachesTheCallerAndReleasesTheDialog)
{
    TTestKunde data;
    ScopedModalPresenter presenter([](QDialog &) {});
    TTestPlainDialog::FailOnData = true;
    EXPECT_THROW(TfrmCustomDialog::Execute<TTestPlainDialog>(&data, false), Exception);
    // The flag is static and would make later uses of TTestPlainDialog throw as well.
    TTestPlainDialog::FailOnData = false;
    EXPECT_EQ(presenter.Count(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(TTestPlainDialog::Last);
}

TEST(CustomDialog, CancelButtonAndEscapeCallTheOverride)
{
    int clicks = 0;
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &dlg = static_cast<TTestPlainDialog &>(d);
        // Escape has to go through the virtual CancelClick exactly once, so that a dialog
        // overriding it also handles the key.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        clicks = dlg.CancelClicks;
    });
    EXPECT_EQ(TfrmCustomDialog::ExecuteModal<TTestPlainDialog>(nullptr, false), mrCancel);
    EXPECT_EQ(clicks, 1);
}

TEST(CustomDialog, UpdateCounterNeverGoesBelowZero)
{
    std::unique_ptr<TTestPlainDialog> dlg(TfrmCustomDialog::Create<TTestPlainDialog>());
    dlg->BeginUpdate();
    EXPECT_TRUE(dlg->IsUpdating());
    dlg->EndUpdate();
    dlg->EndUpdate();
    EXPECT_FALSE(dlg->IsUpdating());
    // Shows that the surplus EndUpdate left no debt: a counter that had dropped to -1 would only
    // be back at 0 here, and the dialog would not be updating.
    dlg->BeginUpdate();
    EXPECT_TRUE(dlg->IsUpdating());
}

// --- simple edit dialog ------------------------------------------------------------------------

namespace {

struct KundeEdit
{
    QString name; // typed into the name editor; empty: untouched
    bool clearName = false;
};

// Runs the dialog, applies the edit, presses OK and returns the modal result. stayedOpen is read
// inside the callback, right after the click, because the dialog is closed in either case once the
// modal call has returned.
int runKundeDialog(TTestKunde &kunde, const KundeEdit &edit, bool &stayedOpen, bool readOnly = false)
{
    stayedOpen = false;
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &dlg = static_cast<TTestKundeDialog &>(d);
        // Clearing wins over a name. With neither given, OK is pressed on untouched editors.
        if (edit.clearName)
            dlg.edtName->Clear();
        else if (!edit.name.isEmpty())
            TypeInto(dlg.edtName, edit.name);
        clickNamed(d, u"btnOk"_s);
        stayedOpen = d.isVisible();
    });
    return TfrmCustomDialog::ExecuteModal<TTestKundeDialog>(&kunde, readOnly);
}

} // namespace

// OK without a change gives mrCancel for a stored object, so the caller saves nothing, but mrOk
// for a new one, which has yet to be stored. The object state stays as it was in both cases.
TEST(CustomSimpleDialog, OkOnAnUnchangedObject)
{
    const struct
    {
        const char *name;
        TPerObjectState state;
        int expected;
    } cases[] = {
        { "stored object: nothing to save", posClean, mrCancel },
        { "new object: still to be stored", posCreate, mrOk },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TTestKunde kunde;
        kunde.SetName(u"Vogel"_s);
        kunde.SetObjectState(c.state);
        bool stayedOpen = false;
        EXPECT_EQ(runKundeDialog(kunde, {}, stayedOpen), c.expected);
        EXPECT_FALSE(stayedOpen);
        EXPECT_EQ(kunde.ObjectState(), c.state);
    }
}

TEST(CustomSimpleDialog, OkCopiesAChangeBackAndMarksTheObjectDirty)
{
    TTestKunde kunde;
    kunde.SetName(u"Vogel"_s);
    kunde.SetObjectState(posClean);
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &dlg = static_cast<TTestKundeDialog &>(d);
        TypeInto(dlg.edtName, u"Vögele"_s);
        EXPECT_EQ(kunde.Name(), u"Vogel"_s); // the editors work on the copy
        clickNamed(d, u"btnOk"_s);
    });
    EXPECT_TRUE(TfrmCustomDialog::Execute<TTestKundeDialog>(&kunde, false));
    EXPECT_EQ(kunde.Name(), u"Vögele"_s);
    // The copy back also moves the state from posClean to posUpdate.
    EXPECT_EQ(kunde.ObjectState(), posUpdate);
}

TEST(CustomSimpleDialog, ValidationErrorKeepsTheDialogOpenAndTheObjectUnchanged)
{
    TTestKunde kunde;
    kunde.SetName(u"Vogel"_s);
    kunde.SetObjectState(posClean);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    bool stayedOpen = false;
    EXPECT_EQ(runKundeDialog(kunde, { {}, true }, stayedOpen), mrCancel); // closed by the test afterwards
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(kunde.Name(), u"Vogel"_s);
    EXPECT_EQ(kunde.ObjectState(), posClean);
    // Exactly one message: the empty name adds one bullet, and all bullets share one window.
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(messages.Requests()[0].Icon, mtError);
    EXPECT_EQ(messages.Requests()[0].Text.trimmed().toStdString(),
        "Bei der Überprüfung der Eingabefelder sind Fehler aufgetreten:\n"
        "- Das Eingabefeld \"Name\" darf nicht leer sein.");
}

TEST(CustomSimpleDialog, InvalidEditorTextKeepsTheDialogOpen)
{
    TTestKunde kunde;
    kunde.SetName(u"Vogel"_s);
    kunde.SetObjectState(posClean);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    bool stayedOpen = false;
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &dlg = static_cast<TTestKundeDialog &>(d);
        // 30 February has the form of a date but does not exist, so the editor itself refuses it
        // and its own message appears instead of the one from ValidateInput.
        TypeInto(dlg.edtDatum, u"30.02.2010"_s);
        clickNamed(d, u"btnOk"_s);
        stayedOpen = d.isVisible();
    });
    EXPECT_FALSE(TfrmCustomDialog::Execute<TTestKundeDialog>(&kunde, false));
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(messages.Requests()[0].Text, u"Ungültiges Datum"_s);
    EXPECT_EQ(kunde.Geburtsdatum(), 0);
}

TEST(CustomSimpleDialog, ReadOnlyHidesOkAndLocksTheEditorsOnce)
{
    TTestKunde kunde;
    std::unique_ptr<TTestKundeDialog> dlg(TfrmCustomDialog::Create<TTestKundeDialog>());
    dlg->SetDataObject(&kunde);
    dlg->SetReadOnly(true);
    EXPECT_TRUE(dlg->btnOk->isHidden());
    EXPECT_TRUE(dlg->edtName->ReadOnly());
    EXPECT_TRUE(dlg->edtDatum->ReadOnly());

    // Unlocks one editor by hand as a probe. If the repeated SetReadOnly(true) went through the
    // editors again, this one would be locked afterwards.
    dlg->edtName->SetReadOnly(false);
    dlg->SetReadOnly(true); // unchanged: the editors are not touched again
    EXPECT_FALSE(dlg->edtName->ReadOnly());

    dlg->SetReadOnly(false);
    EXPECT_FALSE(dlg->btnOk->isHidden());
    EXPECT_FALSE(dlg->edtDatum->ReadOnly());
}

TEST(CustomSimpleDialog, ButtonsSitWhereTheyWereDesignedAndMakeCloseButtonKeepsTheRightEdge)
{
    std::unique_ptr<TTestKundeDialog> dlg(TfrmCustomDialog::Create<TTestKundeDialog>());
    dlg->resize(528, 389);
    // Shown and processed first, because the layout gives the buttons their final positions only
    // then.
    dlg->show();
    QCoreApplication::processEvents();
    auto leftOf = [&](QWidget *w) { return w->mapTo(dlg.get(), QPoint()).x(); };
    EXPECT_EQ(leftOf(dlg->btnCancel), 425);
    EXPECT_EQ(leftOf(dlg->btnOk), 320);
    EXPECT_EQ(dlg->btnCancel->width(), 90);

    // The wider button grows to the left: 425 + 90 = 515 before and 415 + 100 = 515 after, so the
    // right edge stays.
    MakeCloseButton(dlg->btnCancel);
    dlg->layout()->activate();
    dlg->pnlButtons->layout()->activate();
    EXPECT_EQ(dlg->btnCancel->text(), u"&Schließen"_s);
    EXPECT_EQ(dlg->btnCancel->width(), 100);
    EXPECT_EQ(leftOf(dlg->btnCancel), 415);
    // A null button has to be accepted without effect.
    MakeCloseButton(nullptr);
}

// --- edit in place -----------------------------------------------------------------------------

TEST(CustomSimpleDBDialog, OkPostsTheRecordAndCancelDiscardsIt)
{
    const struct
    {
        const char *name;
        QString button;
        QString expected;
        bool result;
    } cases[] = {
        { "ok", u"btnOk"_s, u"Jäger"_s, true },
        { "cancel", u"btnCancel"_s, u"Vogel"_s, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TTestKunde kunde;
        kunde.SetName(u"Vogel"_s);
        kunde.SetObjectState(posClean);
        ScopedModalPresenter presenter([&](QDialog &d) {
            auto &dlg = static_cast<TTestKundeDBDialog &>(d);
            EXPECT_EQ(dlg.edtName->Text(), u"Vogel"_s);
            TypeInto(dlg.edtName, u"Jäger"_s);
            // Leaving the editor passes the text to the record, not yet to the object. The next
            // checks see this state in between: the old name in the object and the record in
            // dsEdit.
            LeaveEditor(dlg.edtName);
            EXPECT_EQ(kunde.Name(), u"Vogel"_s); // pending in the record
            EXPECT_EQ(dlg.RecordDataSet()->State(), TtiRecordDataSet::dsEdit);
            clickNamed(d, c.button);
        });
        EXPECT_EQ(TfrmCustomDialog::Execute<TTestKundeDBDialog>(&kunde, false), c.result);
        EXPECT_EQ(kunde.Name(), c.expected);
    }
}

// An empty key field or an empty list field is rejected with an exception. The two shortcuts fill
// in both names themselves and differ in the key: OIDAsString for BindLookup, InternalKey for
// BindNameLookup.
TEST(CustomSimpleDBDialog, LookupBindingsNeedBothFieldNames)
{
    std::unique_ptr<TTestKundeDBDialog> dlg(TfrmCustomDialog::Create<TTestKundeDBDialog>());
    TcxLookupComboBox box;
    TPerObjList list;
    EXPECT_THROW(dlg->BindLookupFields(&box, &list, QString(), u"Name"_s), Exception);
    EXPECT_THROW(dlg->BindLookupFields(&box, &list, u"OIDAsString"_s, QString()), Exception);
    dlg->BindLookup(&box, &list);
    EXPECT_EQ(box.Properties().KeyFieldNames, u"OIDAsString"_s);
    EXPECT_EQ(box.Properties().ListFieldNames, u"Caption"_s);
    dlg->BindNameLookup(&box, &list);
    EXPECT_EQ(box.Properties().KeyFieldNames, u"InternalKey"_s);
}

#include "DialogsTest.moc"
