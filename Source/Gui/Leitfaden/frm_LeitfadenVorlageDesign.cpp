/*
 * Shows a guide template as a tree of stages and points and lets the user add, edit, delete and
 * reorder them. Actions and double clicks go to the manager, which changes the tree and keeps the
 * modified mark; it calls back through OnEditNode for the dialog that asks for name and remark.
 * SetDataObject fills the tree from the template's layout bytes. Nothing flows back before
 * OkClick, which writes the tree into the template and marks it dirty; storing it is left to the
 * caller.
 */
#include "Gui/Leitfaden/frm_LeitfadenVorlageDesign.h"

#include "DataModules/dm_Report.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Customs/u_ListDialogParts.h"
#include "Gui/Leitfaden/frm_LeitfadenVorlage.h"
#include "Gui/Leitfaden/u_LeitfadenManager.h"
#include "Models/u_LeitfadenBOM.h"
#include "Models/u_RDOLeitfaden.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/Glyphs.h"

#include <QHeaderView>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int LeitfadenVorlageRID = 13200;

} // namespace

// The manager makes the tree its QObject parent, so the tree deletes it and this dialog does not.
// It needs the finished tree, which is declared, and therefore built, before it.
TfrmLeitfadenVorlageDesign::TfrmLeitfadenVorlageDesign(QWidget *owner)
    : TfrmCustomDialog(owner)
    , vstLeitfaden(new QTreeWidget(this))
    , tbToolbar(new QToolBar(this))
    , actAddStufe(ActionList->AddNamed(
          u"actAddStufe"_s, u"&Stufe hinzufügen..."_s, u"Ausbildungsstufe hinzufügen"_s, 0))
    , actAddPunkt(ActionList->AddNamed(
          u"actAddPunkt"_s, u"&Ausb.punkt hinzufügen..."_s, u"Ausbildungspunkt hinzufügen"_s, 0))
    , actEditItem(ActionList->AddNamed(u"actEditItem"_s, u"&Bearbeiten"_s, u"Bearbeiten"_s, 2))
    , actDeleteItem(ActionList->AddNamed(u"actDeleteItem"_s, u"&Löschen"_s, u"Löschen"_s, 1))
    , actUp(ActionList->AddNamed(u"actUp"_s, u"Nach oben"_s, u"Eine Stufe noch oben verschieben"_s, -1))
    , actDown(ActionList->AddNamed(u"actDown"_s, u"Nach unten"_s, u"Eine Stufe noch unter verschieben"_s, -1))
    , FManager(new TLeitfadenVorlageManager(vstLeitfaden))
{
    setWindowTitle(u"Leitfaden-Designer"_s);
    btnCancel->setText(u"&Abbruch"_s);
    ActionList->SetImages(ListWorkingImages());
    vstLeitfaden->setObjectName(u"vstLeitfaden"_s);
    vstLeitfaden->setHeaderLabels({ u"Name"_s, u"Bemerkung"_s });
    vstLeitfaden->header()->resizeSection(0, 220);
    vstLeitfaden->header()->resizeSection(1, 285);
    vstLeitfaden->setMinimumSize(520, 320);
    tbToolbar->setObjectName(u"tbToolbar"_s);
    SetToolBarTabStops(tbToolbar);
    tbToolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    actUp->setIcon(ThemeIcon(u"go-up"_s, QStyle::SP_ArrowUp, this));
    actDown->setIcon(ThemeIcon(u"go-down"_s, QStyle::SP_ArrowDown, this));
    // the tool bar's button names the point action with its own access key
    actAddPunkt->setIconText(u"Ausb.punkt &hinzufügen..."_s);
    for (TAction *a : { actAddStufe, actAddPunkt, actEditItem, actDeleteItem, actUp, actDown })
        tbToolbar->addAction(a);
    // every button stays reachable: no overflow menu
    tbToolbar->setMinimumWidth(tbToolbar->sizeHint().width());

    auto *header = new QWidget(ClientArea());
    header->setObjectName(u"pnlHeader"_s);
    TcxLabel *headerText = CreateHeaderLabel(header);
    headerText->SetFullText(u"Leitfaden Vorlage bearbeiten..."_s);
    LayOutColumn(header, { headerText }, nullptr);
    auto *column = new QVBoxLayout(ClientArea());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(header);
    column->addWidget(vstLeitfaden, 1);
    column->addWidget(tbToolbar);

    btnPreview = AddStripButton(u"btnPreview"_s, u"&Vorschau..."_s, [this] { ShowPreview(); });
    // not the default button: Enter in the tree must not close the designer
    btnOk = AddStripButton(u"btnOk"_s, u"&Ok"_s, [this] { OkClick(); });

    // Gets a temporary node, not a tree row: true lets the manager take over the node's name and
    // remark, false leaves the tree as it was.
    FManager->OnEditNode = [this](TLeitfadenNode &node, bool readOnly) {
        return TfrmCustomDialog::ExecuteOwned<TfrmLeitfadenVorlageDesignPunkt>(this, &node, readOnly);
    };
    actAddStufe->OnExecute = [this] { FManager->AddStufe(); };
    actAddPunkt->OnExecute = [this] { FManager->AddPunkt(); };
    actEditItem->OnExecute = [this] { FManager->EditItem(); };
    actDeleteItem->OnExecute = [this] { FManager->DeleteItem(); };
    actUp->OnExecute = [this] { FManager->MoveUp(); };
    actDown->OnExecute = [this] { FManager->MoveDown(); };
    // These three act on the current row. Adding a stage has no such condition, so an empty tree
    // can get its first one.
    for (TAction *a : { actAddPunkt, actEditItem, actDeleteItem })
        a->OnUpdate = [this, a] { a->setEnabled(vstLeitfaden->currentItem() != nullptr); };
    actUp->OnUpdate = [this] { actUp->setEnabled(FManager->CanMoveUp()); };
    actDown->OnUpdate = [this] { actDown->setEnabled(FManager->CanMoveDown()); };
    connect(vstLeitfaden, &QTreeWidget::currentItemChanged, ActionList, &TActionList::ScheduleUpdate);
    // EditItem edits the current row rather than the clicked one, so the two must be the same.
    // This path stays open in a read-only designer, where the tool bar is hidden.
    connect(vstLeitfaden, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (item == vstLeitfaden->currentItem())
            FManager->EditItem();
    });
}

void TfrmLeitfadenVorlageDesign::FormCreate()
{
    StorePlacementIn(u"LeitfadenVorlageDesign"_s);
}

void TfrmLeitfadenVorlageDesign::SetDataObject(QObject *value)
{
    TfrmCustomDialog::SetDataObject(value);
    if (const auto *leitfaden = qobject_cast<const TLeitfaden *>(value)) {
        // Loading a layout resets the modified mark, so the template's dirty state has to be
        // applied after it.
        FManager->LoadLayout(leitfaden->LayoutSourceBytes());
        // the layout of a refused save, opened again to be kept or discarded
        FManager->MarkModified(leitfaden->Dirty());
    }
    RequestActionUpdate();
}

void TfrmLeitfadenVorlageDesign::SetReadOnly(bool value)
{
    TfrmCustomDialog::SetReadOnly(value);
    btnOk->setVisible(!value);
    tbToolbar->setVisible(!value);
    // A double click still reaches EditItem, which by this flag shows the values and takes none
    // over.
    FManager->SetReadOnly(value);
}

void TfrmLeitfadenVorlageDesign::OkClick()
{
    auto *leitfaden = qobject_cast<TLeitfaden *>(DataObject());
    // An unchanged tree ends as a cancel. Modified must be asked before SaveLayout, which clears
    // it.
    if (!leitfaden || !FManager->Modified()) {
        SetModalResult(mrCancel);
        return;
    }
    leitfaden->SetLayoutSourceBytes(FManager->SaveLayout());
    // If the save is refused and the template opened again, SetDataObject finds this flag and
    // treats the loaded tree as modified.
    leitfaden->SetDirty(true);
    SetModalResult(mrOk);
}

void TfrmLeitfadenVorlageDesign::CancelClick()
{
    // Any answer but Yes keeps the designer open with its changes.
    if (FManager->Modified()
        && ShowMessageDlg(u"Es wurden Änderungen vorgenommen. Wollen Sie die Änderungen verwerfen?"_s,
               mtConfirmation, mbYes | mbNo, mrNo)
            != mrYes)
        return;
    TfrmCustomDialog::CancelClick();
}

// Prints the tree as it stands on screen, unconfirmed changes included, while the title comes from
// the template. Each point gives one row that repeats its stage's name, and a stage without points
// gives none: stages with 2, 0 and 1 points make 3 rows, and the second stage does not appear.
void TfrmLeitfadenVorlageDesign::ShowPreview()
{
    TdmReport *report = TdmReport::Instance();
    const auto *leitfaden = qobject_cast<const TLeitfaden *>(DataObject());
    if (!report || !leitfaden)
        return;
    TPerObjList rows;
    for (int s = 0; s < vstLeitfaden->topLevelItemCount(); ++s) {
        const QTreeWidgetItem *stufe = vstLeitfaden->topLevelItem(s);
        for (int p = 0; p < stufe->childCount(); ++p) {
            auto *item = new TRDOLeitfadenVLItem;
            item->SetGruppe(stufe->text(0));
            item->SetPunktName(stufe->child(p)->text(0));
            item->SetBemerkung(stufe->child(p)->data(0, TCustomLeitfadenManager::RoleBemerkung).toString());
            rows.Add(item);
        }
    }
    if (!report->PrepareReportByRID(LeitfadenVorlageRID, &rows))
        return;
    report->SetStringVariable(u"LeitfadenName"_s, leitfaden->Name());
    report->ShowPreparedReport(false);
}
