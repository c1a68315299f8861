/*
 * Gives a settings page its private clone of the section it edits, its bound editors and its row
 * layout. Derived constructors register editors through the Add helpers, which only record the
 * binding; SetDataObject later makes the clone and binds the recorded editors to it. A change in a
 * watched editor runs the dependency callbacks first and OnEdited after them. RestrictToProperties
 * installs handlers that copy or compare just the named properties between clone and target.
 * ValidateInput walks the watched editors in the order of their registration.
 */
#include "Gui/Einstellungen/fm_CustomOptionFrame.h"

#include "Gui/Customs/frm_CustomDialog.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QComboBox>
#include <QLabel>
#include <algorithm>

using namespace Qt::StringLiterals;

TfmCustomOptionFrame::TfmCustomOptionFrame(QWidget *parent)
    : TfmCustomTreePaneFrame(parent)
{
    auto b = CreateLayoutControl(this);
    FLayout = b->LayoutControl();
    b->GroupAccess().Offsets(6, 6);
    b->FormSizeable();
}

TfmCustomOptionFrame::~TfmCustomOptionFrame() = default;

void TfmCustomOptionFrame::SetDataObject(QObject *value)
{
    TfmCustomTreePaneFrame::SetDataObject(value);
    // The editors let go of the old copy before it is freed.
    for (const TBinding &b : FBindings)
        TIDataBinding(b.Edit)->SetDataObject(nullptr);
    // The pointer stays null for an object that is no TCustomSettings; BindEditors then hands
    // nullptr to the bindings, and code that uses WorkingCopy must check for it.
    FWorkingCopy.reset();
    if (auto *settings = qobject_cast<TCustomSettings *>(DataObject()))
        FWorkingCopy = settings->Clone();
    BindEditors();
    // The change handler in WatchEditor returns while IsUpdating, so the dependent states are
    // refreshed here explicitly after binding.
    UpdateDependencies();
}

void TfmCustomOptionFrame::BindEditors()
{
    for (const TBinding &b : FBindings)
        TIDataBinding(b.Edit)->Bind(FWorkingCopy.get(), b.Property);
}

void TfmCustomOptionFrame::SetReadOnly(bool value)
{
    if (value == ReadOnly())
        return;
    TfmCustomTreePaneFrame::SetReadOnly(value);
    SetComponentsReadOnly(this, value);
}

void TfmCustomOptionFrame::RestrictToProperties(const QStringList &names)
{
    // names is captured by value and outlives the caller's list, while FWorkingCopy is read at
    // call time, so the handler uses the current clone even after SetDataObject has replaced it.
    OnApplyData = [this, names](QObject *target) {
        if (!FWorkingCopy || !target)
            return;
        // Through the setters: only a different value marks the section changed.
        for (const QString &name : names)
            target->setProperty(
                name.toLatin1().constData(), FWorkingCopy->property(name.toLatin1().constData()));
    };
    OnCompareData = [this, names](QObject *target, bool &equal) {
        // Without a clone or target, equal keeps the value the caller gave it.
        if (!FWorkingCopy || !target)
            return;
        // Values are compared in their text form, so the named properties need a type that
        // QVariant can turn into a string. An empty name list counts as equal.
        equal = std::all_of(names.begin(), names.end(), [&](const QString &name) {
            const QByteArray n = name.toLatin1();
            return target->property(n.constData()).toString()
                == FWorkingCopy->property(n.constData()).toString();
        });
    };
}

void TfmCustomOptionFrame::WatchEditor(TcxCustomEdit *edit)
{
    FEditors.push_back(edit);
    edit->SetImmediatePost(true);
    connect(edit, &TcxCustomEdit::EditValueChanged, this, [this] {
        if (IsUpdating())
            return;
        // Runs before OnEdited, so the listener finds the dependent controls already in their new
        // state.
        UpdateDependencies();
        if (OnEdited)
            OnEdited();
    });
}

void TfmCustomOptionFrame::AddDependency(std::function<void()> update)
{
    FDependencies.push_back(std::move(update));
}

void TfmCustomOptionFrame::UpdateDependencies()
{
    for (const auto &update : FDependencies)
        update();
}

void TfmCustomOptionFrame::EnableWhileChecked(TcxCheckBox *check, const QList<QWidget *> &controls)
{
    // The callback keeps plain pointers: check and the controls must exist before this call and
    // live as long as the page. If a control is listed under two check boxes, the dependency added
    // last decides.
    AddDependency([check, controls] {
        for (QWidget *control : controls)
            control->setEnabled(check->Checked());
    });
}

bool TfmCustomOptionFrame::ValidateInput()
{
    TMessageWindow msg;
    msg.AddLine(QString::fromUtf16(InputErrorHeader));
    TcxCustomEdit *first = nullptr;
    // The loop goes on after a failure, so the message lists the faults of the whole page; first
    // remembers only the earliest faulty editor for the focus.
    for (TcxCustomEdit *edit : FEditors) {
        if (edit->ValidateEdit())
            continue;
        msg.AddBullet(edit->ValidationError());
        if (!first)
            first = edit;
    }
    if (!first)
        return true;
    msg.ShowError();
    first->setFocus();
    return false;
}

void TfmCustomOptionFrame::AddBinding(TcxCustomEdit *edit, const QString &property)
{
    FBindings.push_back({ edit, property });
    WatchEditor(edit);
}

void TfmCustomOptionFrame::AddRow(const QString &caption, QWidget *control, const QString &unit)
{
    TdxLayoutGroup *root = FLayout->Root();
    // controls keep the width they ask for
    if (unit.isEmpty()) {
        root->CreateItem(control, caption)->SetAlignHorz(ahLeft);
        return;
    }
    // Editor and unit share a group of their own so that the unit stands beside the editor instead
    // of in the next row.
    TdxLayoutGroup *row = AddRowGroup();
    row->CreateItem(control, caption);
    row->CreateLabel(unit);
}

TdxLayoutGroup *TfmCustomOptionFrame::AddRowGroup()
{
    TdxLayoutGroup *row = FLayout->Root()->CreateGroup(ldHorizontal, true);
    row->SetAlignHorz(ahLeft);
    return row;
}

TdxLayoutGroup *TfmCustomOptionFrame::AddBox(const QString &caption)
{
    TdxLayoutGroup *box = FLayout->Root()->CreateGroup(ldVertical, false, caption);
    box->SetAlignHorz(ahClient);
    return box;
}

void TfmCustomOptionFrame::AddFullRow(QWidget *control, bool stretch)
{
    TdxLayoutItem *item = FLayout->Root()->CreateItem(control);
    item->SetAlignHorz(ahClient);
    if (stretch)
        item->SetAlignVert(avClient);
}

QLabel *TfmCustomOptionFrame::AddNote(const QString &text)
{
    auto *label = new QLabel(text, this);
    label->setWordWrap(true);
    AddFullRow(label);
    return label;
}

TcxTICheckBox *TfmCustomOptionFrame::AddCheckBox(
    const QString &name, const QString &checkCaption, const QString &property, const QString &caption)
{
    auto *check = new TcxTICheckBox(checkCaption, this);
    check->setObjectName(name);
    AddBinding(check, property);
    if (caption.isEmpty())
        AddFullRow(check);
    else
        AddRow(caption, check);
    return check;
}

TcxTISpinEdit *TfmCustomOptionFrame::AddSpinEdit(const QString &name, const QString &caption,
    const QString &property, int minValue, int maxValue, const QString &unit)
{
    auto *spin = new TcxTISpinEdit(this);
    spin->setObjectName(name);
    spin->SetValueType(vtInt);
    spin->SetRange(minValue, maxValue);
    AddBinding(spin, property);
    AddRow(caption, spin, unit);
    return spin;
}

TcxTIColorComboBox *TfmCustomOptionFrame::AddColorCombo(
    const QString &name, const QString &caption, const QString &property)
{
    auto *combo = new TcxTIColorComboBox(this);
    // An empty name is derived from the property: "BandNachtfahrt" gives "cbxBandNachtfahrt".
    combo->setObjectName(name.isEmpty() ? u"cbx"_s + property : name);
    // No colours of the user's own on these pages; the default colour reads "Keine Farbe".
    QComboBox *list = combo->Combo();
    // The list is changed before AddBinding connects the change signal, so these steps cannot
    // reach OnEdited. Index -1 leaves nothing selected until a value is bound.
    list->removeItem(list->count() - 1);
    list->insertItem(0, u"Keine Farbe"_s, clDefault);
    list->setCurrentIndex(-1);
    AddBinding(combo, property);
    AddRow(caption, combo);
    return combo;
}
