/*
 * Shows the exams with result "O" of all cached trainings within a period and lets the user add,
 * edit, delete and print them. ReadList gathers pointers to exams that stay in their trainings'
 * own lists, so FList and the view only borrow them. Changes are saved through the training
 * together with the fee item, after which the observers are notified and the list is rebuilt or
 * the row removed. An exam's invoice decides what is allowed: booked means view only, printed
 * means the user may be asked first.
 */
#include "Gui/Verwaltung/Pruefungstermin/frm_PruefungsterminList.h"

#include "Core/u_ObserverManager.h"
#include "Core/u_Options.h"
#include "Core/u_StaticLookups.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "Gui/Customs/frm_CustomDialog.h"
#include "Gui/Customs/u_ZeitraumBar.h"
#include "Gui/Uebersicht/frm_UebersichtPruefungstermin.h"
#include "Gui/Verwaltung/Pruefungstermin/frm_CustomPruefungsPrintSelect.h"
#include "Gui/Verwaltung/Pruefungstermin/frm_PruefungsterminSE.h"
#include "Models/u_FahrprueferBOM.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_MainBOM.h"
#include "Models/u_RDOPruefungstermin.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/Glyphs.h"

#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int PruefungsterminListRID = 14100;

const TPruefungstermin *examOf(const TPerObjAbs *obj)
{
    return qobject_cast<const TPruefungstermin *>(obj);
}

QString geburtsdatum(const TPruefungstermin &p)
{
    const TAusbildung *a = p.GetAusbildung();
    return a ? DateToDisplayStr(a->FahrschuelerGeburtsdatum()) : QString();
}

QString telefon(const TPruefungstermin &p)
{
    const TAusbildung *a = p.GetAusbildung();
    const TFahrschueler *s = a ? a->GetFahrschueler() : nullptr;
    return s ? s->Telefon1() : QString();
}

QString klasse(const TPruefungstermin &p)
{
    // A class number of 0 or less means no class and gives an empty text instead of a lookup.
    return p.Klasse() > 0 ? KlassenManager().GetKlasseName(static_cast<TFSKlasse>(p.Klasse())) : QString();
}

QString pruefart(const TPruefungstermin &p)
{
    QString name;
    // The name stays empty when there is no data module, so the column still works without one.
    if (TdmDataBase *dm = TdmDataBase::Instance())
        dm->LkpPruefart().GetNameByKey(p.Pruefart(), name);
    return name;
}

QString pruefer(const TPruefungstermin &p)
{
    const TPerObjAbs *f = p.GetFahrpruefer();
    return f ? f->Caption() : QString();
}

using TExamText = QString (*)(const TPruefungstermin &);

TListColumn examColumn(const QString &caption, int width, TExamText text)
{
    TListColumn c;
    c.Caption = caption;
    c.Width = width;
    // The plain function pointer is captured by value, so the column can outlive this call.
    // Lambdas without captures fit the same type, which is why the constructor can pass both
    // kinds.
    c.Derive = [text](const TPerObjAbs *obj) {
        const TPruefungstermin *p = examOf(obj);
        return p ? text(*p) : QString();
    };
    return c;
}

// By the column (the date by its value), then by the training ascending.
int compareExams(const TPerObjAbs *a, const TPerObjAbs *b, int column, Qt::SortOrder order)
{
    const TPruefungstermin *x = examOf(a);
    const TPruefungstermin *y = examOf(b);
    if (!x || !y)
        return 0;
    // The index is the column number, so the order has to match the AddColumn calls in the
    // constructor. Entry 0 may be null because column 0 is compared by date and never reaches the
    // table.
    static const TExamText texts[]
        = { nullptr, [](const TPruefungstermin &p) { return p.AusbildungCaption(); }, geburtsdatum, telefon,
              klasse, pruefart, pruefer };
    const auto byValue = [](double u, double v) { return u < v ? -1 : u > v ? 1 : 0; };
    // An exam without a training sorts by NoDate, so the comparison still has a value to work
    // with.
    const auto geburt = [](const TPruefungstermin &p) {
        const TAusbildung *a = p.GetAusbildung();
        return a ? a->FahrschuelerGeburtsdatum() : NoDate;
    };
    int r = 0;
    if (column == 0)
        r = byValue(x->Datum(), y->Datum());
    else if (column == 2)
        r = byValue(geburt(*x), geburt(*y)); // by the date, not by its text
    else if (column > 0 && column < 7)
        r = QString::compare(texts[column](*x), texts[column](*y), Qt::CaseInsensitive);
    // The sign is turned before the tie-break below, so exams with equal values stay in ascending
    // order of their trainings even when the column is descending: two exams on one day keep A
    // before B.
    if (order == Qt::DescendingOrder && column != 1) // by the learner: ascending only
        r = -r;
    if (r == 0 && column != 1)
        r = QString::compare(x->AusbildungCaption(), y->AusbildungCaption(), Qt::CaseInsensitive);
    return r;
}

// Editing or deleting an entry of a printed invoice changes that invoice: No is the default.
bool askPrinted(const QString &text)
{
    return ShowMessageDlg(text, mtWarning, mbYes | mbNo, mrNo) == mrYes;
}

// The invoice the exam's fee is billed on; nil when none.
const TRechnung *rechnungOf(TAusbildung &ausbildung, const TPruefungstermin &exam)
{
    // Both detail lists have to be loaded before the searches below, or a billed exam would look
    // like one without an invoice.
    EnsureRead(&ausbildung.Kostenposten());
    EnsureRead(&ausbildung.Rechnungen());
    // The fee item is found by the exam's OID, which it carries as its source link. An item
    // without an invoice OID is not billed yet.
    const TKostenposten *posten = ausbildung.FindKostenpostenByQuellLink(exam.OIDAsString());
    if (!posten || IsNullOID(posten->RechnungOID()))
        return nullptr;
    return ausbildung.FindRechnung(posten->RechnungOID());
}

} // namespace

TfrmPruefungsterminList::TfrmPruefungsterminList(QWidget *owner)
    : TfrmCustomListDialog(owner)
    , pnlZeitraum(new TZeitraumBar(this,
          { u"nächste Woche"_s, u"nächsten 2 Wochen"_s, u"nächsten 4 Wochen"_s, u"nächsten 8 Wochen"_s,
              u"-- Alle ab Startdatum --"_s }))
    , actSammeleintrag(ActionList->AddNamed(u"actSammeleintrag"_s, u"&Mehrfacheintrag..."_s,
          u"Mehrere Fahrschüler für eine Prüfung eintragen"_s, -1))
    , actTUEVListe(ActionList->AddNamed(
          u"actTUEVListe"_s, u"TÜV-&Vorschlagsliste..."_s, u"Vorschlagsliste für einen Prüfungstag"_s, -1))
    , actPMAusbildungsabschlussliste(
          new QAction(u"Nachweisliste der abgeschlossenen Ausbildungen..."_s, this))
    , FList(std::make_unique<TPruefungsterminList>())
{
    setWindowTitle(u"Übersicht Prüfungstermine"_s);
    resize(820, 460);
    SetHeaderText(u"Prüfungstermin hinzufügen, bearbeiten oder löschen..."_s);
    // The exams belong to their trainings. With ownership on, clearing this list at each read
    // would destroy objects the trainings still use.
    FList->SetOwnsObjects(false);
    vlvList->AddColumn(
        examColumn(u"Datum"_s, 80, [](const TPruefungstermin &p) { return DateToDisplayStr(p.Datum()); }));
    TListColumn fahrschueler
        = examColumn(u"Fahrschüler"_s, 200, [](const TPruefungstermin &p) { return p.AusbildungCaption(); });
    fahrschueler.AscendingOnly = true;
    vlvList->AddColumn(fahrschueler);
    vlvList->AddColumn(examColumn(u"Geb.datum"_s, 80, geburtsdatum));
    vlvList->AddColumn(examColumn(u"Telefon"_s, 110, telefon));
    vlvList->AddColumn(examColumn(u"Klasse"_s, 60, klasse));
    vlvList->AddColumn(examColumn(u"Prüfart"_s, 100, pruefart));
    vlvList->AddColumn(examColumn(u"Prüfer"_s, 150, pruefer));
    // Replaces the comparison by displayed text, which would order dates by their day first:
    // 02.05. before 10.04.
    vlvList->Model()->CompareRows = compareExams;
    vlvList->Model()->SetSort(0, Qt::AscendingOrder);
    vlvList->OnItemInsert = [this](TtiVTListView *) { insertItem(); };
    vlvList->OnItemEdit = [this](TtiVTListView *, TPerObjAbs *obj) { editItem(obj); };
    actPrintPreview->OnExecute = [this] { printList(); };
    actSammeleintrag->setIcon(ThemeIcon(u"edit-select-all"_s, QStyle::SP_FileDialogListView, this));
    actTUEVListe->setIcon(ThemeIcon(u"document-print-preview"_s, ListWorkingImages().at(5)));
    tbToolbar->addSeparator();
    tbToolbar->addAction(actSammeleintrag);
    tbToolbar->widgetForAction(actSammeleintrag)->setObjectName(u"btnSammeleintrag"_s);
    // The list is read again however the dialog ends, as its result is not looked at here.
    actSammeleintrag->OnExecute = [this] {
        TfrmCustomDialog::ExecuteModal<TfrmPruefungsterminSE>(nullptr, false);
        ReadList();
    };
    tbToolbar->addAction(actTUEVListe);
    auto *tuev = qobject_cast<QToolButton *>(tbToolbar->widgetForAction(actTUEVListe));
    tuev->setObjectName(u"btnTUEVListe"_s);
    actPMAusbildungsabschlussliste->setObjectName(u"actPMAusbildungsabschlussliste"_s);
    auto *menu = new QMenu(this);
    menu->addAction(actPMAusbildungsabschlussliste);
    tuev->setMenu(menu);
    tuev->setPopupMode(QToolButton::MenuButtonPopup);
    actTUEVListe->OnUpdate = [this] { actTUEVListe->setEnabled(vlvList->RowCount() > 0); };
    actTUEVListe->OnExecute
        = [this] { TfrmCustomPruefungsPrintSelect::Execute<TfrmPruefungsvorschlagList>(this, Startdatum()); };
    connect(actPMAusbildungsabschlussliste, &QAction::triggered, this, [this] {
        // A start date still being typed has to be completed first, since Startdatum is passed on
        // to the dialog; if that fails, nothing opens.
        if (!EndFocusedEntry(this)) // the menu arrow takes no focus from the start date
            return;
        RunGuarded([this] {
            TfrmCustomPruefungsPrintSelect::Execute<TfrmAusbildungsabschlussList>(this, Startdatum());
        });
    });
    connect(pnlZeitraum, &TZeitraumBar::Changed, this, [this] {
        if (!IsUpdating())
            ReadList();
    });
}

TfrmPruefungsterminList::~TfrmPruefungsterminList()
{
    // The view must drop FList before the member is destroyed, because the view itself lives until
    // the base classes are torn down.
    vlvList->SetData(nullptr);
}

void TfrmPruefungsterminList::SetReadOnly(bool value)
{
    TfrmCustomListDialog::SetReadOnly(value);
    actSammeleintrag->setVisible(!value);
}

void TfrmPruefungsterminList::FormCreate()
{
    StorePlacementIn(u"PruefterminList"_s);
}

void TfrmPruefungsterminList::showEvent(QShowEvent *event)
{
    // Taken at show time, when the toolbar has its buttons and the menu arrow, so the window
    // cannot be made too narrow for them.
    tbToolbar->setMinimumWidth(tbToolbar->sizeHint().width());
    TfrmCustomListDialog::showEvent(event);
}

void TfrmPruefungsterminList::SetDataObject(QObject *)
{
    TfrmCustomListDialog::SetDataObject(nullptr);
    // Trainings supply the exams, while learners and examiners supply names and phone numbers for
    // the columns, so these caches are filled before the first read.
    if (TdmDataBase *dm = TdmDataBase::Instance()) {
        EnsureRead(dm->Cached<TFahrschuelerList>());
        EnsureRead(dm->Cached<TAusbildungList>());
        EnsureRead(dm->Cached<TFahrprueferList>());
    }
    // Setting the period would otherwise trigger Changed and read the list twice.
    BeginUpdate();
    pnlZeitraum->Set(Today(), 2);
    EndUpdate();
    ReadList();
}

TDateTime TfrmPruefungsterminList::Startdatum() const
{
    return pnlZeitraum->Startdatum();
}

TDateTime TfrmPruefungsterminList::Enddatum() const
{
    return PruefungsterminZeitraumEnde(Startdatum(), pnlZeitraum->Zeitraum());
}

bool TfrmPruefungsterminList::ReadList()
{
    bool read = true;
    // Kept only to find the row again after the reload; it is looked up in the new list and not
    // dereferenced, because the refresh may have replaced the exam.
    const TPerObjAbs *focused = vlvList->FocusedObject();
    vlvList->BeginUpdate();
    // The view is detached first: the refresh below can change the trainings' exam lists while the
    // old rows are still pointers into them.
    vlvList->SetData(nullptr);
    FList->Clear();
    const TDateTime start = Startdatum();
    const TDateTime ende = Enddatum();
    TdmDataBase *dm = TdmDataBase::Instance();
    TAusbildungList *ausbildungen = dm ? dm->Cached<TAusbildungList>() : nullptr;
    // A missing data module or an invalid or reversed period leaves the list empty, yet still
    // counts as a successful read.
    if (ausbildungen && start > 0 && ende > 0 && start <= ende) {
        try {
            // with the exams other workstations stored since the trainings' exams were read
            const TAusbildung::TDetailVersions versions = TAusbildung::ReadDetailVersions();
            for (int i = 0; i < ausbildungen->Count(); ++i) {
                auto *a = qobject_cast<TAusbildung *>(ausbildungen->Items(i));
                if (!a)
                    continue;
                // The versions are fetched once before the loop and handed to each training. The
                // refresh must come before its exams are walked, as it may change that list.
                a->RefreshPruefungstermine(versions);
                for (int j = 0; j < a->Pruefungstermine().Count(); ++j) {
                    TPruefungstermin *p = a->Pruefungstermine().Items(j);
                    // The time of day is cut off so that both limits are whole days: an exam at
                    // 45000.375 becomes 45000 and still falls within a period that ends on 45000.
                    const TDateTime tag = std::trunc(p->Datum());
                    if (p->Ergebnis() == u"O"_s && start <= tag && tag <= ende)
                        FList->Add(p);
                }
            }
        } catch (const Exception &e) {
            ShowMessageDlg(e.Message(), mtError, mbOK);
            // Exams collected before the failure remain in the list and are shown; the false
            // result lets printList refuse to print such a partial list.
            read = false;
        }
    }
    vlvList->SetData(FList.get());
    vlvList->EndUpdate();
    // The former row keeps the focus if its exam is still in the period; otherwise the first row
    // gets it.
    if (focused && FList->IndexOf(focused) >= 0)
        vlvList->SetFocusedObject(focused);
    else if (vlvList->RowCount() > 0)
        vlvList->SetFocusedObject(vlvList->ObjectAt(0));
    RequestActionUpdate();
    return read;
}

void TfrmPruefungsterminList::insertItem()
{
    if (ReadOnly())
        return;
    // The new exam is owned here until it is saved, so a cancelled dialog frees it on the way out.
    auto exam = std::make_unique<TPruefungstermin>();
    exam->SetDatum(Today());
    exam->SetObjectState(posCreate);
    TPruefungstermin *saved = nullptr;
    auto *dialog = TfrmCustomDialog::Create<TfrmUebersichtPruefungstermin>(this);
    dialog->StorePlacementIn(TfrmUebersichtPruefungstermin::ListPlacementSection());
    dialog->SetAusbildungWaehlbar(true);
    // Captures by reference, which works because the dialog runs modally within this method while
    // exam and saved exist.
    dialog->OnSave = [&] {
        TAusbildung *ausbildung = exam->GetAusbildung();
        // Without a chosen training nothing is stored and saved stays null, so the method ends
        // below without notifying anyone.
        if (!ausbildung)
            return;
        EnsureRead(&ausbildung->Kostenposten());
        // Stored before the ownership moves: if saving throws, exam still owns the object and the
        // training's list has no unsaved entry.
        ausbildung->SaveNewPruefungWithPosten(exam.get());
        // The pointer is noted before release empties exam, as it is needed afterwards to focus
        // the new row.
        saved = exam.get();
        ausbildung->Pruefungstermine().Add(exam.release());
    };
    if (TfrmUebersichtPruefungstermin::Run(dialog, exam.get(), false) != mrOk || !saved)
        return;
    ObserverManager().SubjectPruefungstermin()->Notify();
    ObserverManager().SubjectKostenposten()->NotifyChange(ChangeKind::Added);
    ReadList();
    vlvList->SetFocusedObject(saved);
}

void TfrmPruefungsterminList::editItem(TPerObjAbs *obj)
{
    auto *exam = qobject_cast<TPruefungstermin *>(obj);
    TAusbildung *ausbildung = exam ? exam->GetAusbildung() : nullptr;
    if (!ausbildung)
        return;
    const TRechnung *rechnung = rechnungOf(*ausbildung, *exam);
    // An exam on a booked invoice opens read-only, without a save callback, so nothing can be
    // written back.
    if (rechnung && rechnung->IsGebucht()) {
        TfrmUebersichtPruefungstermin::ExecuteInList(this, exam, ausbildung, true);
        return;
    }
    const bool gedruckt = rechnung && rechnung->IsGedruckt();
    const TOptionsFragenSettings &fragen = *GetOptions().Fragen();
    // Asked only for a printed invoice, only when the list is editable and only if the option is
    // on; mere viewing needs no consent.
    if (gedruckt && !ReadOnly() && fragen.AskCanEditGedruckteRechnung()
        && !askPrinted(u"Der Eintrag gehört zu einer Rechnung, die schon gedruckt wurde.\r\n"
                       u"Wollen Sie den Eintrag trotzdem bearbeiten?"_s))
        return;
    // The dialog works on a copy, so the exam in the list keeps its values until the save has been
    // confirmed, and the two can be compared to see what changed.
    TPruefungstermin copy;
    copy.Assign(*exam);
    bool saved = false;
    TfrmUebersichtPruefungstermin::ExecuteInList(this, &copy, ausbildung, ReadOnly(), [&] {
        // Without a difference nothing is written, and saved stays false, so neither the observers
        // nor the list are bothered.
        if (copy.IsSameAs(exam))
            return;
        // Only kind, class and date count as affecting the invoice. Changing just the examiner on
        // a printed one saves without this second question; moving the exam by a day asks, with No
        // as the default button.
        const bool billed = copy.Pruefart() != exam->Pruefart() || copy.Klasse() != exam->Klasse()
            || copy.Datum() != exam->Datum();
        if (gedruckt && billed && fragen.AskCanSaveGedruckteRechnung()
            && ShowMessageBox(u"Die Änderungen die Sie im Eintrag vorgenommen haben, haben\r\n"
                              u"auch Einfluss auf die Rechung, in der der Eintrag verbucht ist.\r\n"
                              u"Wollen Sie wirklich den Eintrag speichern?"_s,
                   mtWarning, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
                != IDYES)
            return;
        // Gets the stored exam and the edited copy, so the training can carry the changes over and
        // update the fee item with them.
        ausbildung->SavePruefungWithPosten(exam, copy);
        saved = true;
    });
    if (!saved)
        return;
    ObserverManager().SubjectPruefungstermin()->Notify();
    ObserverManager().SubjectKostenposten()->NotifyChange(ChangeKind::Added);
    ReadList();
}

void TfrmPruefungsterminList::DeleteSelectedItems(bool &handled)
{
    // Set before the early exits, so the caller sees the request as dealt with even when nothing
    // is deleted.
    handled = true;
    // Works on the focused exam alone, however many rows are selected; the selection only has to
    // be non-empty.
    auto *exam = qobject_cast<TPruefungstermin *>(vlvList->FocusedObject());
    TAusbildung *ausbildung = exam ? exam->GetAusbildung() : nullptr;
    if (IsUpdating() || !ausbildung || vlvList->SelectedCount() == 0)
        return;
    const TRechnung *rechnung = rechnungOf(*ausbildung, *exam);
    if (rechnung && rechnung->IsGebucht()) {
        ShowMessageDlg(u"Der Eintrag gehört zu einer Rechnung, die schon gebucht wurde.\r\n\r\n"
                       u"Der Eintrag kann nicht gelöscht werden!"_s,
            mtWarning, mbOK);
        return;
    }
    // A printed invoice has its own question, governed by an option; with the option off the exam
    // is deleted without asking. The general confirmation belongs to exams that are unbilled or on
    // an invoice not yet printed.
    if (rechnung && rechnung->IsGedruckt()) {
        if (GetOptions().Fragen()->AskCanDeleteItemAusGdrRechnung()
            && !askPrinted(u"Der Eintrag gehört zu einer Rechnung, die schon gedruckt wurde.\r\n"
                           u"Wenn Sie den Eintrag löschen, hat das auch Einfluss auf die\r\n"
                           u"Rechnung, in der der Eintrag verbucht ist.\r\n\r\n"
                           u"Wollen Sie den Eintrag trotzdem löschen?"_s))
            return;
    } else if (ShowMessageDlg(u"Sind Sie sicher, dass Sie den Eintrag löschen wollen?"_s, mtConfirmation,
                   mbYes | mbNo, mrNo)
        != mrYes) {
        return;
    }
    // The stored data goes first, so an exception leaves view and training unchanged. Then the
    // view lets go of the row before the training's list drops the exam, because the pointer may
    // not be usable after that.
    ausbildung->DeletePruefungWithPosten(exam);
    vlvList->RemoveObject(exam);
    ausbildung->Pruefungstermine().Remove(exam);
    ObserverManager().SubjectPruefungstermin()->Notify();
    ObserverManager().SubjectKostenposten()->NotifyChange(ChangeKind::Deleted);
    if (vlvList->RowCount() > 0)
        vlvList->SetFocusedObject(vlvList->ObjectAt(0));
}

void TfrmPruefungsterminList::printList()
{
    TdmReport *report = TdmReport::Instance();
    if (!report)
        return;
    // the paper shows the exams as stored, names included, not as the list read them
    TfrmCustomDialog::UseCachedLists();
    // The rows are rebuilt from the lists just switched over, and a failed read prints nothing.
    if (!ReadList())
        return;
    TPerObjList rows;
    // Walks the rows of the view rather than FList, so the paper follows the sort order on screen.
    // The texts come from the same helpers as the columns and therefore match them.
    for (int row = 0; row < vlvList->RowCount(); ++row) {
        const TPruefungstermin *p = examOf(vlvList->ObjectAt(row));
        if (!p)
            continue;
        auto *item = new TRDOPruefungstermin;
        item->SetDatum(p->Datum());
        item->SetFahrschuelerName(p->AusbildungCaption());
        item->SetFahrschuelerGeburtsdatum(geburtsdatum(*p));
        item->SetFahrschuelerTelefon(telefon(*p));
        item->SetKlasse(klasse(*p));
        item->SetPruefart(pruefart(*p));
        item->SetFahrprueferName(pruefer(*p));
        rows.Add(item);
    }
    if (!report->PrepareReportByRID(PruefungsterminListRID, &rows))
        return;
    // Set once the report is prepared. The limits come from the period bar, so they show the
    // chosen period and not the first and last exam found.
    report->SetVariable(u"DatumVon"_s, TReportValue::FromDateTime(Startdatum()));
    report->SetVariable(u"DatumBis"_s, TReportValue::FromDateTime(Enddatum()));
    report->ShowPreparedReport(false);
}
