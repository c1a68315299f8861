#pragma once
// The base of every page of the settings dialog. A page edits a private clone of its
// settings section (WorkingCopy); nothing reaches the real settings until the dialog
// applies the page. Pages list their editors once, with the property each is bound to,
// through the Add… helpers, which also lay them out as rows: caption, editor, unit.
#include "Core/u_Options.h"
#include "Gui/Customs/cxTIEdits.h"
#include "Gui/Customs/cxTIExtEdits.h"
#include "Gui/Customs/fm_CustomTreePaneFrame.h"

#include <QStringList>
#include <memory>
#include <vector>

class TdxLayoutControl;
class TdxLayoutGroup;
class QLabel;

class TfmCustomOptionFrame : public TfmCustomTreePaneFrame
{
    Q_OBJECT
public:
    explicit TfmCustomOptionFrame(QWidget *parent = nullptr);
    ~TfmCustomOptionFrame() override;

    /// Inherited, then WorkingCopy := a clone of a settings section (none for anything
    /// else), then BindEditors.
    void SetDataObject(QObject *value) override;
    /// Nothing when the flag does not change; else inherited, and every editor follows.
    void SetReadOnly(bool value) override;

    TCustomSettings *WorkingCopy() const { return FWorkingCopy.get(); }
    template <class T> T *WorkingCopyAs() const { return qobject_cast<T *>(FWorkingCopy.get()); }

    /// After every change of an editor's value; the dialog updates its buttons.
    std::function<void()> OnEdited;
    /// Every editor of the page holds a valid entry; otherwise shows the input-error
    /// list, focuses the first faulty editor and returns false.
    bool ValidateInput();

protected:
    /// Binds every editor added with a property name to WorkingCopy; pages that bind
    /// other objects extend it.
    virtual void BindEditors();
    /// Applying and comparing touch exactly these properties, not the whole section (two
    /// pages that share one section each apply only their own values).
    void RestrictToProperties(const QStringList &names);
    /// Reports edits of edit through OnEdited and validates it with the page; the Add…
    /// helpers call it.
    void WatchEditor(TcxCustomEdit *edit);
    /// update runs after every change of an editor and whenever the editors were bound
    /// (states of controls that follow values: enabled, colours).
    void AddDependency(std::function<void()> update);
    void UpdateDependencies();
    /// The controls are enabled exactly while check is ticked.
    void EnableWhileChecked(TcxCheckBox *check, const QList<QWidget *> &controls);

    // --- rows of the page ---------------------------------------------------------------
    /// The page's layout: one row below the other, captions in one column.
    TdxLayoutControl *LayoutControl() const { return FLayout; }
    /// A row: caption (may be empty), the control, and a unit text after it.
    void AddRow(const QString &caption, QWidget *control, const QString &unit = {});
    /// A control across the page.
    /// stretch: the control takes the height left over (lists).
    void AddFullRow(QWidget *control, bool stretch = false);
    /// A row of controls at their own width; the caption of its first item lines up with
    /// the captions above and below.
    TdxLayoutGroup *AddRowGroup();
    /// A framed box with a caption across the page; its rows go in with CreateItem.
    TdxLayoutGroup *AddBox(const QString &caption);
    /// A line of text across the page.
    QLabel *AddNote(const QString &text);
    /// A check box over the editor column (or, with a caption, after it).
    TcxTICheckBox *AddCheckBox(const QString &name, const QString &checkCaption, const QString &property,
        const QString &caption = {});
    TcxTISpinEdit *AddSpinEdit(const QString &name, const QString &caption, const QString &property,
        int minValue, int maxValue, const QString &unit = {});
    /// Posts at once and offers no colour of its own.
    TcxTIColorComboBox *AddColorCombo(const QString &name, const QString &caption, const QString &property);
    /// Registers edit for BindEditors (and watches it).
    void AddBinding(TcxCustomEdit *edit, const QString &property);

private:
    struct TBinding
    {
        TcxCustomEdit *Edit;
        QString Property;
    };
    std::vector<TBinding> FBindings;
    std::vector<TcxCustomEdit *> FEditors;
    std::vector<std::function<void()>> FDependencies;
    std::unique_ptr<TCustomSettings> FWorkingCopy;
    TdxLayoutControl *FLayout;
};
