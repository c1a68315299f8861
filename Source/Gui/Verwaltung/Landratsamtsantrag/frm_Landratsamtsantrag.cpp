/*
 * Edits one application on a copy and keeps the class list in step with the chosen training.
 * SetDataObject collects the selectable trainings, and fillKlassen rebuilds the class combo from
 * the chosen training and the copy. The class combo is not bound: its handler writes the mask to
 * the copy, with the update bracket separating user input from filling. Printing works on the
 * stored object, which is why btnAntragClick offers to save first and done then reports OK.
 */
#include "Gui/Verwaltung/Landratsamtsantrag/frm_Landratsamtsantrag.h"

#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Gui/u_ShellFunctions.h"
#include "Models/u_LandratsamtsantragBOM.h"
#include "Models/u_MainBOM.h"

using namespace Qt::StringLiterals;

TfrmLandratsamtsantrag::TfrmLandratsamtsantrag(QWidget *owner)
    : TfrmStammdatenDialog(owner)
    , lcbAusbildung(new TcxLookupComboBox(this))
    , ccbKlassen(new TcxCheckComboBox(this))
    , edtAbgabedatum(Bound(NewDateEdit(u"edtAbgabedatum"_s), u"Abgabedatum"_s))
    , edtGenehmigungsdatum(Bound(NewDateEdit(u"edtGenehmigungsdatum"_s), u"Genehmigungsdatum"_s))
    , memBemerkung(Bound(NewMemo(u"memBemerkung"_s), u"Bemerkung"_s))
    , btnAntrag(AddStripButton(u"btnAntrag"_s, u"A&ntrag..."_s, [this] { btnAntragClick(); }))
    , FAusbildungen(std::make_unique<TPerObjList>())
{
    setWindowTitle(u"Landratsamtsantrag"_s);
    // The entries belong to the cached training list; with ownership, the Clear in SetDataObject
    // would delete them from under the cache.
    FAusbildungen->SetOwnsObjects(false);
    lcbAusbildung->setObjectName(u"lcbAusbildung"_s);
    lcbAusbildung->SetDataBinding(std::make_unique<TcxTIEditDataBinding>(lcbAusbildung));
    // fillKlassen looks up the training by the OID in the edit copy, so a choice must be posted at
    // once and not only when the editor is left.
    lcbAusbildung->SetImmediatePost(true);
    lcbAusbildung->Properties().Sorted = true;
    Bound(lcbAusbildung, u"AusbildungOID"_s);
    connect(lcbAusbildung, &TcxCustomEdit::EditValueChanged, this, [this] {
        if (IsUpdating() || !antrag())
            return;
        // Classes ticked for the previous training do not carry over to the new one.
        antrag()->SetKlassen(0);
        fillKlassen();
    });
    ccbKlassen->setObjectName(u"ccbKlassen"_s);
    connect(ccbKlassen, &TcxCustomEdit::EditValueChanged, this, [this] {
        // Ignored while updating, as fillKlassen changes the items and ticks step by step and an
        // intermediate mask would overwrite the application's classes.
        if (!IsUpdating() && antrag())
            antrag()->SetKlassen(GetCheckedKlassen(ccbKlassen, true));
    });
    for (TcxCustomEdit *date : { edtAbgabedatum, edtGenehmigungsdatum })
        date->SetImmediatePost(true);

    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(lcbAusbildung, u"Fahrschüler:"_s).ControlWidth(260);
    b->AddItem(ccbKlassen, u"Klasse(n):"_s).ControlWidth(260);
    b->AddItem(edtAbgabedatum, u"Abgabedatum:"_s).ControlWidth(120).AlignHorz(ahLeft);
    b->AddItem(edtGenehmigungsdatum, u"Genehmig.datum:"_s).ControlWidth(120).AlignHorz(ahLeft);
    b->AddItem(memBemerkung, u"Bemerkung:"_s).CaptionTop().ControlHeight(60).AlignVertClient();
    FinishLayout(*b);
}

TfrmLandratsamtsantrag::~TfrmLandratsamtsantrag() = default;

void TfrmLandratsamtsantrag::FormCreate()
{
    StorePlacementIn(u"Landratsamtsantrag"_s);
}

TLandratsamtsantrag *TfrmLandratsamtsantrag::antrag() const
{
    // The copy being edited, not the stored object; null as long as there is none or it is of
    // another type.
    return qobject_cast<TLandratsamtsantrag *>(EditCopy());
}

void TfrmLandratsamtsantrag::SetDataObject(QObject *value)
{
    FAusbildungen->Clear();
    if (TdmDataBase *dm = TdmDataBase::Instance()) {
        EnsureRead(dm->Cached<TFahrschuelerList>());
        TAusbildungList *all = dm->Cached<TAusbildungList>();
        EnsureRead(all);
        for (int i = 0; all && i < all->Count(); ++i) {
            bool visible = false;
            // The filter answers through its second argument; trainings it does not mark as
            // visible are not offered.
            TdmDataBase::FilterVisibleAusbildung(all->Items(i), visible);
            if (visible)
                FAusbildungen->Add(all->Items(i));
        }
    }
    // The lookup needs its entries and key field before the inherited call loads the bound OID, so
    // that the OID can be shown as a caption.
    SetupLookupComboBoxFields(lcbAusbildung, FAusbildungen.get(), u"FahrschuelerCaption"_s, u"OIDAsString"_s);
    TfrmStammdatenDialog::SetDataObject(value);
    BeginUpdate();
    fillKlassen();
    EndUpdate();
}

void TfrmLandratsamtsantrag::fillKlassen()
{
    const TLandratsamtsantrag *a = antrag();
    const TAusbildung *ausbildung
        = a ? qobject_cast<const TAusbildung *>(FAusbildungen->Find(a->AusbildungOID())) : nullptr;
    if (!ausbildung)
        return;
    // SetDataObject calls this inside its own update bracket, the combo handler outside one; only
    // a bracket opened here is closed here.
    const bool updating = IsUpdating();
    if (!updating)
        BeginUpdate();
    const int beantragt = ausbildung->KlassenBeantragt();
    // With 6 applied for by the training and 12 in the application, the list offers 14, of which 8
    // (12 & ~6) is disabled, and 12 is then ticked. A class the training has dropped thus stays
    // visible without being selectable again.
    FillKlassenCheckComboBox(ccbKlassen, beantragt | a->Klassen(), a->Klassen() & ~beantragt);
    SetCheckComboDropDownRows(ccbKlassen, ccbKlassen->ItemCount());
    SetCheckedKlassen(ccbKlassen, a->Klassen());
    if (!updating)
        EndUpdate();
}

bool TfrmLandratsamtsantrag::ValidateInput()
{
    const TLandratsamtsantrag *a = antrag();
    if (!a)
        return true;
    // All missing fields are collected first, so CheckMandatory gets them in one list.
    QStringList empty;
    if (a->AusbildungOID().trimmed().isEmpty())
        empty << u"Ausbildung"_s;
    if (a->Klassen() == 0)
        empty << u"Klassen"_s;
    // Both 0 and anything up to NoDate count as no date.
    if (a->Abgabedatum() == 0 || a->Abgabedatum() <= NoDate)
        empty << u"Abgabedatum"_s;
    return CheckMandatory(empty);
}

void TfrmLandratsamtsantrag::btnAntragClick()
{
    // Posting comes first, because ValidateInput checks the edit copy and would miss a value still
    // in the editor.
    if (!PostEditorValues() || !ValidateInput())
        return;
    // The stored object goes to the print dialog, so answering No prints it without the pending
    // changes. An unmodified application is printed without a question.
    auto *data = qobject_cast<TLandratsamtsantrag *>(DataObject());
    if (data && antrag() && IsModified()
        && ShowMessageDlg(u"Der Landratsamtsantrag wurde bearbeitet!\r\nWollen Sie den Eintrag speichern?"_s,
               mtConfirmation, mbYes | mbNo, mrYes)
            == mrYes) {
        // "speichern" stores it; a refused save keeps the input here and prints nothing
        if (!StoreInput([data] { data->Save(); }))
            return;
        FGespeichert = true;
    }
    // The dialog is started by its class name as text, so renaming that class means changing this
    // string too.
    RunShellFunction(u"TfrmDruckLandratsamtsantrag"_s, data, false);
}

void TfrmLandratsamtsantrag::done(int result)
{
    // stored by "A&ntrag...": the caller takes it as saved, whatever closes the dialog
    TfrmStammdatenDialog::done(FGespeichert && result != mrOk ? int(mrOk) : result);
}
