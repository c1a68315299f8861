/*
 * Shows the applications of a limited period as a sortable, filterable list and opens the edit
 * dialog for adding and changing them. FList holds the rows, and the view only refers to them, so
 * it is detached before rows are deleted or replaced. Column texts, sorting and warning colours
 * are computed from the row object on demand. After an insert or edit, showChanged brings view,
 * letter filter and selection back in line; readStored replaces all rows with the database state
 * for printing.
 */
#include "Gui/Verwaltung/Landratsamtsantrag/frm_LandratsamtsantragList.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "Core/u_ViewManager.h"
#include "Gui/Stammdaten/u_StammdatenList.h"
#include "Gui/Verwaltung/Landratsamtsantrag/frm_Landratsamtsantrag.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_LandratsamtsantragBOM.h"
#include "Models/u_MainBOM.h"

#include <QApplication>
#include <QStyle>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

// Handed to PrintShownRows as the report to use.
constexpr int LandratsamtsantraegeRID = 18100;

const TLandratsamtsantrag *asAntrag(const TPerObjAbs *obj)
{
    return qobject_cast<const TLandratsamtsantrag *>(obj);
}

TListColumn derived(
    const QString &caption, int width, std::function<QString(const TLandratsamtsantrag &)> text)
{
    TListColumn column;
    column.Caption = caption;
    column.Width = width;
    // The text function is moved into the column and lives as long as it does; a row of another
    // type gives an empty cell.
    column.Derive = [text = std::move(text)](const TPerObjAbs *obj) {
        const TLandratsamtsantrag *a = asAntrag(obj);
        return a ? text(*a) : QString();
    };
    return column;
}

int compareCaptions(const TPerObjAbs *a, const TPerObjAbs *b)
{
    // Lower-cased first, so case does not matter, and reduced to -1, 0 or 1 so that the caller can
    // multiply the result by the sort direction.
    const int c = QString::localeAwareCompare(a->Caption().toLower(), b->Caption().toLower());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int compareDates(TDateTime a, TDateTime b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

TfrmLandratsamtsantragList::TfrmLandratsamtsantragList(QWidget *owner)
    : TfrmCustomFilteredListDialog(owner)
    , FList(std::make_unique<TLandratsamtsantragList>())
{
    setWindowTitle(u"Übersicht Landratsamtsanträge"_s);
    SetHeaderText(u"Landratsamtsantrag hinzufügen, bearbeiten oder löschen..."_s);
    TListColumn bild = derived({}, 30, [](const TLandratsamtsantrag &) { return QString(); });
    vlvList->Model()->CellImage = [](int column, const TPerObjAbs *obj) {
        const TLandratsamtsantrag *a = asAntrag(obj);
        // Column 0 has no text, only an icon on rows with a remark. The index is fixed here, so
        // the picture column must stay the first one added.
        return column == 0 && a && !a->Bemerkung().isEmpty()
            ? QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView)
            : QIcon();
    };
    bild.Resizable = false;
    vlvList->AddColumn(bild);
    vlvList->AddColumn(
        derived(u"Fahrschüler"_s, 140, [](const TLandratsamtsantrag &a) { return a.Caption(); }));
    vlvList->AddColumn(derived(u"Klasse"_s, 80,
        [](const TLandratsamtsantrag &a) { return KlassenManager().GetKlassenText(a.Klassen()); }));
    vlvList->AddColumn(derived(u"Abgabedatum"_s, 100,
        [](const TLandratsamtsantrag &a) { return DateToDisplayStr(a.Abgabedatum()); }));
    vlvList->AddColumn(derived(u"Genehmig.datum"_s, 115, [](const TLandratsamtsantrag &a) {
        // Approval date and remaining validity stay blank until the application is approved.
        return a.Genehmigt() ? DateToDisplayStr(a.Genehmigungsdatum()) : QString();
    }));
    TListColumn gueltig = derived(u"gültig..."_s, 60, [](const TLandratsamtsantrag &a) {
        return a.Genehmigt() ? QString::number(a.Restgueltigkeit(Today())) : QString();
    });
    gueltig.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    vlvList->AddColumn(gueltig);
    // The six columns take 525 and another 30 is left over, 555 in all; a changed column width has
    // to be changed here as well.
    vlvList->setMinimumWidth(30 + 140 + 80 + 100 + 115 + 60 + 30); // every column in view

    vlvList->Model()->CompareRows
        = [](const TPerObjAbs *a, const TPerObjAbs *b, int column, Qt::SortOrder order) {
              const TLandratsamtsantrag *x = asAntrag(a);
              const TLandratsamtsantrag *y = asAntrag(b);
              if (!x || !y)
                  return 0;
              // The direction is applied here and only to the column's own result: in descending
              // order an earlier date gives -1, which becomes 1 and moves the row down.
              const int sign = order == Qt::DescendingOrder ? -1 : 1;
              int c = 0;
              // The numbers follow the order of the AddColumn calls above; inserting a column
              // shifts them.
              switch (column) {
              case 1:
                  c = compareCaptions(x, y);
                  break;
              case 2:
                  c = x->Klassen() < y->Klassen() ? -1 : (x->Klassen() > y->Klassen() ? 1 : 0);
                  break;
              case 3:
                  c = compareDates(x->Abgabedatum(), y->Abgabedatum());
                  break;
              // The remaining validity is sorted by approval date as well, not by its displayed
              // text. Unapproved rows share NoDate, so they tie and are ordered by caption.
              case 4:
              case 5:
                  c = compareDates(x->Genehmigt() ? x->Genehmigungsdatum() : NoDate,
                      y->Genehmigt() ? y->Genehmigungsdatum() : NoDate);
                  break;
              default:
                  break;
              }
              if (c != 0)
                  return sign * c;
              // ties keep their order whichever way the column runs
              if (column == 1 || column == 2)
                  return compareDates(x->Genehmigungsdatum(), y->Genehmigungsdatum());
              return compareCaptions(x, y);
          };
    vlvList->OnItemInsert = [this](TtiVTListView *) { insertItem(); };
    vlvList->OnItemEdit = [this](TtiVTListView *, TPerObjAbs *obj) { editItem(obj); };
    // A warning colour takes precedence; an invalid colour means there is none, and the row gets
    // its usual background.
    vlvList->OnBeforeItemErase = [](TtiVTListView *list, int row, const TPerObjAbs *obj) {
        if (const TLandratsamtsantrag *a = asAntrag(obj)) {
            const QColor warn = WarnFarbe(*a);
            if (warn.isValid())
                return warn;
        }
        return ViewManager().BeforeFilteredItemErase(list, row, obj);
    };
    // The callback lets the printing code reload the rows through readStored.
    actPrintPreview->OnExecute
        = [this] { PrintShownRows(vlvList, LandratsamtsantraegeRID, [this] { readStored(); }); };
}

TfrmLandratsamtsantragList::~TfrmLandratsamtsantragList()
{
    // FList is destroyed with this class's members, before the base class deletes the child
    // widgets; the view must not point to it by then.
    vlvList->SetData(nullptr);
}

void TfrmLandratsamtsantragList::FormCreate()
{
    StorePlacementIn(u"LandratsamtsantragList"_s);
}

void TfrmLandratsamtsantragList::showEvent(QShowEvent *event)
{
    // Every button of the toolbar stays reachable: no overflow menu.
    tbToolbar->setMinimumWidth(tbToolbar->sizeHint().width());
    TfrmCustomFilteredListDialog::showEvent(event);
}

void TfrmLandratsamtsantragList::AfterConstruction()
{
    TfrmCustomFilteredListDialog::AfterConstruction();
    // The letter filter works on the caption, the same text as in the learner column.
    LetterFilter()->OnGetText = [](const TPerObjAbs *obj, QString &text) { text = obj->Caption(); };
}

QColor TfrmLandratsamtsantragList::WarnFarbe(const TLandratsamtsantrag &antrag)
{
    if (!antrag.Genehmigt())
        return {};
    // With a warning period of 30, a remainder of -1 is red, 0 to 29 is yellow and 30 or more has
    // no colour.
    const int rest = antrag.Restgueltigkeit(Today());
    if (rest < 0)
        return ColorToQColor(GetOptions().Farben()->InfoFarbeRot());
    if (rest < GetOptions().Warnfristen()->Landratsamtsantrag())
        return ColorToQColor(GetOptions().Farben()->InfoFarbeGelb());
    return {};
}

void TfrmLandratsamtsantragList::SetDataObject(QObject *)
{
    if (TdmDataBase *dm = TdmDataBase::Instance()) {
        EnsureRead(dm->Cached<TFahrschuelerList>());
        EnsureRead(dm->Cached<TAusbildungList>());
    }
    const QDate heute = ToQDate(Today());
    // The dialog reuses one list object, so the old rows go and the state returns to empty before
    // the new period is set and the list is handed to the base class.
    FList->Clear();
    FList->SetObjectState(posEmpty);
    // Opened on 15 July, the period runs from 15 January of the previous year to 15 September.
    // Where a month is too short, addMonths takes its last day.
    FList->SetDatumVon(FromQDate(heute.addMonths(-18)));
    FList->SetDatumBis(FromQDate(heute.addMonths(2)));
    vlvList->Model()->SetSort(4, Qt::AscendingOrder);
    TfrmCustomFilteredListDialog::SetDataObject(FList.get());
    ViewManager().FocusFirstNode(vlvList);
}

void TfrmLandratsamtsantragList::readStored()
{
    // Read into a separate list first, so an exception while reading leaves the displayed rows
    // untouched.
    TLandratsamtsantragList read;
    read.SetDatumVon(FList->DatumVon());
    read.SetDatumBis(FList->DatumBis());
    read.Read();
    // Remembered as an OID because the row objects themselves are about to be replaced.
    const QString focused = vlvList->FocusedOID();
    // Detached before Clear, so the view never refers to deleted rows.
    vlvList->SetData(nullptr);
    FList->Clear();
    // A copy of the item list, because Extract removes entries from the original during the loop.
    // Extracting also keeps the local list from deleting the rows when it goes out of scope.
    const QList<TPerObjAbs *> rows = read.ItemList();
    for (TPerObjAbs *row : rows)
        FList->Add(static_cast<TLandratsamtsantrag *>(read.Extract(row)));
    FList->SetObjectState(posClean);
    vlvList->SetData(FList.get());
    LetterFilter()->ReloadFilter(0);
    vlvList->SelectByOID(focused, true);
}

void TfrmLandratsamtsantragList::showChanged(TLandratsamtsantrag *antrag)
{
    QString text;
    LetterFilter()->GetRowText(antrag, text);
    vlvList->Refresh();
    // The filter is reloaded according to whether the changed row still matches it; only then is
    // the row selected.
    LetterFilter()->ReloadFilter(LetterFilter()->MatchesFilter(text) ? 1 : 2);
    vlvList->SelectByOID(antrag->OIDAsString(), true);
    RequestActionUpdate();
}

void TfrmLandratsamtsantragList::insertItem()
{
    // Owned here until it has been saved, so a cancelled or failed insert frees it. After release
    // it belongs to the displayed list.
    auto antrag = std::make_unique<TLandratsamtsantrag>();
    antrag->SetAbgabedatum(Today());
    antrag->OID().GetNextValue();
    if (!EditAndSave(
            antrag.get(), [](TPerObjAbs *obj) { return ExecuteDialog<TfrmLandratsamtsantrag>(obj, false); }))
        return;
    TLandratsamtsantrag *added = antrag.release();
    vlvList->AddObject(added);
    showChanged(added);
}

void TfrmLandratsamtsantragList::editItem(TPerObjAbs *obj)
{
    auto *antrag = qobject_cast<TLandratsamtsantrag *>(obj);
    // The list's read-only state is passed on to the dialog. If nothing was saved, the view stays
    // as it is.
    if (!antrag || !EditAndSave(antrag, [this](TPerObjAbs *o) {
            return ExecuteDialog<TfrmLandratsamtsantrag>(o, ReadOnly());
        }))
        return;
    // The edit may have changed the value the list is sorted by, so the row's position is worked
    // out again before it is selected.
    vlvList->Resort();
    showChanged(antrag);
}
