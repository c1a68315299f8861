/*
 * Lists the print alignments and opens the edit dialog for one of them. The constructor hands the
 * base list a set of callbacks for reading, creating, editing and deleting, while FList stays the
 * owner of the data that the view shows.
 */
#include "Gui/Berichte/frm_DruckausrichtungList.h"

#include "Gui/Berichte/frm_Druckausrichtung.h"
#include "Models/u_DruckausrichtungBOM.h"

using namespace Qt::StringLiterals;

TfrmDruckausrichtungList::TfrmDruckausrichtungList(QWidget *owner)
    : TfrmStammdatenList(owner)
    , FList(std::make_unique<TDruckausrichtungList>())
{
    setWindowTitle(u"Druckausrichtungen"_s);
    SetHeaderText(u"Druckausrichtung bearbeiten..."_s);
    setMinimumSize(300, 250);
    vlvList->AddColumn(u"Name"_s, u"Name"_s, 385);
    TMember m;
    m.CachedList = [this] { return FList.get(); };
    m.Create = [] { return new TDruckausrichtung; };
    m.Edit = ExecuteDialog<TfrmDruckausrichtung>;
    m.CanDelete = [](const TPerObjAbs *obj) {
        // The cast yields null for a null or foreign object, which then counts as not deletable.
        const auto *ausrichtung = qobject_cast<const TDruckausrichtung *>(obj);
        return ausrichtung && ausrichtung->CanDelete(true);
    };
    SetMember(std::move(m));
}

TfrmDruckausrichtungList::~TfrmDruckausrichtungList()
{
    // The list view lets go of the list before it is freed.
    vlvList->SetData(nullptr);
}

void TfrmDruckausrichtungList::FormCreate()
{
    StorePlacementIn(u"DruckausrichtungList"_s);
}

void TfrmDruckausrichtungList::ExecuteFromMenu(bool readOnly)
{
    std::unique_ptr<TfrmDruckausrichtungList> dialog(Create<TfrmDruckausrichtungList>());
    dialog->SetDataObject(nullptr);
    dialog->SetReadOnly(readOnly);
    // Withdrawn on this dialog instance only, before it is shown; a list created elsewhere keeps
    // both actions.
    dialog->WithdrawAction(dialog->actAddItem);
    dialog->WithdrawAction(dialog->actDeleteItem);
    ShowModal(*dialog);
}
