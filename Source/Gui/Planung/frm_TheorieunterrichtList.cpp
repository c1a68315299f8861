/*
 * Lists the theory lessons of a period and lets the user add, edit, delete and print them.
 * ReadList is the hub: it takes the period from the bar, refills FList and hands it back to the
 * view; opening the form, changing the period, printing, and an edit that moves a lesson out of
 * the period all go through it. The topic and instructor columns look their captions up in the
 * data module by OID, so SetDataObject has those lists read before the first lessons are shown.
 * Deleting goes to the database first and touches the view only on success.
 */
#include "Gui/Planung/frm_TheorieunterrichtList.h"

#include "Core/u_ObserverManager.h"
#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Customs/frm_CustomDialog.h"
#include "Gui/Customs/u_ZeitraumBar.h"
#include "Gui/Planung/frm_Theorieunterricht.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_RDOTheorieunterricht.h"
#include "Models/u_TheorieUnterrichtBOM.h"
#include "Models/u_TheoriethemaBOM.h"
#include "Platform/Rtl/Exception.h"

#include <QToolBar>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int TheorieunterrichtListRID = 15300;

const TTheorieunterricht *lessonOf(const TPerObjAbs *obj)
{
    return qobject_cast<const TTheorieunterricht *>(obj);
}

// An unknown OID or a missing data module gives an empty caption, so such lessons come first when
// the list is sorted ascending by topic. The instructor and branch captions below work the same
// way.
QString themaCaption(const TTheorieunterricht &t)
{
    TdmDataBase *dm = TdmDataBase::Instance();
    const TTheoriethema *thema = dm ? dm->FindTheoriethema(t.TheoriethemaOID()) : nullptr;
    return thema ? thema->Caption() : QString();
}

QString fahrlehrerCaption(const TTheorieunterricht &t)
{
    TdmDataBase *dm = TdmDataBase::Instance();
    const TFahrlehrer *fahrlehrer = dm ? dm->FindFahrlehrer(t.FahrlehrerOID()) : nullptr;
    return fahrlehrer ? fahrlehrer->Caption() : QString();
}

QString fahrschuleCaption(const TTheorieunterricht &t)
{
    TdmDataBase *dm = TdmDataBase::Instance();
    const TFahrschule *fahrschule = dm ? dm->FindFahrschule(t.FahrschuleOID()) : nullptr;
    return fahrschule ? fahrschule->Caption() : QString();
}

// The text function is moved into the column's closure, so it lives as long as the column. A row
// that is no lesson shows an empty cell.
TListColumn lessonColumn(
    const QString &caption, int width, std::function<QString(const TTheorieunterricht &)> text)
{
    TListColumn c;
    c.Caption = caption;
    c.Width = width;
    c.Derive = [text = std::move(text)](const TPerObjAbs *obj) {
        const TTheorieunterricht *t = lessonOf(obj);
        return t ? text(*t) : QString();
    };
    return c;
}

// Three-way result as QString::compare gives it: 45 against 90 is -1, 90 against 90 is 0, 90
// against 45 is 1.
int compareValues(double x, double y)
{
    return x < y ? -1 : x > y;
}

template <class L> void ensureCached()
{
    if (TdmDataBase *dm = TdmDataBase::Instance())
        EnsureRead(dm->Cached<L>());
}

// Collects plain pointers to the trainings in the cached list and copies no training. The result
// is empty without a data module.
QList<TAusbildung *> cachedAusbildungen()
{
    QList<TAusbildung *> result;
    TdmDataBase *dm = TdmDataBase::Instance();
    TAusbildungList *list = dm ? dm->Cached<TAusbildungList>() : nullptr;
    if (!list)
        return result;
    EnsureRead(list);
    for (int i = 0; i < list->Count(); ++i)
        if (auto *a = qobject_cast<TAusbildung *>(list->Items(i)))
            result << a;
    return result;
}

} // namespace

int CompareTheorieunterricht(const TPerObjAbs *a, const TPerObjAbs *b, int column, Qt::SortOrder order)
{
    const TTheorieunterricht *x = lessonOf(a);
    const TTheorieunterricht *y = lessonOf(b);
    // Rows that are no lessons count as equal to everything, so they have no defined place.
    if (!x || !y)
        return 0;
    int r = 0;
    switch (column) {
    case 0:
        r = compareValues(x->Datum(), y->Datum());
        break;
    case 1:
        r = QString::compare(themaCaption(*x), themaCaption(*y), Qt::CaseInsensitive);
        break;
    case 2:
        r = compareValues(x->Dauer(), y->Dauer());
        break;
    case 3:
        r = QString::compare(fahrlehrerCaption(*x), fahrlehrerCaption(*y), Qt::CaseInsensitive);
        break;
    default:
        break;
    }
    // The flip must come before the tie-break. After it, a descending sort by topic would also
    // turn the dates of equal topics round.
    if (order == Qt::DescendingOrder)
        r = -r;
    // ties by date, earliest first, whatever the direction
    if (r == 0 && column != 0)
        r = compareValues(x->Datum(), y->Datum());
    return r;
}

TfrmTheorieunterrichtList::TfrmTheorieunterrichtList(QWidget *owner)
    : TfrmCustomListDialog(owner)
    , pnlZeitraum(new TZeitraumBar(this,
          { u"letzte Woche"_s, u"letzten 2 Wochen"_s, u"letzten 4 Wochen"_s, u"letzten 3 Monate"_s,
              u"letzten 6 Monate"_s, u"letzten 12 Monate"_s, u"-- Alle ab Startdatum --"_s }))
    , FList(std::make_unique<TTheorieUnterrichtUebersichtList>())
{
    setWindowTitle(u"Übersicht Theorieunterricht"_s);
    resize(720, 460);
    SetHeaderText(u"Theorieunterricht hinzufügen, bearbeiten oder löschen..."_s);
    // The order of the AddColumn calls fixes the column numbers that CompareTheorieunterricht
    // switches on: 0 date, 1 topic, 2 duration, 3 instructor. Moving a column here means moving
    // its case there.
    vlvList->AddColumn(lessonColumn(
        u"Datum"_s, 90, [](const TTheorieunterricht &t) { return DateToDisplayStr(t.Datum()); }));
    vlvList->AddColumn(lessonColumn(u"Thema"_s, 300, themaCaption));
    vlvList->AddColumn(lessonColumn(
        u"Dauer (min)"_s, 80, [](const TTheorieunterricht &t) { return QString::number(t.Dauer()); }));
    vlvList->AddColumn(lessonColumn(u"Fahrlehrer"_s, 180, fahrlehrerCaption));
    vlvList->Model()->CompareRows = CompareTheorieunterricht;
    vlvList->OnItemInsert = [this](TtiVTListView *) { insertItem(); };
    vlvList->OnItemEdit = [this](TtiVTListView *, TPerObjAbs *obj) { editItem(obj); };
    actPrintPreview->OnExecute = [this] { printList(); };
    connect(pnlZeitraum, &TZeitraumBar::Changed, this, [this] {
        if (!IsUpdating())
            ReadList();
    });
}

TfrmTheorieunterrichtList::~TfrmTheorieunterrichtList()
{
    // FList is destroyed with this class's members, while the view belongs to the base class and
    // still exists then. It must let go of the list first.
    vlvList->SetData(nullptr);
}

void TfrmTheorieunterrichtList::FormCreate()
{
    StorePlacementIn(u"TheorieUnterrichtList"_s);
}

void TfrmTheorieunterrichtList::SetDataObject(QObject *)
{
    TfrmCustomListDialog::SetDataObject(nullptr);
    ensureCached<TTheoriethemaList>();
    ensureCached<TFahrlehrerList>();
    ensureCached<TFahrschuleList>();
    // The update lock keeps the bar's Changed handler from reading, so opening the form reads the
    // lessons once, in the explicit call below.
    BeginUpdate();
    pnlZeitraum->Set(Today(), 0);
    EndUpdate();
    ReadList();
}

void TfrmTheorieunterrichtList::showEvent(QShowEvent *event)
{
    tbToolbar->setMinimumWidth(tbToolbar->sizeHint().width());
    TfrmCustomListDialog::showEvent(event);
}

bool TfrmTheorieunterrichtList::ReadList()
{
    const QString focused = vlvList->FocusedOID();
    const TPerObjAbs *focusedObj = vlvList->FocusedObject();
    const TTheorieunterricht *focusedLesson = lessonOf(focusedObj);
    // Clearing the list may free the focused lesson, so its values are copied while it is still
    // there.
    TTheorieunterricht remembered;
    if (focusedLesson)
        remembered.Assign(*focusedLesson);
    vlvList->BeginUpdate();
    vlvList->SetData(nullptr);
    FList->Clear();
    FList->SetObjectState(posEmpty);
    // The bar counts its entries from 0, the period function from 1: the entry 0 set on opening is
    // passed as 1.
    const TZeitraum z = TheorieunterrichtZeitraum(pnlZeitraum->Startdatum(), pnlZeitraum->Zeitraum() + 1);
    FList->SetDatumVon(z.Von);
    FList->SetDatumBis(z.Bis);
    try {
        FList->Read();
    } catch (const Exception &e) {
        // The view gets the emptied list back and its update is closed before the message appears,
        // so it can paint normally behind the dialog and is never left locked.
        vlvList->SetData(FList.get());
        vlvList->EndUpdate();
        ShowMessageDlg(e.Message(), mtError, mbOK);
        return false;
    }
    vlvList->SetData(FList.get());
    vlvList->EndUpdate();
    // From here on focusedLesson may dangle and is only tested for null; the search uses the copy.
    // A lesson that has left the period gets no replacement focus, while a list that had no focus
    // before gets its first row.
    if (focusedLesson) {
        if (const TTheorieunterricht *same = FList->FindSame(&remembered))
            vlvList->SetFocusedObject(same);
    } else if (vlvList->RowCount() > 0 && focused.isEmpty()) {
        vlvList->SetFocusedObject(vlvList->ObjectAt(0));
    }
    RequestActionUpdate();
    return true;
}

void TfrmTheorieunterrichtList::insertItem()
{
    auto lesson = std::make_unique<TTheorieunterricht>();
    lesson->SetFahrschuleOID(GetOptions().FahrschuleOID());
    lesson->SetDatum(Today());
    // Two normal units are proposed: with a unit of 45 minutes the dialog starts at 90.
    lesson->SetDauer(2 * GetOptions().NormalUnterrichtsdauer);
    lesson->SetObjectState(posCreate);
    if (!TfrmCustomDialog::Execute<TfrmTheorieunterricht>(lesson.get(), false))
        return;
    // The time of day is cut off so that whole days are compared: 45000.75 becomes 45000. A lesson
    // outside the period is stored but not listed, and the unique_ptr frees it on return.
    if (!FList->IsInZeitraum(std::trunc(lesson->Datum())))
        return;
    // The dialog has already written the rows, so the object must not stay marked for creation.
    // From release on, the list holds it.
    lesson->SetObjectState(posClean);
    vlvList->AddObject(lesson.release());
}

void TfrmTheorieunterrichtList::editItem(TPerObjAbs *obj)
{
    auto *lesson = qobject_cast<TTheorieunterricht *>(obj);
    if (!lesson)
        return;
    // The dialog works on the listed object itself, so only a copy taken beforehand can tell
    // whether anything changed.
    TTheorieunterricht before;
    before.Assign(*lesson);
    if (!TfrmCustomDialog::Execute<TfrmTheorieunterricht>(lesson, ReadOnly()) || lesson->IsSameAs(&before))
        return;
    // A repaint is enough while the lesson stays in the period; otherwise the list is read again,
    // which drops it.
    if (FList->IsInZeitraum(std::trunc(lesson->Datum())))
        vlvList->Refresh();
    else
        ReadList();
}

void TfrmTheorieunterrichtList::DeleteSelectedItems(bool &handled)
{
    // Set before the early exits, so the request counts as handled even when the user answers no.
    handled = true;
    const TTheorieunterricht *lesson = lessonOf(vlvList->FocusedObject());
    if (IsUpdating() || !lesson || vlvList->SelectedCount() == 0)
        return;
    if (ShowMessageDlg(
            u"Sind Sie sicher, dass Sie den Eintrag löschen wollen?"_s, mtConfirmation, mbYes | mbNo, mrNo)
        != mrYes)
        return;
    try {
        DeleteTheorieunterricht(*lesson, cachedAusbildungen());
    } catch (const Exception &e) {
        ShowMessageDlg(e.Message(), mtError, mbOK);
        return;
    }
    // The row goes only after the deletion succeeded; on an error it stays. The lesson must not be
    // used after this call, and observers are told last.
    vlvList->RemoveObject(const_cast<TTheorieunterricht *>(lesson));
    ObserverManager().SubjectTheorieunterricht()->Notify();
}

void TfrmTheorieunterrichtList::printList()
{
    TdmReport *report = TdmReport::Instance();
    if (!report)
        return;
    // the paper shows the lessons as stored, names included, not as the list read them
    TfrmCustomDialog::UseCachedLists();
    // ReadList has shown its own message on failure, so printing just stops.
    if (!ReadList())
        return;
    // The rows are taken from the view, not from FList, so the paper follows the sort order on
    // screen.
    TPerObjList rows;
    for (int row = 0; row < vlvList->RowCount(); ++row) {
        const TTheorieunterricht *t = lessonOf(vlvList->ObjectAt(row));
        if (!t)
            continue;
        auto *item = new TRDOTheorieunterricht;
        item->SetTheoriethema(themaCaption(*t));
        item->SetFahrlehrer(fahrlehrerCaption(*t));
        item->SetFahrschule(fahrschuleCaption(*t));
        item->SetDatum(t->Datum());
        item->SetDauer(t->Dauer());
        rows.Add(item);
    }
    if (!report->PrepareReportByRID(TheorieunterrichtListRID, &rows))
        return;
    // Both dates come from FList, so the report names the period that was really read.
    report->SetVariable(u"DatumVon"_s, TReportValue::FromDateTime(FList->DatumVon()));
    report->SetVariable(u"DatumBis"_s, TReportValue::FromDateTime(FList->DatumBis()));
    report->ShowPreparedReport(false);
}
