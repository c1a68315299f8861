#pragma once
// The base of the program's modal windows: a button strip at the bottom with a cancel
// button, a data object shown or edited with a read-only flag, class-level operations that
// create, fill, show and release a dialog in one call, and an update counter that silences
// the dialog's own change handlers while it fills its controls.
//
// The caller saves the object itself when Execute returns true; the dialog never saves:
//
//     if (TfrmCustomDialog::Execute<TfrmFahrzeug>(fahrzeug, readOnly))
//         fahrzeug->Save();
#include "Core/u_ObserverManager.h"
#include "Platform/Widgets/ActionList.h"
#include "Platform/Widgets/Button.h"
#include "Platform/Widgets/FormStorage.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QDialog>
#include <QFrame>
#include <QPointer>

class QHBoxLayout;

class TfrmCustomDialog : public QDialog, public SubjectObserver
{
    Q_OBJECT
public:
    explicit TfrmCustomDialog(QWidget *owner = nullptr);
    ~TfrmCustomDialog() override;

    /// Creates a dialog of class D the way the class-level operations do: the cached lists
    /// brought up to date (TdmDataBase::RefreshCachedLists), the constructor, then
    /// AfterConstruction (which runs the create handler FormCreate).
    template <class D> static D *Create(QWidget *owner = nullptr)
    {
        UseCachedLists();
        auto *dialog = new D(owner);
        dialog->AfterConstruction();
        return dialog;
    }

    /// Runs FormCreate; bases that build from what FormCreate registered extend it.
    virtual void AfterConstruction();

    // The virtual operations of the base, in their order.
    /// True in the base; descendants check their (edited) object and show the collected
    /// errors (see InputErrorHeader).
    virtual bool ValidateInput();
    /// Modal result cancel.
    virtual void CancelClick();
    virtual void SetReadOnly(bool value);
    /// Stores the object; not owned, never copied here.
    virtual void SetDataObject(QObject *value);

    /// Creates a D owned by owner, sets data object and read-only flag, shows it modally
    /// and releases it (deferred). True only for OK on a dialog that was not read-only.
    template <class D> static bool ExecuteOwned(QWidget *owner, QObject *data, bool readOnly)
    {
        return RunModal(Create<D>(owner), data, readOnly) == mrOk && !readOnly;
    }
    template <class D> static bool Execute(QObject *data, bool readOnly)
    {
        return ExecuteOwned<D>(nullptr, data, readOnly);
    }
    /// The same sequence, returning the modal result itself (OK 1, cancel 2, …).
    template <class D> static int ExecuteModal(QObject *data, bool readOnly)
    {
        return RunModal(Create<D>(nullptr), data, readOnly);
    }

    /// Empty; dialogs that attached themselves to a subject reload here.
    void SubjectChanged(TCustomSubject *subject) override;
    virtual bool IsUpdating() const { return FUpdateCount > 0; }
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate()
    {
        if (FUpdateCount > 0)
            --FUpdateCount;
    }

    bool ReadOnly() const { return FReadOnly; }
    QObject *DataObject() const { return FDataObject; }
    /// The result of the last ValidateInput made by an OK handler.
    bool InputAccepted = false;

    int ModalResult() const { return FormModalResult(this); }
    /// 0 keeps the dialog open; any other result closes it (after a running button click).
    void SetModalResult(int value) { SetFormModalResult(this, value); }

    /// The area above the button strip that holds the dialog's own controls.
    QWidget *ClientArea() const { return FClientArea; }
    QWidget *pnlButtons;
    QFrame *bvlBottom;
    TcxButton *btnCancel;
    TFormStorage *FormStorage;
    TActionList *ActionList;

    /// Points the placement storage at section of the window-state file and activates it.
    void StorePlacementIn(const QString &section);
    /// Asks for one coalesced update of the actions.
    void RequestActionUpdate() { ActionList->ScheduleUpdate(); }

    /// Before a screen uses the cached lists of the database module: brings them up to date.
    static void UseCachedLists();

protected:
    /// The descendants' create handler.
    virtual void FormCreate() { }
    /// Adds a button to the strip, left of the cancel button.
    void AddStripButton(TcxButton *button);
    /// A new button of the strip (90 x 25), left of the cancel button; the form's default
    /// button with isDefault.
    TcxButton *AddStripButton(
        const QString &name, const QString &caption, std::function<void()> onClick, bool isDefault = false);

    void keyPressEvent(QKeyEvent *event) override;
    /// The close box and Alt+F4 are "Abbruch" (see CloseAsCancel).
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

    /// Data object, read-only flag, modal show, pending events, then the deferred
    /// release on every path.
    static int RunModal(TfrmCustomDialog *dialog, QObject *data, bool readOnly);

private:
    QWidget *FClientArea;
    QHBoxLayout *FButtonRow;
    QPointer<QObject> FDataObject;
    bool FReadOnly = false;
    int FUpdateCount = 0;
};

/// Escape, the close box and Alt+F4 of a dialog with a cancel button are that button: its
/// handler asks what it asks before input is discarded and decides whether the dialog
/// closes, with the same default button. Every dialog base answers these requests here.
/// Escape: true when the cancel button took the key.
bool EscapeAsCancel(QDialog &dialog, QKeyEvent *event);
/// A close request: false when the dialog has no cancel button to take it (the caller then
/// closes the dialog as Qt does); otherwise the event is accepted only when the dialog closed.
bool CloseAsCancel(QDialog &dialog, QCloseEvent *event);

/// The header line of every input-error list.
inline constexpr auto InputErrorHeader = u"Bei der Überprüfung der Eingabefelder sind Fehler aufgetreten:";
inline constexpr auto MsgFieldEmpty = u"Das Eingabefeld \"%s\" darf nicht leer sein.";
inline constexpr auto MsgFieldInvalid = u"Das Eingabefeld \"%s\" muß einen gültigen Wert haben.";
