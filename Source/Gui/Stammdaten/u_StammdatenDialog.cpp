/*
 * Gives the master data dialogs their shared parts: factories for named editors, binding of these
 * to the edit copy, class combos, and address boxes fed from the cached postcode list.
 * SetDataObject fills the editors between BeginUpdate and EndUpdate, and the change handlers here
 * stay quiet meanwhile. Afterwards input flows the other way, from the editors into the copy.
 * Texts missing from the postcode list are queued in FWaitingOffers when a box is left and offered
 * as new entries by a timer, or by OkClick if that comes first.
 */
#include "Gui/Stammdaten/u_StammdatenDialog.h"

#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Gui/Stammdaten/u_StammdatenList.h"
#include "Gui/Verwaltung/frm_LkpPostleitzahl.h"
#include "Models/u_LkpPostleitzahlBOM.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/ItemRows.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QComboBox>
#include <QCompleter>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

TfrmStammdatenDialog::TfrmStammdatenDialog(QWidget *owner)
    : TfrmCustomSimpleDialog(owner)
    , pmKlassen(new QMenu(this))
{
    pmKlassen->setObjectName(u"pmKlassen"_s);
    QAction *all = pmKlassen->addAction(u"Alle Einträge markieren"_s);
    all->setObjectName(u"mnuAlleMarkieren"_s);
    QAction *none = pmKlassen->addAction(u"Markierung(en) aufheben"_s);
    none->setObjectName(u"mnuMarkierungAufheben"_s);
    // One menu serves every class combo, so both actions work on FMenuCombo, which the combo's
    // button sets before the menu opens. The result is stored explicitly, so that the copy does
    // not depend on a change event from the helper.
    connect(all, &QAction::triggered, this, [this] {
        CheckAllCheckComboItems(FMenuCombo);
        storeKlassen(FMenuCombo);
    });
    connect(none, &QAction::triggered, this, [this] {
        UncheckAllCheckComboItems(FMenuCombo);
        storeKlassen(FMenuCombo);
    });
    connect(pmKlassen, &QMenu::aboutToShow, this, [this] { updateKlassenMenu(); });
}

void TfrmStammdatenDialog::SetDataObject(QObject *value)
{
    TfrmCustomSimpleDialog::SetDataObject(value);
    TPerObjAbs *copy = EditCopy();
    if (!copy)
        return;
    // While updating, storeKlassen and the address completion return at once. Without this,
    // loading a record could write back into the copy or fill in the other half of an address.
    BeginUpdate();
    for (const TBinding &b : FBindings)
        TIDataBinding(b.Edit)->Bind(copy, b.Property);
    for (TcxCheckComboBox *combo : FKlassenCombos)
        SetCheckedKlassen(combo, copy->property("Klassen").toInt());
    // Comes after the binding, because filling a box keeps the text it shows at that moment.
    FillPostleitzahlBoxes();
    EndUpdate();
}

TcxTIComboBox *TfrmStammdatenDialog::NewLookupBox(const QString &name, int maxLength)
{
    auto *box = new TcxTIComboBox(this);
    box->setObjectName(name);
    box->SetMaxLength(maxLength);
    return box;
}

TcxTITextEdit *TfrmStammdatenDialog::NewTextEdit(const QString &name, int maxLength)
{
    auto *edit = new TcxTITextEdit(this);
    edit->setObjectName(name);
    edit->SetMaxLength(maxLength);
    return edit;
}

TcxTIMemo *TfrmStammdatenDialog::NewMemo(const QString &name)
{
    auto *memo = new TcxTIMemo(this);
    memo->setObjectName(name);
    return memo;
}

TcxTICheckBox *TfrmStammdatenDialog::NewCheckBox(const QString &name, const QString &caption)
{
    auto *box = new TcxTICheckBox(caption, this);
    box->setObjectName(name);
    FitCheckBoxWidth(box);
    return box;
}

TcxTIDateEdit *TfrmStammdatenDialog::NewDateEdit(const QString &name)
{
    auto *edit = new TcxTIDateEdit(this);
    edit->setObjectName(name);
    return edit;
}

TcxTISpinEdit *TfrmStammdatenDialog::NewSpinEdit(const QString &name, int minValue, int maxValue)
{
    auto *spin = new TcxTISpinEdit(this);
    spin->setObjectName(name);
    spin->SetValueType(vtInt);
    spin->SetRange(minValue, maxValue);
    return spin;
}

TcxLookupComboBox *TfrmStammdatenDialog::NewStaticLookup(const QString &name, TPerObjList *list)
{
    auto *box = new TcxLookupComboBox(this);
    box->setObjectName(name);
    box->SetDataBinding(std::make_unique<TcxTIEditDataBinding>(box));
    box->SetImmediatePost(true);
    SetupStaticLookupComboBox(box, list);
    return box;
}

// Class combos have no entry in FBindings. SetDataObject reads the Klassen property into them, and
// storeKlassen writes it back after a change.
TcxCheckComboBox *TfrmStammdatenDialog::NewKlassenCombo(const QString &name)
{
    auto *combo = new TcxCheckComboBox(this);
    combo->setObjectName(name);
    FillAllKlassenCheckComboBox(combo);
    SetCheckComboDropDownRows(combo, combo->ItemCount());
    AddMarkItemsButton(combo, [this, combo](int) {
        FMenuCombo = combo;
        PopupMenuBelowEdit(combo, pmKlassen);
    });
    connect(combo, &TcxCustomEdit::EditValueChanged, this, [this, combo] { storeKlassen(combo); });
    FKlassenCombos.append(combo);
    // Gives the menu a combo to work on before any button was pressed; with several combos this is
    // the last one made.
    FMenuCombo = combo;
    return combo;
}

void TfrmStammdatenDialog::storeKlassen(TcxCheckComboBox *combo)
{
    if (combo && !IsUpdating() && EditCopy())
        EditCopy()->setProperty("Klassen", GetCheckedKlassen(combo, false));
}

void TfrmStammdatenDialog::updateKlassenMenu()
{
    const QList<QAction *> actions = pmKlassen->actions();
    const int checked = CountCheckedComboItems(FMenuCombo);
    const int count = FMenuCombo ? FMenuCombo->ItemCount() : 0;
    // The indexes follow the order in which the constructor added the actions: 0 marks, 1 clears.
    // With 0 of 5 entries ticked just the first is enabled, with 5 of 5 just the second.
    actions.at(0)->setEnabled(checked < count);
    actions.at(1)->setEnabled(checked > 0);
}

void TfrmStammdatenDialog::AddBankverbindungPage(ILayoutBuilder &b, TcxTITextEdit *edtKreditinstitut)
{
    b.BeginPageTab(u"&Zahlungsverkehr"_s);
    b.BeginBox(u" Bankverbindung "_s);
    b.AddItem(edtKreditinstitut, u"Kreditinstitut:"_s).ControlWidth(220);
    b.AddItem(Bound(NewTextEdit(u"edtZweigstelle"_s, 40), u"Zweigstelle"_s), u"Zweigstelle:"_s)
        .ControlWidth(220);
    b.AddItem(Bound(NewTextEdit(u"edtBankleitzahl"_s, 10), u"Bankleitzahl"_s), u"Bankleitzahl:"_s)
        .ControlWidth(100);
    b.AddItem(Bound(NewTextEdit(u"edtKontonummer"_s, 10), u"Kontonummer"_s), u"Kontonummer:"_s)
        .ControlWidth(100);
    // The first call closes the box, the second the page tab, so the builder is back where the
    // caller had it.
    b.EndGroup();
    b.EndGroup();
}

void TfrmStammdatenDialog::AddBemerkungBox(ILayoutBuilder &b)
{
    b.BeginBox(u" Bemerkung "_s).AlignVertClient();
    b.AddItem(Bound(NewMemo(u"memBemerkung"_s), u"Bemerkung"_s), {}).ControlHeight(50).AlignVertClient();
    b.EndGroup();
}

void TfrmStammdatenDialog::CompleteAddress(TcxCustomEdit *edtPLZ, TcxCustomEdit *edtOrt)
{
    // The half of the address that a completion filled, and with what: it follows the typed
    // half until the user changes it, so that a text typed on past a known entry ("Ulm" on
    // the way to "Ulmxyz") does not keep that entry's other half.
    struct TFilled
    {
        TcxCustomEdit *Box = nullptr;
        QString Value;
    };
    // Shared by the handlers of both boxes, as each holds its own copy of the lambda but they must
    // agree on which half was filled. It lives as long as the connections do.
    auto filled = std::make_shared<TFilled>();
    auto complete = [this, filled](TcxCustomEdit *typed, TcxCustomEdit *other, bool fromPLZ) {
        TdmDataBase *dm = TdmDataBase::Instance();
        if (IsUpdating() || !EditCopy() || !dm)
            return;
        if (filled->Box == typed)
            *filled = {}; // the user's own now
        typed->PostEditValue();
        const QString text = typed->Text().trimmed();
        const QString given = other->Text().trimmed();
        // Take an entry 89073 / Ulm: typing "Ulm" puts 89073 into the empty postcode box. Typing
        // on to "Ulmx" finds nothing, and since the box still holds the noted 89073, it is emptied
        // again. A postcode the user typed does not match the note, so it is left alone.
        const bool ours = filled->Box == other && given == filled->Value;
        if (!given.isEmpty() && !ours)
            return;
        QString found;
        auto *postleitzahlen = dm->Cached<TLkpPostleitzahlList>();
        EnsureRead(postleitzahlen);
        // The first match in list order wins, so a postcode with several places gives the first of
        // them. An empty text finds nothing, which clears a half that was filled from here.
        for (int i = 0; i < postleitzahlen->Count() && !text.isEmpty(); ++i) {
            const auto *entry = qobject_cast<const TLkpPostleitzahl *>(postleitzahlen->Items(i));
            if (entry && (fromPLZ ? entry->PLZ() : entry->Ort()).compare(text, Qt::CaseInsensitive) == 0) {
                found = fromPLZ ? entry->Ort() : entry->PLZ();
                break;
            }
        }
        if (found == given)
            return;
        EditCopy()->setProperty(fromPLZ ? "Ort" : "PLZ", found);
        // The note is written after the refresh. Should the refresh raise a change event, this
        // handler runs for the other box and clears the old note, and the new one must survive
        // that.
        TIDataBinding(other)->RefreshEditor();
        *filled = found.isEmpty() ? TFilled {} : TFilled { other, found };
    };
    connect(edtPLZ, &TcxCustomEdit::EditValueChanged, this, [=] { complete(edtPLZ, edtOrt, true); });
    connect(edtOrt, &TcxCustomEdit::EditValueChanged, this, [=] { complete(edtOrt, edtPLZ, false); });
}

namespace {

// Fetches the cached postcode list and makes sure it is read; nullptr without a data module, which
// the callers check.
TLkpPostleitzahlList *postleitzahlen()
{
    TdmDataBase *dm = TdmDataBase::Instance();
    TLkpPostleitzahlList *list = dm ? dm->Cached<TLkpPostleitzahlList>() : nullptr;
    if (list)
        EnsureRead(list);
    return list;
}

} // namespace

void TfrmStammdatenDialog::UsePostleitzahlBoxes(
    TcxTIComboBox *plz, TcxTIComboBox *ort, TcxTIComboBox *geburtsort)
{
    // The fields tell fillPostleitzahlBox which column a box shows and must be set before the
    // first fill. Each of the three may be nullptr when a dialog lacks that box.
    FPLZ = plz;
    FOrt = ort;
    FGeburtsort = geburtsort;
    for (TcxTIComboBox *box : { plz, ort, geburtsort }) {
        if (!box)
            continue;
        const bool twoColumns = box != geburtsort;
        auto *model = new QStandardItemModel(0, twoColumns ? 2 : 1, box);
        // The box's own value is in the first column, the one QComboBox shows and puts into its
        // edit line.
        model->setHorizontalHeaderLabels(box == plz ? QStringList { u"PLZ"_s, u"Ort"_s }
                : box == ort                        ? QStringList { u"Ort"_s, u"PLZ"_s }
                                                    : QStringList { u"Ort"_s });
        auto *view = new QTreeView(box);
        view->setRootIsDecorated(false);
        view->setUniformRowHeights(true);
        view->setAllColumnsShowFocus(true);
        view->setHeaderHidden(!twoColumns);
        view->header()->setStretchLastSection(true);
        box->Combo()->setModel(model);
        box->Combo()->setView(view);
        // Typing offers the entries of the whole postcode list that begin with the text, never
        // from the list narrowed to the other half of the address, in a list to pick from: what
        // is typed stays as typed ("Ulm" never grows into "Ulmxyz" by leaving the box), and a
        // place the list does not hold is offered as a new entry.
        auto *completer = new QCompleter(new QStringListModel(box), box);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setCompletionMode(QCompleter::PopupCompletion);
        box->Combo()->setCompleter(completer);
        PassClicksBesideList(completer);
        ShowWholeGlyphRows(completer->popup());
        const TNeuerOrt kind = box == plz ? NeuePLZ : box == ort ? NeuerOrt : NeuerGeburtsort;
        // Leaving a box with a text the postcode list does not hold offers a new entry,
        // once the editing has ended.
        if (QLineEdit *line = box->Combo()->lineEdit())
            connect(line, &QLineEdit::editingFinished, this, [this, box, kind] {
                // Qt can raise editingFinished more than once for the same input, on Return and
                // again on losing the focus, so an offer already waiting is not queued twice.
                const std::pair offer { kind, box->Text().trimmed() };
                if (!FWaitingOffers.contains(offer))
                    FWaitingOffers << offer;
                // The timer runs once the current event is done, so the entry dialog does not open
                // in the middle of a focus change. OkClick may have emptied the queue by then, and
                // the call finds nothing to do.
                QTimer::singleShot(0, this, [this] { RunGuarded([this] { offerWaitingEntries(); }); });
            });
    }
    // the list narrowed to the other half of the address while the box has the focus
    for (const auto &[field, other] : { std::pair { plz, "Ort" }, std::pair { ort, "PLZ" } }) {
        if (!field)
            continue;
        auto *box = field; // clang before 16 cannot capture a structured binding
        connect(box, &TcxCustomEdit::Entered, this, [this, box, property = other] {
            const QString given
                = EditCopy() ? EditCopy()->property(property).toString().trimmed() : QString();
            // With 89073 as postcode, the place box drops down just the places of 89073. An empty
            // other half leaves the whole list, and leaving the box brings it back.
            if (!given.isEmpty())
                fillPostleitzahlBox(box, given);
        });
        connect(box, &TcxCustomEdit::Exited, this, [this, box] { fillPostleitzahlBox(box); });
    }
    if (plz && ort)
        CompleteAddress(plz, ort);
}

void TfrmStammdatenDialog::FillPostleitzahlBoxes()
{
    for (TcxTIComboBox *box : { FPLZ, FOrt, FGeburtsort })
        if (box)
            fillPostleitzahlBox(box);
}

// Collects the matching entries, sorts them, removes doubles and swaps them for the rows of the
// box without disturbing its text or raising change events. An empty narrowTo takes the whole list
// and renews the completions too.
void TfrmStammdatenDialog::fillPostleitzahlBox(TcxTIComboBox *box, const QString &narrowTo)
{
    auto *model = qobject_cast<QStandardItemModel *>(box->Combo()->model());
    if (!model)
        return;
    // The birthplace box lists places as well, so just the postcode box differs.
    const bool byOrt = box != FPLZ;
    QList<std::pair<QString, QString>> rows; // shown value, other half
    if (TLkpPostleitzahlList *list = postleitzahlen())
        for (int i = 0; i < list->Count(); ++i) {
            const TLkpPostleitzahl *entry = list->GetItems(i);
            const QString value = byOrt ? entry->Ort() : entry->PLZ();
            const QString other = byOrt ? entry->PLZ() : entry->Ort();
            if (value.trimmed().isEmpty()
                || (!narrowTo.isEmpty() && other.compare(narrowTo, Qt::CaseInsensitive) != 0))
                continue;
            // The birthplace rows drop the postcode, so that the removal of doubles below merges
            // them: Ulm with 89073 and Ulm with 89075 are two rows in the place box but one here.
            rows.append({ value, box == FGeburtsort ? QString() : other });
        }
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
        const int c = a.first.compare(b.first, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.second.compare(b.second, Qt::CaseInsensitive) < 0;
    });
    // std::unique compares neighbours, so it relies on the sort above using the same two keys,
    // both without regard to case.
    rows.erase(std::unique(rows.begin(), rows.end(),
                   [](const auto &a, const auto &b) {
                       return a.first.compare(b.first, Qt::CaseInsensitive) == 0
                           && a.second.compare(b.second, Qt::CaseInsensitive) == 0;
                   }),
        rows.end());
    // the rows replace the text: what was shown is put back afterwards
    QLineEdit *line = box->Combo()->lineEdit();
    const QString text = line ? line->text() : QString();
    box->LockChangeEvents(true);
    {
        // Changing the rows makes the combo alter its current entry and text. Both the combo's
        // signals and the editor's change events are held back, or a mere refill would count as
        // user input.
        const QSignalBlocker block(box->Combo());
        model->removeRows(0, model->rowCount());
        for (const auto &[value, other] : rows) {
            QList<QStandardItem *> row { new QStandardItem(value) };
            if (model->columnCount() > 1)
                row << new QStandardItem(other);
            model->appendRow(row);
        }
        // QComboBox may select the first row when rows come into an empty model. Clearing the
        // selection also empties the edit line, so the text has to be put back after it.
        box->Combo()->setCurrentIndex(-1);
        if (line)
            line->setText(text);
    }
    box->LockChangeEvents(false);
    // A narrowed fill leaves the completions alone, so typing still searches the whole list.
    if (narrowTo.isEmpty())
        if (auto *completions = qobject_cast<QStringListModel *>(
                box->Combo()->completer() ? box->Combo()->completer()->model() : nullptr)) {
            QStringList values;
            // The rows are sorted by value, so comparing with the last one taken is enough to list
            // a place with several postcodes once.
            for (const auto &row : std::as_const(rows))
                if (values.isEmpty() || values.last().compare(row.first, Qt::CaseInsensitive) != 0)
                    values << row.first;
            completions->setStringList(values);
        }
    if (auto *view = qobject_cast<QTreeView *>(box->Combo()->view())) {
        view->header()->resizeSections(QHeaderView::ResizeToContents);
        // The popup would otherwise be as narrow as the box: the width adds the frame on both
        // sides, the scroll bar and the columns.
        int width = view->frameWidth() * 2 + view->verticalScrollBar()->sizeHint().width();
        for (int c = 0; c < model->columnCount(); ++c)
            width += view->header()->sectionSize(c);
        view->setMinimumWidth(width);
    }
}

void TfrmStammdatenDialog::offerWaitingEntries()
{
    while (!FWaitingOffers.isEmpty()) {
        // The offer leaves the queue before its dialog opens. A timer that fires while that dialog
        // is open does not find it again, and an exception leaves just the later offers waiting.
        const auto [art, text] = FWaitingOffers.takeFirst();
        NeuerPostleitzahlEintrag(art, text);
    }
}

void TfrmStammdatenDialog::OkClick()
{
    // Offers must be dealt with while the dialog is still visible, as NeuerPostleitzahlEintrag
    // ignores them afterwards, and before the base class takes the input, as an accepted entry can
    // still change the address.
    if (!RunGuarded([this] { offerWaitingEntries(); }))
        return; // a failed save of the entry is shown; the input stays
    TfrmCustomSimpleDialog::OkClick();
}

// Offers to add an unknown postcode or place to the list and, once it is saved, completes the
// address from it. Returns silently when there is nothing to ask; a failed save is raised to the
// caller, and both ways here run under RunGuarded.
void TfrmStammdatenDialog::NeuerPostleitzahlEintrag(TNeuerOrt art, const QString &text)
{
    TPerObjAbs *person = EditCopy();
    TLkpPostleitzahlList *list = postleitzahlen();
    if (ReadOnly() || IsUpdating() || !person || !list || text.isEmpty() || !isVisible())
        return;
    // a place has no digits: a postcode or a date typed on into the box is no place to list
    if (art != NeuePLZ && std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); }))
        return;
    for (int i = 0; i < list->Count(); ++i) {
        const TLkpPostleitzahl *entry = list->GetItems(i);
        if ((art == NeuePLZ ? entry->PLZ() : entry->Ort()).compare(text, Qt::CaseInsensitive) == 0)
            return;
    }
    // a box left again with a text the user did not take asks no more
    const QString offer = QString::number(art) + u'|' + text.toLower();
    if (FOffered.contains(offer))
        return;
    // Noted before the dialog opens, so that declining counts as an answer. The key holds the kind
    // of box too, so a text declined as a place can still be offered as a birthplace, and upper or
    // lower case makes no difference.
    FOffered.insert(offer);
    const QString plz = person->property("PLZ").toString();
    const QString ort = person->property("Ort").toString();
    auto entry = std::make_unique<TLkpPostleitzahl>();
    // The entry starts with the typed text and the other half from the copy. A birthplace gets no
    // postcode, because the one in the copy belongs to the address.
    entry->SetPLZ(art == NeuePLZ ? text : art == NeuerOrt ? plz : QString());
    entry->SetOrt(art == NeuePLZ ? ort : text);
    if (!TfrmCustomDialog::Execute<TfrmLkpPostleitzahl>(entry.get(), false))
        return; // the typed text stays, the list gets nothing
    // The list takes the entry over from the unique_ptr, so a plain pointer is kept for the save
    // and for removing it again.
    TLkpPostleitzahl *added = entry.get();
    list->Add(entry.release());
    try {
        added->Save();
    } catch (const Exception &) {
        // Without this, the list would go on holding an entry the database lacks, and the text
        // would count as known from then on.
        list->Remove(added);
        throw;
    }
    RefreshLookup(lkpPostleitzahl);
    // The user may have filled in or changed the other half in the entry dialog, so it goes into
    // the copy. A birthplace leaves the address as it is.
    if (art == NeuePLZ)
        person->setProperty("Ort", added->Ort());
    else if (art == NeuerOrt)
        person->setProperty("PLZ", added->PLZ());
    // The new entry has to reach the drop-down lists, and the editors must be refreshed because
    // the property was set on the copy behind their back.
    FillPostleitzahlBoxes();
    for (TcxTIComboBox *box : { FPLZ, FOrt })
        if (box)
            TIDataBinding(box)->RefreshEditor();
}

void TfrmStammdatenDialog::AddPreviewButton(int rid)
{
    AddStripButton(u"btnPreview"_s, u"&Vorschau..."_s, [this, rid] {
        TdmReport *report = TdmReport::Instance();
        // The editors are posted last, just before the report, which prints the edit copy and so
        // shows input that is not saved yet. If posting fails, no report opens.
        if (report && EditCopy() && PostEditorValues())
            report->ShowReportByRID(rid, EditCopy());
    });
}

void TfrmStammdatenDialog::FinishLayout(ILayoutBuilder &b)
{
    // Closes the frame that the dialog opened with BeginFrame, so a caller must have closed its
    // own boxes and pages before this call.
    b.EndGroup();
    b.FinishLayout();
    b.FormSizeable();
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(b.LayoutControl());
}

// The caller gathers the names of its empty fields first, so the user gets them in one message.
// True means nothing was missing; false means the message has been shown and the dialog should
// stay open.
bool TfrmStammdatenDialog::CheckMandatory(const QStringList &emptyFields)
{
    if (emptyFields.isEmpty())
        return true;
    TMessageWindow msg;
    msg.AddLine(QString::fromUtf16(InputErrorHeader));
    for (const QString &field : emptyFields)
        msg.AddBulletFmt(QString::fromUtf16(MsgFieldEmpty), { field });
    msg.ShowError();
    return false;
}
