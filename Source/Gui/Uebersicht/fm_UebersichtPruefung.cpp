/*
 * Builds the exam page on the shared list page, with its columns, sorting, and the actions to
 * insert, edit, delete and print. The constructor connects the list frame's actions to the
 * methods, which give the base templates their dialog and save callbacks. The training then stores
 * or deletes an exam together with its cost item. Key and caption lookups are shared by the
 * columns and the report rows, so both show the same texts.
 */
#include "Gui/Uebersicht/fm_UebersichtPruefung.h"

#include "Core/u_ObserverManager.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Uebersicht/frm_UebersichtPruefungstermin.h"
#include "Models/u_FahrprueferBOM.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_MainBOM.h"
#include "Models/u_RDOFahrschuelerPruefung.h"
#include "Platform/Widgets/ActionList.h"

#include <QHeaderView>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// Goes to the base constructor as the user's right that governs whether this page is read-only.
constexpr int RechtPruefung = 4;

// Index of the date column: the blank column added first takes index 0. It must change if a column
// is put before the date.
constexpr int PruefungSpalteDatum = 1;

// Looks up the display name of an exam type; the result stays empty when there is no data module.
QString pruefartName(const QString &key)
{
    QString name;
    if (const TdmDataBase *dm = TdmDataBase::Instance())
        dm->LkpPruefart().GetNameByKey(key, name);
    return name;
}

QString ergebnisName(const QString &key)
{
    QString name;
    if (const TdmDataBase *dm = TdmDataBase::Instance())
        dm->LkpPruefergebnis().GetNameByKey(key, name);
    return name;
}

QString klasseName(int klasse)
{
    return KlassenManager().GetKlasseName(static_cast<TFSKlasse>(klasse));
}

/// Error points count only for a theory exam that was taken.
bool zeigtFehlerzahl(const TPruefungstermin &p)
{
    // Letter case is ignored. Type T with result D or B gives true; T with an empty result gives
    // false, and so does any other type, even with result B.
    return p.Pruefart().compare(u"T"_s, Qt::CaseInsensitive) == 0
        && (p.Ergebnis().compare(u"D"_s, Qt::CaseInsensitive) == 0
            || p.Ergebnis().compare(u"B"_s, Qt::CaseInsensitive) == 0);
}

// Shared by inserting and editing, so that both open the dialog with the same null third argument
// and differ only in the exam, the read-only flag and the save callback.
bool executeDialog(QWidget *owner, TPruefungstermin *exam, bool readOnly, std::function<void()> save)
{
    return TfrmUebersichtPruefungstermin::Execute(owner, exam, nullptr, readOnly, std::move(save));
}

} // namespace

TfmUebersichtPruefung::TfmUebersichtPruefung(QWidget *parent)
    : TfmUebersichtPostenPage(
        RechtPruefung, [] { return ObserverManager().SubjectPruefungstermin(); }, parent)
{
    setObjectName(u"fmUebersichtPruefung"_s);
    TtiVTListView *list = ListFrame->vlvList;
    // Blank column at index 0, which puts the date at PruefungSpalteDatum.
    list->AddColumn(
        DerivedColumn<TPruefungstermin>({}, 24, [](const TPruefungstermin &) { return QString(); }));
    list->AddColumn(u"Datum"_s, u"Datum"_s, 100, lckDate, u"dd.mm.yyyy"_s);
    list->AddColumn(DerivedColumn<TPruefungstermin>(
        u"Klasse"_s, 60, [](const TPruefungstermin &p) { return klasseName(p.Klasse()); }));
    list->AddColumn(DerivedColumn<TPruefungstermin>(
        u"Prüfart"_s, 110, [](const TPruefungstermin &p) { return pruefartName(p.Pruefart()); }));
    // The exam stores only the examiner's OID; the cell stays empty unless ReadLists has read the
    // examiners and the OID is among them.
    list->AddColumn(DerivedColumn<TPruefungstermin>(u"Prüfer"_s, 140,
        [](const TPruefungstermin &p) { return CachedCaptionOf<TFahrprueferList>(p.FahrprueferOID()); }));
    list->AddColumn(DerivedColumn<TPruefungstermin>(
        u"Ergebnis"_s, 110, [](const TPruefungstermin &p) { return ergebnisName(p.Ergebnis()); }));
    // An empty cell means that error points do not apply, which keeps it distinct from a real
    // count of 0.
    list->AddColumn(DerivedColumn<TPruefungstermin>(u"Fehlerzahl"_s, 75, [](const TPruefungstermin &p) {
        return zeigtFehlerzahl(p) ? QString::number(p.Fehlerzahl()) : QString();
    }));
    // rows of equal values in the sort column: newest exam first
    list->Model()->TieBreak = [](const TPerObjAbs *a, const TPerObjAbs *b) {
        const auto *pa = qobject_cast<const TPruefungstermin *>(a);
        const auto *pb = qobject_cast<const TPruefungstermin *>(b);
        // The arguments are swapped to put the later date first: with a on 45010 and b on 45000
        // the call compares 45000 with 45010, so a sorts ahead of b. Rows that are no exams tie.
        return pa && pb ? CompareDateTimeValues(pb->Datum(), pa->Datum()) : 0;
    };

    list->OnItemInsert = [this](TtiVTListView *) { InsertItem(); };
    list->OnItemEdit
        = [this](TtiVTListView *, TPerObjAbs *item) { EditItem(qobject_cast<TPruefungstermin *>(item)); };
    ListFrame->actDeleteListItem->OnExecute
        = [this] { DeleteItem(qobject_cast<TPruefungstermin *>(ListFrame->vlvList->FocusedObject())); };
    ListFrame->actPrintPreview->OnExecute = [this] { PrintPreview(); };
}

void TfmUebersichtPruefung::InitModule()
{
    TfmUebersichtPostenPage::InitModule();
    // Starts with the newest exam on top, unlike the lessons page, which starts with the oldest.
    SetDefaultSort(PruefungSpalteDatum, Qt::DescendingOrder);
}

TPerObjList *TfmUebersichtPruefung::DetailList(TAusbildung *ausbildung) const
{
    return &ausbildung->Pruefungstermine();
}

// The examiners are read before the list is shown, because the column and the report take their
// captions from the cached list.
void TfmUebersichtPruefung::ReadLists(TAusbildung *ausbildung)
{
    TfmUebersichtPostenPage::ReadLists(ausbildung);
    if (TdmDataBase *dm = TdmDataBase::Instance())
        EnsureRead(dm->Cached<TFahrprueferList>());
    EnsureRead(&ausbildung->Pruefungstermine());
}

// Only the training's OID is preset; everything else is left to the dialog. InsertEntry owns the
// new exam until it is saved, then the training's list does.
void TfmUebersichtPruefung::InsertItem()
{
    TAusbildung *ausbildung = Ausbildung();
    if (!ausbildung)
        return;
    auto exam = std::make_unique<TPruefungstermin>();
    exam->SetAusbildungOID(ausbildung->OIDAsString());
    // A cancelled dialog gives false, so the cost item subject hears only of an exam that was
    // stored together with its fee.
    if (InsertEntry<TPruefungstermin>(
            std::move(exam), ausbildung->Pruefungstermine(),
            [this](TPruefungstermin *p, std::function<void()> save) {
                return executeDialog(this, p, false, std::move(save));
            },
            [ausbildung](TPruefungstermin *p) { ausbildung->SaveNewPruefungWithPosten(p); }))
        ObserverManager().SubjectKostenposten()->NotifyChange(ChangeKind::Added);
}

void TfmUebersichtPruefung::EditItem(TPruefungstermin *exam)
{
    TAusbildung *ausbildung = Ausbildung();
    if (!ausbildung)
        return;
    EditEntry<TPruefungstermin>(
        exam,
        [this](TPruefungstermin *p, bool readOnly, std::function<void()> save) {
            return executeDialog(this, p, readOnly, std::move(save));
        },
        [](const TPruefungstermin &before, const TPruefungstermin &edited) {
            // Type, class and date are the changes that count as reaching the invoice. Entering
            // only a result, examiner or error count gives false, so it is saved without the
            // second question on a printed invoice.
            return edited.Pruefart().compare(before.Pruefart(), Qt::CaseInsensitive) != 0
                || edited.Klasse() != before.Klasse() || edited.Datum() != before.Datum();
        },
        [ausbildung](TPruefungstermin *p, const TPruefungstermin &edited) {
            ausbildung->SavePruefungWithPosten(p, edited);
        });
}

void TfmUebersichtPruefung::DeleteItem(TPruefungstermin *exam)
{
    TAusbildung *ausbildung = Ausbildung();
    // Runs only after DeleteEntry's questions, and removes the exam and its cost item in one call.
    DeleteEntry(exam, [ausbildung, exam] { ausbildung->DeletePruefungWithPosten(exam); });
}

void TfmUebersichtPruefung::PrintPreview()
{
    // Makes one report row for each exam, with names already resolved from their keys. The error
    // count is shown in the list but is not passed to the report; null is returned for a row that
    // is no exam.
    PrintRows(16204, [](const TPerObjAbs *obj) -> TPerObjAbs * {
        const auto *p = qobject_cast<const TPruefungstermin *>(obj);
        if (!p)
            return nullptr;
        auto *r = new TRDOFahrschuelerPruefung;
        r->SetDatum(p->Datum());
        r->SetKlasse(klasseName(p->Klasse()));
        r->SetPruefart(pruefartName(p->Pruefart()));
        r->SetFahrpruefer(CachedCaptionOf<TFahrprueferList>(p->FahrprueferOID()));
        r->SetErgebnis(ergebnisName(p->Ergebnis()));
        return r;
    });
}
