/*
 * Lists the trainings that can take one exam, given by date, class and kind, and saves new
 * registrations and changed results in one go. The editors drive everything: a change of date,
 * class or kind first offers to save pending rows, then rebuilds FNodes, from which the tree is
 * drawn row by row. FDatum, FKlasse and FPruefart keep the entry those rows belong to, so they can
 * differ from the editors while the question is open. Tree rows and FNodes share their index, and
 * the code fills widgets between BeginUpdate and EndUpdate so that its own changes are not taken
 * for user input.
 */
#include "Gui/Verwaltung/Pruefungstermin/frm_PruefungsterminSE.h"

#include "Core/u_ObserverManager.h"
#include "Core/u_StaticLookups.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_FahrprueferBOM.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_MainBOM.h"
#include "Models/u_PruefungsEintraege.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/ItemRows.h"

#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The order matters: a combo box index in the tree is an index into this list, and SetNodeChecked
// selects index 0 expecting "O" there.
const QStringList ErgebnisKeys { u"O"_s, u"B"_s, u"D"_s, u"N"_s };

// Without a data module the name stays empty, so the combo entry has no text but still carries its
// key.
QString ergebnisName(const QString &key)
{
    QString name;
    if (TdmDataBase *dm = TdmDataBase::Instance())
        dm->LkpPruefergebnis().GetNameByKey(key, name);
    return name;
}

} // namespace

// Builds the editors and the layout, then connects the handlers; the list itself stays empty until
// SetDataObject calls buildList.
TfrmPruefungsterminSE::TfrmPruefungsterminSE(QWidget *owner)
    : TfrmCustomDialog(owner)
    , dedDatum(new TcxDateEdit(this))
    , cbKlasse(new TcxComboBox(this))
    , lcbPruefart(new TcxLookupComboBox(this))
    , lcbFahrpruefer(new TcxLookupComboBox(this))
    , chkAlleTermine(new TcxCheckBox(u"Alle möglichen Einträge anzeigen"_s, this))
    , tvEintraege(new QTreeWidget(this))
    , lblAusgewaehlt(new QLabel(this))
    , btnOk(AddStripButton(
          u"btnOk"_s, u"&Ok"_s,
          [this] {
              // The dialog closes only after a successful save; after a failed one it stays open
              // with the ticks still in place.
              if (SaveEntries())
                  SetModalResult(mrOk);
          },
          true))
{
    ShowWholeGlyphRows(tvEintraege);
    setWindowTitle(u"Prüfungstermin Mehrfacheintrag"_s);
    btnCancel->setText(u"&Abbruch"_s);
    dedDatum->setObjectName(u"dedDatum"_s);
    dedDatum->DateOnError = deToday;
    dedDatum->MinDate = EncodeDate(1899, 12, 31);
    dedDatum->MaxDate = EncodeDate(2099, 12, 31);
    cbKlasse->setObjectName(u"cbKlasse"_s);
    cbKlasse->SetDropDownListStyle(lsFixedList);
    lcbPruefart->setObjectName(u"lcbPruefart"_s);
    lcbFahrpruefer->setObjectName(u"lcbFahrpruefer"_s);
    lcbFahrpruefer->Properties().Sorted = true;
    chkAlleTermine->setObjectName(u"chkAlleTermine"_s);
    FitCheckBoxWidth(chkAlleTermine);
    tvEintraege->setObjectName(u"tvEintraege"_s);
    tvEintraege->setHeaderLabels({ QString(), u"Name"_s, u"Ergebnis"_s });
    tvEintraege->setRootIsDecorated(false);
    tvEintraege->header()->resizeSection(0, 24);
    tvEintraege->header()->resizeSection(1, 240);
    lblAusgewaehlt->setObjectName(u"lblAusgewaehlt"_s);

    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(dedDatum, u"Datum:"_s).ControlWidth(110);
    b->AddItem(cbKlasse, u"Klasse:"_s).ControlWidth(110);
    b->AddItem(lcbPruefart, u"Prüfungsart:"_s).ControlWidth(180);
    b->AddItem(lcbFahrpruefer, u"Fahrprüfer"_s).ControlWidth(240);
    b->AddItem(chkAlleTermine, {});
    b->AddItem(tvEintraege, {}).ControlWidth(420).ControlHeight(240).AlignVertClient();
    b->AddItem(lblAusgewaehlt, {});
    b->EndGroup();
    b->FormSizeable();
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(b->LayoutControl());

    for (TcxCustomEdit *edit : { static_cast<TcxCustomEdit *>(dedDatum),
             static_cast<TcxCustomEdit *>(cbKlasse), static_cast<TcxCustomEdit *>(lcbPruefart) })
        connect(edit, &TcxCustomEdit::EditValueChanged, this, [this] {
            // keys typed into the date change nothing until the date is taken
            if (IsUpdating()
                || (dedDatum->Date() == FDatum && klasse() == FKlasse && pruefart() == FPruefart))
                return;
            // The editors already hold the new values here while FDatum, FKlasse and FPruefart
            // hold the old ones. Both the save in entryChanging and the way back in showEntry
            // depend on that.
            if (!entryChanging()) {
                showEntry(); // the ticked candidates stay with the entry they were ticked for
                return;
            }
            // Called without keepInput: pending rows were saved or given up by now, and they
            // belonged to the previous entry.
            buildList();
        });
    // the same entry shown wider or narrower: ticks and results stay
    connect(chkAlleTermine, &TcxCustomEdit::EditValueChanged, this, [this] {
        if (!IsUpdating())
            buildList(true);
    });
    // The examiner is not part of what selects the candidates, so a change is only remembered for
    // SaveEntries and the list is not rebuilt.
    connect(lcbFahrpruefer, &TcxCustomEdit::EditValueChanged, this,
        [this] { FFahrprueferOID = lcbFahrpruefer->EditValue().toString(); });
    connect(tvEintraege, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        // Column 0 holds the tick. The IsUpdating check stops SetNodeChecked from being entered
        // again through the check state it sets itself.
        if (IsUpdating() || column != 0)
            return;
        SetNodeChecked(tvEintraege->indexOfTopLevelItem(item), item->checkState(0) == Qt::Checked);
    });
}

TfrmPruefungsterminSE::~TfrmPruefungsterminSE() = default;

void TfrmPruefungsterminSE::FormCreate()
{
    StorePlacementIn(u"PruefterminSE"_s);
}

// Fills the editors from the cached lists and shows the candidates for today. Does nothing beyond
// the inherited part when there is no data module.
void TfrmPruefungsterminSE::SetDataObject(QObject *value)
{
    TfrmCustomDialog::SetDataObject(value);
    TdmDataBase *dm = TdmDataBase::Instance();
    if (!dm)
        return;
    // The caches are read first, since the lookups below and buildList work on their contents.
    EnsureRead(dm->Cached<TFahrschuelerList>());
    EnsureRead(dm->Cached<TFahrprueferList>());
    EnsureRead(dm->Cached<TAusbildungList>());
    // Keeps the change handlers quiet while the editors are filled; the list is built once at the
    // end instead of after each assignment.
    BeginUpdate();
    SetupLookupComboBox(lcbFahrpruefer, dm->Cached<TFahrprueferList>());
    SetupStaticLookupComboBox(lcbPruefart, &dm->LkpPruefart());
    FKlassen.clear();
    QStringList names;
    for (int i = 0; i < KlassenManager().Klassen()->Count(); ++i) {
        const TKlasse *k = KlassenManager().Klassen()->GetKlasse(i);
        // Skipped in both FKlassen and names, so that position i in the combo box and FKlassen[i]
        // still mean the same class.
        if (k->KlasseTyp() == fskNone)
            continue;
        FKlassen << int(k->KlasseTyp());
        names << k->Name();
    }
    cbKlasse->SetItems(names);
    cbKlasse->SetDropDownRows(static_cast<int>(names.size()));
    dedDatum->SetDate(Today());
    lcbPruefart->SetEditValue(QString());
    EndUpdate();
    FDatum = Today();
    FKlasse = 0;
    FPruefart.clear();
    buildList();
}

void TfrmPruefungsterminSE::SetReadOnly(bool value)
{
    TfrmCustomDialog::SetReadOnly(value);
    tvEintraege->setEnabled(!value);
    btnOk->setVisible(!value);
}

// With nothing selected the index is outside FKlassen and value() returns 0, which buildList
// treats as no class chosen.
int TfrmPruefungsterminSE::klasse() const
{
    return FKlassen.value(cbKlasse->ItemIndex());
}

QString TfrmPruefungsterminSE::pruefart() const
{
    return lcbPruefart->EditValue().toString();
}

// True means the caller may rebuild the list: nothing was pending, the user declined to save, or
// the save succeeded.
bool TfrmPruefungsterminSE::entryChanging()
{
    // A ticked candidate counts as pending even with its result untouched, because it is a
    // registration not yet stored.
    bool pending = false;
    for (const TNodeObject &n : FNodes)
        pending |= n.Checked || n.Modified;
    if (!pending
        || ShowMessageDlg(u"Es wurden Termineinträge geändert.\r\nWollen Sie die Änderungen speichern?"_s,
               mtWarning, mbYes | mbNo, mrYes)
            == mrNo)
        return true;
    return SaveEntries();
}

// The update bracket keeps these assignments from raising the question about unsaved entries a
// second time.
void TfrmPruefungsterminSE::showEntry()
{
    BeginUpdate();
    dedDatum->SetDate(FDatum);
    cbKlasse->SetItemIndex(static_cast<int>(FKlassen.indexOf(FKlasse)));
    lcbPruefart->SetEditValue(FPruefart);
    EndUpdate();
}

// Takes the editors' values as the current entry and collects its rows: trainings that applied for
// the class, may take this exam and have not passed it. An incomplete entry, or one the class does
// not provide for, gives an empty list.
void TfrmPruefungsterminSE::buildList(bool keepInput)
{
    // what was entered for the listed entry, by training
    QHash<const TAusbildung *, TNodeObject> eingegeben;
    // Must be copied before FNodes is cleared. Only rows with input are kept; the others are made
    // anew from the stored exams.
    if (keepInput)
        for (const TNodeObject &n : std::as_const(FNodes))
            if (n.BaseItem && (n.Checked || n.Modified))
                eingegeben.insert(n.BaseItem, n);
    FDatum = dedDatum->Date();
    FKlasse = klasse();
    FPruefart = pruefart();
    FNodes.clear();
    // The class decides which kinds exist: without a practical exam "P" gives no candidates,
    // without a theory exam "T" gives none. When no class is found, neither limit applies.
    const TKlasse *regel
        = FKlasse > 0 ? KlassenManager().Klassen()->FindKlasse(static_cast<TFSKlasse>(FKlasse)) : nullptr;
    const bool moeglich = FDatum > 0 && FDatum != NoDate && FKlasse > 0 && !FPruefart.isEmpty()
        && !(regel && FPruefart == u"P"_s && !regel->Praxispruefung())
        && !(regel && FPruefart == u"T"_s && !regel->Theoriepruefung());
    TdmDataBase *dm = TdmDataBase::Instance();
    TAusbildungList *ausbildungen = dm ? dm->Cached<TAusbildungList>() : nullptr;
    if (moeglich && ausbildungen) {
        // KlassenBeantragt is a bit mask of the classes applied for, so one AND tells whether the
        // chosen class is among them.
        const int bit = KlasseBit(static_cast<TFSKlasse>(FKlasse));
        // A temporary exam that only carries the entry's values to IsPruefungErlaubt; it is never
        // added to a training.
        TPruefungstermin probe;
        probe.SetDatum(FDatum);
        probe.SetKlasse(FKlasse);
        probe.SetPruefart(FPruefart);
        // who is registered already, with the exams other workstations stored
        const TAusbildung::TDetailVersions versions = TAusbildung::ReadDetailVersions();
        for (int i = 0; i < ausbildungen->Count(); ++i) {
            auto *a = qobject_cast<TAusbildung *>(ausbildungen->Items(i));
            if (!a || (a->KlassenBeantragt() & bit) == 0 || !a->IsPruefungErlaubt(probe))
                continue;
            // Has to come before the search below, which would otherwise miss exams stored
            // elsewhere. The versions were read once before the loop and serve every training.
            a->RefreshPruefungstermine(versions);
            // Finds the first exam of this class and kind that is open ("O") or passed ("B").
            // Exams with "D" or "N" are passed over, so such a training can be listed as a new
            // candidate again.
            const TPruefungstermin *gefunden = nullptr;
            for (int j = 0; j < a->Pruefungstermine().Count(); ++j) {
                const TPruefungstermin *p = a->Pruefungstermine().Items(j);
                if (p->Klasse() == FKlasse && p->Pruefart() == FPruefart
                    && (p->Ergebnis() == u"B"_s || p->Ergebnis() == u"O"_s)) {
                    gefunden = p;
                    break;
                }
            }
            TNodeObject node;
            node.BaseItem = a;
            // Already passed: the training is no candidate, whatever the date or the check box
            // says.
            if (gefunden && gefunden->Ergebnis() == u"B"_s)
                continue;
            // Looked up before the date filter, because input for this training overrides that
            // filter.
            const auto vorher = eingegeben.constFind(a);
            // An open exam on another day is hidden unless all entries are wanted. Only the whole
            // days are compared: 45000.375 and 45000.0 both truncate to 45000 and count as the
            // same date.
            if (gefunden) {
                // a changed result stays listed until it is saved or dropped
                if (std::trunc(gefunden->Datum()) != std::trunc(FDatum) && !chkAlleTermine->Checked()
                    && vorher == eingegeben.cend())
                    continue;
                node.Bestand = true;
                // The exam is remembered by its identifier, not by pointer; SaveEntries looks it
                // up again in the training.
                node.ExamOID = gefunden->OIDAsString();
                node.Ergebnis = u"O"_s;
            }
            // Input carried over replaces the stored result, so a row changed from "O" to "B"
            // still shows "B" after the check box is switched.
            if (vorher != eingegeben.cend()) {
                node.Checked = vorher->Checked;
                node.Modified = vorher->Modified;
                node.Ergebnis = vorher->Ergebnis;
            }
            FNodes << node;
        }
    }
    showNodes();
}

// Draws the tree anew from FNodes in the same order; the row number alone links an item to its
// node.
void TfrmPruefungsterminSE::showNodes()
{
    BeginUpdate();
    tvEintraege->clear();
    for (int row = 0; row < FNodes.size(); ++row) {
        const TNodeObject &n = FNodes.at(row);
        auto *item = new QTreeWidgetItem(tvEintraege);
        item->setText(1, n.BaseItem ? n.BaseItem->Caption() : QString());
        if (n.Bestand) {
            // Partially checked marks a training that is registered already; without the checkable
            // flag the user cannot tick or untick it.
            item->setCheckState(0, Qt::PartiallyChecked);
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        } else {
            item->setCheckState(0, n.Checked ? Qt::Checked : Qt::Unchecked);
        }
        auto *ergebnis = new QComboBox(tvEintraege);
        ergebnis->setObjectName(u"cbErgebnis"_s);
        for (const QString &key : ErgebnisKeys)
            ergebnis->addItem(ergebnisName(key), key);
        // No result means no selection (-1); "D", for example, is third in ErgebnisKeys and gives
        // index 2.
        ergebnis->setCurrentIndex(
            n.Ergebnis.isEmpty() ? -1 : static_cast<int>(ErgebnisKeys.indexOf(n.Ergebnis)));
        ergebnis->setEnabled(n.Bestand || n.Checked);
        // activated is sent only for a choice by the user, so setCurrentIndex in the code does not
        // come back here. The row stays valid because a rebuild clears the tree with its combo
        // boxes.
        connect(ergebnis, &QComboBox::activated, this,
            [this, row](int index) { SetNodeErgebnis(row, ErgebnisKeys.value(index)); });
        tvEintraege->setItemWidget(item, 2, ergebnis);
    }
    EndUpdate();
    updateCount();
}

// Changes the node first, then brings tick, combo box and counter into line with it.
void TfrmPruefungsterminSE::SetNodeChecked(int row, bool checked)
{
    if (row < 0 || row >= FNodes.size() || FNodes.at(row).Bestand)
        return;
    TNodeObject &n = FNodes[row];
    n.Checked = checked;
    // A new registration starts as open; unticking drops the result, including one the user had
    // chosen.
    n.Ergebnis = checked ? u"O"_s : QString();
    QTreeWidgetItem *item = tvEintraege->topLevelItem(row);
    BeginUpdate();
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    EndUpdate();
    if (auto *combo = qobject_cast<QComboBox *>(tvEintraege->itemWidget(item, 2))) {
        combo->setCurrentIndex(checked ? 0 : -1);
        combo->setEnabled(checked);
    }
    updateCount();
}

// Ignores unknown keys, rows that are neither ticked nor existing, and a result that is already
// set; the last keeps Modified from being raised without a change.
void TfrmPruefungsterminSE::SetNodeErgebnis(int row, const QString &ergebnis)
{
    if (row < 0 || row >= FNodes.size() || !ErgebnisKeys.contains(ergebnis))
        return;
    TNodeObject &n = FNodes[row];
    if ((!n.Bestand && !n.Checked) || n.Ergebnis == ergebnis)
        return;
    n.Ergebnis = ergebnis;
    n.Modified = true;
    if (auto *combo = qobject_cast<QComboBox *>(tvEintraege->itemWidget(tvEintraege->topLevelItem(row), 2)))
        combo->setCurrentIndex(static_cast<int>(ErgebnisKeys.indexOf(ergebnis)));
}

// Counts new registrations only; existing exams with a changed result are not included.
void TfrmPruefungsterminSE::updateCount()
{
    int checked = 0;
    for (const TNodeObject &n : FNodes)
        checked += n.Checked ? 1 : 0;
    lblAusgewaehlt->setText(u"Ausgewählt: %1"_s.arg(checked));
}

// Turns the pending rows into entries and hands them over in a single call. With nothing pending
// it succeeds without writing or notifying.
bool TfrmPruefungsterminSE::SaveEntries()
{
    // Filled from the listed entry, not from the editors: when entryChanging saves, the editors
    // already show the next date, class or kind.
    TPruefungstermin vorlage;
    vorlage.SetDatum(FDatum);
    vorlage.SetKlasse(FKlasse);
    vorlage.SetPruefart(FPruefart);
    vorlage.SetFahrprueferOID(FFahrprueferOID);
    QList<TPruefungsEintrag> eintraege;
    for (const TNodeObject &n : FNodes) {
        if (!n.BaseItem)
            continue;
        // An existing row is written only with a changed result and passes its exam along; a
        // ticked candidate passes nullptr in that place.
        if (n.Bestand && n.Modified) {
            if (auto *exam = qobject_cast<TPruefungstermin *>(n.BaseItem->Pruefungstermine().Find(n.ExamOID)))
                eintraege.append({ n.BaseItem, exam, n.Ergebnis });
        } else if (!n.Bestand && n.Checked) {
            eintraege.append({ n.BaseItem, nullptr, n.Ergebnis });
        }
    }
    if (eintraege.isEmpty())
        return true;
    int neu = 0;
    // On failure the flags below are left alone, so the same rows are still pending and can be
    // saved again.
    try {
        neu = SavePruefungsEintraege(vorlage, eintraege);
    } catch (const Exception &e) {
        ShowMessageDlg(e.Message(), mtError, mbOK);
        return false;
    }
    // Cleared only after the save, so that the next change of the entry does not ask about rows
    // already written.
    for (TNodeObject &n : FNodes)
        n.Checked = n.Modified = false;
    ObserverManager().SubjectPruefungstermin()->Notify();
    // Views of the fees are told only when the save reports new registrations; changed results
    // alone notify the exam views.
    if (neu > 0)
        ObserverManager().SubjectKostenposten()->NotifyChange(ChangeKind::Added);
    return true;
}
