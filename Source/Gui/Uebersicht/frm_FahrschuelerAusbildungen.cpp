/*
 * Shows the trainings of one learner as rows of a view list and can bring an inactive one into the
 * cached training list. SetDataObject reads the caches, fills FRows through a visitor group and
 * hands FRows, not the learner, to the base dialog. The focused row decides whether the action is
 * enabled; running it loads the training and notifies the observers of the training subject. The
 * action state is requested anew after reading, after a focus change and after loading.
 */
#include "Gui/Uebersicht/frm_FahrschuelerAusbildungen.h"

#include "Core/u_ObserverManager.h"
#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "Core/u_ViewManager.h"
#include "DataModules/dm_DataBase.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_MainBOM.h"
#include "Models/u_ViewFahrschuelerAusbildungen.h"
#include "Platform/Widgets/ObjectListView.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QHeaderView>
#include <QToolBar>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// Unchecked cast: it relies on the list showing nothing but the entries of FRows.
const TViewFahrschuelerAusbildungen *row(const TPerObjAbs *obj)
{
    return static_cast<const TViewFahrschuelerAusbildungen *>(obj);
}

// Looks the object up before asking for its caption, so that a missing cache entry gives the
// caller's placeholder text and not whatever CachedCaption makes of an unknown OID.
QString cachedCaption(const QMetaObject *listClass, const QString &oid, const QString &missing)
{
    const TdmDataBase *dm = TdmDataBase::Instance();
    if (!dm || !dm->FindCached(listClass, oid))
        return missing;
    return dm->CachedCaption(listClass, oid);
}

} // namespace

TfrmFahrschuelerAusbildungen::TfrmFahrschuelerAusbildungen(QWidget *owner)
    : TfrmBaseListDialog(owner)
    , FRows(new TViewFahrschuelerAusbildungenList(this))
{
    setWindowTitle(u"Ausbildungen"_s);
    SetHeaderText(u"In der Datenbank gespeicherte Ausbildungen..."_s);
    vlvList->SetMultiSelect(false);
    vlvList->SetReadOnly(true);
    vlvList->AddColumn(DerivedColumn(u"Ausbildung"_s, 160, [](const TPerObjAbs *obj) {
        return cachedCaption(&TAusbildungsartList::staticMetaObject, row(obj)->AusbildungsartOID(),
            u"<Ausbildungsart nicht geladen>"_s);
    }));
    vlvList->AddColumn(DerivedColumn(u"Klassen"_s, 90,
        [](const TPerObjAbs *obj) { return KlassenManager().GetKlassenText(row(obj)->KlassenBeantragt()); }));
    vlvList->AddColumn(DerivedColumn(u"Fahrschule"_s, 160, [](const TPerObjAbs *obj) {
        return cachedCaption(
            &TFahrschuleList::staticMetaObject, row(obj)->FahrschuleOID(), u"<Fahrschule nicht geladen>"_s);
    }));
    vlvList->AddColumn(u"Anmeldung"_s, u"Anmeldedatum"_s, 80, lckDate);
    vlvList->AddColumn(u"Abschluß"_s, u"Abschlussdatum"_s, 80, lckDate);
    vlvList->SetAutoSizeColumn(2);
    vlvList->Model()->SetSort(0, Qt::AscendingOrder);
    vlvList->Tree()->setSortingEnabled(true);
    // Enabling sorting makes Qt sort at once by the header's current indicator. Setting the
    // indicator afterwards brings header and model to the same column and order.
    vlvList->Tree()->header()->setSortIndicator(0, Qt::AscendingOrder);
    // Inactive trainings get their own background colour; active ones keep the colouring that the
    // view manager gives.
    vlvList->OnBeforeItemErase = [](TtiVTListView *tree, int r, const TPerObjAbs *obj) {
        if (!row(obj)->Aktiv())
            return ColorToQColor(GetOptions().Farben()->NoActiveItemColor());
        return ViewManager().BeforeItemErase(tree, r, obj);
    };

    // The update callback reaches actAblegen through this, so it must not run before Add has
    // returned and the member is assigned.
    actAblegen = ActionList->Add(
        u"In der Ausbildungsübersicht ablegen"_s,
        u"In der Ausbildungsübersicht im Ordner \"Nicht aktiv\" ablegen"_s, -1,
        [this] { LoadIntoOverview(); }, [this] { actAblegen->setEnabled(CanLoadIntoOverview()); });
    actAblegen->setObjectName(u"actAblegen"_s);
    tbToolbar->addAction(actAblegen);
    tbToolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(vlvList, &TtiVTListView::FocusChanged, this, [this] { RequestActionUpdate(); });
    resize(620, 320);
}

void TfrmFahrschuelerAusbildungen::FormCreate()
{
    StorePlacementIn(u"FahrschuelerAusbildungen"_s);
}

void TfrmFahrschuelerAusbildungen::SetDataObject(QObject *value)
{
    // School and training type supply the column captions; CanLoadIntoOverview searches the
    // training list.
    if (TdmDataBase *dm = TdmDataBase::Instance()) {
        EnsureRead(dm->Cached<TFahrschuleList>());
        EnsureRead(dm->Cached<TAusbildungsartList>());
        EnsureRead(dm->Cached<TAusbildungList>());
    }
    // Cleared before the type is checked, so a null or foreign object leaves an empty list and not
    // the previous learner's rows.
    FRows->Clear();
    if (auto *fahrschueler = qobject_cast<TFahrschueler *>(value)) {
        setWindowTitle(u"Ausbildungen - %1"_s.arg(fahrschueler->Caption()));
        // The visitors receive nothing but FRows, so the learner's OID must be set on it before
        // they run.
        FRows->SetFahrschuelerOID(fahrschueler->OIDAsString());
        ExecuteVisitorGroup(u"ViewFahrschuelerAusbildungen_Read"_s, FRows);
    }
    TfrmBaseListDialog::SetDataObject(FRows);
    ViewManager().FocusFirstNode(vlvList);
    RequestActionUpdate();
}

TViewFahrschuelerAusbildungen *TfrmFahrschuelerAusbildungen::focused() const
{
    return qobject_cast<TViewFahrschuelerAusbildungen *>(vlvList->FocusedObject());
}

bool TfrmFahrschuelerAusbildungen::CanLoadIntoOverview() const
{
    const TViewFahrschuelerAusbildungen *r = focused();
    const TdmDataBase *dm = TdmDataBase::Instance();
    // in the list itself: a finder also finds a training it keeps beside the list
    const TAusbildungList *list = dm ? dm->Cached<TAusbildungList>() : nullptr;
    // Without the cached list the action stays disabled, because a training already in it could
    // not be recognised.
    return r && !r->Aktiv() && list && !list->Find(r->OIDAsString());
}

void TfrmFahrschuelerAusbildungen::LoadIntoOverview()
{
    const TViewFahrschuelerAusbildungen *r = focused();
    TdmDataBase *dm = TdmDataBase::Instance();
    if (!r || !dm)
        return;
    auto *ausbildung = qobject_cast<TAusbildung *>(
        dm->AddToCachedList(&TAusbildungList::staticMetaObject, r->OIDAsString()));
    if (!ausbildung) // deleted elsewhere since the list was read
        throw Exception(u"Die Ausbildung ist in der Datenbank nicht mehr vorhanden."_s);
    // Observers are told through the subject, so its OID and changed object are set before
    // NotifyChange; in the other order they would see the values of an earlier change.
    TSubjectAusbildung *subject = ObserverManager().SubjectAusbildung();
    subject->SetOID(ausbildung->OIDAsString());
    subject->SetChangedObject(ausbildung);
    subject->NotifyChange(ChangeKind::Added);
    // The training is now in the cached list, so CanLoadIntoOverview turns false for this row
    // although the focus has not moved.
    RequestActionUpdate();
    ShowMessageDlg(
        u"Die Ausbildung wurde geladen und in der Ausbildungsübersicht\r\nim Ordner \"Passive\" abgelegt"_s,
        mtInformation, mbOK);
}
