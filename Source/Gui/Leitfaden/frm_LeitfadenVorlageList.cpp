/*
 * Lists the guide templates for upkeep and offers them for selection in a second dialog. In the
 * first, the check boxes work as radio buttons for the default guide: a tick arrives through the
 * model's dataChanged, defaultChecked clears the other ticks, and the choice is stored in the
 * options at once. Ticks set by the code itself are bracketed by BeginUpdate and EndUpdate, so
 * they do not count as the user's. The second dialog reads the same option to preselect a
 * template. Layouts are edited in the designer, opened by editVorlage.
 */
#include "Gui/Leitfaden/frm_LeitfadenVorlageList.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "Gui/Leitfaden/frm_LeitfadenVorlage.h"
#include "Gui/Leitfaden/frm_LeitfadenVorlageDesign.h"
#include "Models/u_LeitfadenBOM.h"
#include "Platform/Rtl/Exception.h"

#include <QLabel>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Kept at once, also when the list is then cancelled; a settings file that cannot be written
// is said.
void storeDefaultLeitfaden(const QString &oid)
{
    // Set in memory first, so the choice holds for the running program even when the file cannot
    // be written. Without a file name nothing is written.
    GetOptions().SetDefaultLeitfaden(oid);
    try {
        if (!GetOptions().FileName().isEmpty())
            GetOptions().SaveToFile(GetOptions().FileName());
    } catch (const Exception &e) {
        ShowMessageDlg(e.Message(), mtError, mbOK);
    }
}

} // namespace

TfrmLeitfadenVorlageList::TfrmLeitfadenVorlageList(QWidget *owner)
    : TfrmStammdatenList(owner)
    , actEditVorlage(ActionList->AddNamed(
          u"actEditVorlage"_s, u"&Vorlage bearbeiten..."_s, u"Leitfaden Vorlage bearbeiten"_s, 2))
{
    setWindowTitle(u"Übersicht Leitfaden"_s);
    SetHeaderText(u"Leitfaden hinzufügen, bearbeiten oder löschen..."_s);
    vlvList->SetCheckBoxes(true);
    // A narrow column without text, which leaves the first column to the check box.
    TListColumn radio;
    radio.Width = 24;
    radio.Resizable = false;
    radio.Derive = [](const TPerObjAbs *) { return QString(); };
    vlvList->AddColumn(radio);
    vlvList->AddColumn(u"Name"_s, u"Name"_s, 220);
    vlvList->AddColumn(u"Bemerkung"_s, u"Bemerkung"_s, 300);

    TMember m;
    m.CachedList = [] { return CachedListOf<TLeitfadenList>(); };
    m.Create = [] { return new TLeitfaden; };
    m.Edit
        = [](TPerObjAbs *obj, bool readOnly) { return ExecuteDialog<TfrmLeitfadenVorlage>(obj, readOnly); };
    m.CanDelete = [](const TPerObjAbs *obj) { return static_cast<const TLeitfaden *>(obj)->CanDelete(true); };
    // a deleted default template is no default any more: "Standard Leitfaden..." follows it
    m.Changed = [](TPerObjAbs *obj, ChangeKind kind) {
        if (kind == ChangeKind::Deleted && obj->OID().AsString() == GetOptions().DefaultLeitfaden())
            storeDefaultLeitfaden(QString());
    };
    SetMember(std::move(m));

    tbToolbar->addSeparator();
    tbToolbar->addAction(actEditVorlage);
    tbToolbar->widgetForAction(actEditVorlage)->setObjectName(u"btnEditVorlage"_s);
    actEditVorlage->OnUpdate = [this] { actEditVorlage->setEnabled(vlvList->FocusedObject() != nullptr); };
    actEditVorlage->OnExecute = [this] { editVorlage(); };
    // A changed check state outside an update counts as the user's choice. Without the IsUpdating
    // test, the corrections made in defaultChecked would call it again.
    connect(vlvList->Model(), &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex &from, const QModelIndex &, const QList<int> &roles) {
            if (!IsUpdating() && roles.contains(Qt::CheckStateRole))
                defaultChecked(vlvList->ObjectAt(from.row()));
        });
}

void TfrmLeitfadenVorlageList::FormCreate()
{
    StorePlacementIn(u"LeitfadenVorlageList"_s);
}

// Ticks and focuses the stored default. The update bracket keeps this tick from being taken for a
// new choice and written to the settings again. A default whose template is not in the list ticks
// nothing.
void TfrmLeitfadenVorlageList::showEvent(QShowEvent *event)
{
    TfrmStammdatenList::showEvent(event);
    const QString oid = GetOptions().DefaultLeitfaden();
    if (IsNullOID(oid))
        return;
    BeginUpdate();
    for (int row = 0; row < vlvList->RowCount(); ++row)
        if (vlvList->ObjectAt(row)->OID().AsString() == oid) {
            vlvList->SetChecked(vlvList->ObjectAt(row), true);
            vlvList->SetFocusedObject(vlvList->ObjectAt(row));
        }
    EndUpdate();
}

// Example with A as default: ticking B removes A's tick and stores B. Unticking B then finds B as
// the default and ticks it again, without storing.
void TfrmLeitfadenVorlageList::defaultChecked(const TPerObjAbs *obj)
{
    if (!obj)
        return;
    if (!vlvList->IsChecked(obj)) {
        // a radio button is not unticked by a click on it: the default stays ticked
        if (obj->OID().AsString() == GetOptions().DefaultLeitfaden()) {
            BeginUpdate();
            vlvList->SetChecked(obj, true);
            EndUpdate();
        }
        return;
    }
    // the check boxes act as radio buttons
    BeginUpdate();
    for (int row = 0; row < vlvList->RowCount(); ++row)
        if (vlvList->ObjectAt(row) != obj)
            vlvList->SetChecked(vlvList->ObjectAt(row), false);
    EndUpdate();
    storeDefaultLeitfaden(obj->OID().AsString());
}

void TfrmLeitfadenVorlageList::editVorlage()
{
    auto *leitfaden = qobject_cast<TLeitfaden *>(vlvList->FocusedObject());
    if (!leitfaden)
        return;
    // The designer works on a copy read with its layout, which no refresh of the cached list
    // touches: a layout stored elsewhere meanwhile refuses the copy's save with the version it
    // was read with, and the template is given back as stored.
    EditAndSave(
        leitfaden,
        [this](TPerObjAbs *obj) {
            // The layout is read only when the copy lacks it, so one already read, perhaps with
            // changes from a refused save, is not overwritten.
            auto *work = static_cast<TLeitfaden *>(obj);
            if (!work->IsLayoutSourceRead())
                work->ReadLayoutSource();
            return ExecuteDialog<TfrmLeitfadenVorlageDesign>(work, ReadOnly());
        },
        [](TPerObjAbs *obj) { static_cast<TLeitfaden *>(obj)->UpdateLayoutSource(); });
}

TfrmLeitfadenSelection::TfrmLeitfadenSelection(QWidget *owner)
    : TfrmCustomSelectionDialog(owner)
{
    setWindowTitle(u"Leitfaden"_s);
    SetHeaderText(u"Curricularen Leitfaden auswählen..."_s);
    vlvList->AddColumn(u"Name"_s, u"Name"_s, 200);
    vlvList->AddColumn(u"Bemerkung"_s, u"Bemerkung"_s, 260);
    // Laid into the tree's viewport, so the text appears where the rows would be.
    lblKeinLeitfaden = new QLabel(u"Es gibt noch keinen Leitfaden.\n\nLegen Sie unter \"Leitfaden\" - "
                                  "\"Leitfaden / Vorlagendesign...\" einen Leitfaden an."_s);
    lblKeinLeitfaden->setObjectName(u"lblKeinLeitfaden"_s);
    lblKeinLeitfaden->setWordWrap(true);
    lblKeinLeitfaden->setAlignment(Qt::AlignCenter);
    lblKeinLeitfaden->hide();
    (new QVBoxLayout(vlvList->Tree()->viewport()))->addWidget(lblKeinLeitfaden);
}

void TfrmLeitfadenSelection::FormCreate()
{
    StorePlacementIn(u"LeitfadenSelection"_s);
}

void TfrmLeitfadenSelection::showEvent(QShowEvent *event)
{
    TfrmCustomSelectionDialog::showEvent(event);
    // Counted on each show, after the base class has handled the event, so the hint follows what
    // the list holds now.
    lblKeinLeitfaden->setVisible(vlvList->RowCount() == 0);
    vlvList->SelectByOID(GetOptions().DefaultLeitfaden(), true);
}
