/*
 * Edits a single TPraxisfahrstunde through the record data set, which holds the values until OK.
 * SetDataObject fills the lists and binds the editors; class and start are not bound and reach the
 * record through their change handlers. The chosen training governs two other lists: its set of
 * classes decides which classes and which vehicles are offered, and fillKlassen rebuilds both
 * together. Code that fills editors runs between BeginUpdate and EndUpdate, because the handlers
 * of training, class and start do nothing while IsUpdating holds. ValidateInput and the overlap
 * test read the record, not the editors.
 */
#include "Gui/Planung/frm_PlanFahrstundeFahrstunde.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_FahrzeugBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_Main_PraxisfahrstundeSSV.h"
#include "Models/u_PlanFahrstundeBuchen.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QFormLayout>
#include <QTimeEdit>

using namespace Qt::StringLiterals;

TfrmPlanFahrstundeFahrstunde::TfrmPlanFahrstundeFahrstunde(QWidget *owner)
    : TfrmCustomSimpleDBDialog(owner)
    , lcbAusbildung(NewSortedLookup(u"lcbAusbildung"_s, this))
    , cbKlasse(new TcxComboBox(this))
    , edtStart(new TcxTimeEdit(this))
    , speDauer(new TcxSpinEdit(this))
    , lcbFahrtart(NewSortedLookup(u"lcbFahrtart"_s, this))
    , lcbFahrzeug(NewSortedLookup(u"lcbFahrzeug"_s, this))
    , FAusbildungen(new TPerObjList(this))
    , FFahrzeuge(new TPerObjList(this))
{
    setObjectName(u"frmPlanFahrstundeFahrstunde"_s);
    setWindowTitle(u"Fahrstunde"_s);
    // Both lists only point at trainings and vehicles from the cached lists of the data module, so
    // clearing or refilling them must not delete the objects.
    FAusbildungen->SetOwnsObjects(false);
    FFahrzeuge->SetOwnsObjects(false);
    cbKlasse->setObjectName(u"cbKlasse"_s);
    cbKlasse->SetDropDownListStyle(lsFixedList);
    edtStart->setObjectName(u"edtStart"_s);
    edtStart->TimeEdit()->setDisplayFormat(u"HH:mm"_s);
    speDauer->setObjectName(u"speDauer"_s);
    SetUpDauerEdit(speDauer);

    auto *form = new QFormLayout(ClientArea());
    form->addRow(u"Fahrschueler:"_s, lcbAusbildung);
    form->addRow(u"Klasse:"_s, cbKlasse);
    form->addRow(u"Start:"_s, edtStart);
    form->addRow(u"Dauer:"_s, speDauer);
    form->addRow(u"Fahrtart:"_s, lcbFahrtart);
    form->addRow(u"Fahrzeug:"_s, lcbFahrzeug);
    lcbAusbildung->setMinimumWidth(260);

    connect(lcbAusbildung, &TcxCustomEdit::EditValueChanged, this, [this] {
        if (IsUpdating())
            return;
        const TdmDataBase *dm = TdmDataBase::Instance();
        const TAusbildung *ausbildung
            = dm ? dm->FindAusbildung(lcbAusbildung->EditValue().toString()) : nullptr;
        const int klassen = ausbildung ? ausbildung->KlassenBeantragt() : 0;
        // The set of classes is compared, not the training: switching between two learners with
        // the same set keeps the chosen class and the vehicle list as they are. An unknown
        // training counts as 0.
        if (klassen == FAusbildungKlassen)
            return;
        BeginUpdate();
        // The class now in the record is passed on as the wish; fillKlassen replaces it in the
        // record if the new training leads to another one.
        fillKlassen(ausbildung, RecordDataSet()->FieldValue(u"Klasse"_s).toInt());
        EndUpdate();
    });
    connect(cbKlasse, &TcxCustomEdit::EditValueChanged, this, [this] {
        // KlasseAt translates the row of the combo box into the class value; 0 stands for no class
        // and is not written, so the record keeps its last class.
        const int klasse = FKlassen.KlasseAt(cbKlasse->ItemIndex());
        if (!IsUpdating() && klasse != 0)
            RecordDataSet()->SetFieldValue(u"Klasse"_s, klasse);
    });
    connect(edtStart, &TcxCustomEdit::EditValueChanged, this, [this] {
        if (!IsUpdating())
            RecordDataSet()->SetFieldValue(u"Start"_s, NonZeroTime(edtStart->EditValue().toDouble()));
    });
    // There is no IsUpdating test here, since the handler leaves the record alone; it also runs
    // for a length set while the dialog is being loaded.
    connect(speDauer, &TcxCustomEdit::EditValueChanged, this,
        [this] { ShowUnitMultiple(speDauer, GetOptions().NormalFahrstundendauer); });
    StorePlacementIn(u"PlanFahrstundeFahrstunde"_s);
}

bool TfrmPlanFahrstundeFahrstunde::Execute(QWidget *owner, TPraxisfahrstunde *row)
{
    return Run(Create<TfrmPlanFahrstundeFahrstunde>(owner), row, false) == mrOk;
}

void TfrmPlanFahrstundeFahrstunde::fillKlassen(const TAusbildung *ausbildung, int klasse)
{
    // Remembered for the comparison in the training handler; without a training the set is 0.
    FAusbildungKlassen = ausbildung ? ausbildung->KlassenBeantragt() : 0;
    const int gewaehlt = FKlassen.Fill(cbKlasse, FAusbildungKlassen, klasse);
    // Both callers hold BeginUpdate, so the handler of cbKlasse stays silent and this line alone
    // brings the record in step. If the record holds class 2 and Fill settles on 1, the record
    // gets 1.
    if (gewaehlt != klasse)
        RecordDataSet()->SetFieldValue(u"Klasse"_s, gewaehlt);
    const TdmDataBase *dm = TdmDataBase::Instance();
    // Vehicles are chosen by the whole set of classes of the training, not by the selected class,
    // so picking another class leaves this list unchanged. The list is refilled in place, hence
    // the refresh of the lookup afterwards.
    FillUsable<TFahrzeug>(*FFahrzeuge, dm ? dm->Cached<TFahrzeugList>() : nullptr, FAusbildungKlassen);
    lcbFahrzeug->RefreshList();
}

void TfrmPlanFahrstundeFahrstunde::SetDataObject(QObject *value)
{
    TfrmCustomSimpleDBDialog::SetDataObject(value);
    const auto *row = qobject_cast<const TPraxisfahrstunde *>(value);
    TdmDataBase *dm = TdmDataBase::Instance();
    // Without a lesson row or the data module the editors stay unbound and the lists unfilled.
    if (!row || !dm)
        return;
    // Keeps the handlers from writing to the record or refilling the classes while the editors
    // receive their first values.
    BeginUpdate();
    EnsureRead(dm->Cached<TFahrschuelerList>()); // the trainings are listed by their learners
    EnsureRead(dm->Cached<TAusbildungList>());
    EnsureRead(dm->Cached<TFahrzeugList>());
    EnsureRead(dm->Cached<TFahrlehrerList>());
    const TFahrlehrer *fahrlehrer = dm->FindFahrlehrer(row->FahrlehrerOID());
    // An instructor who is not found has the set 0, which lets no training through the test below.
    FFahrlehrerKlassen = fahrlehrer ? fahrlehrer->Klassen() : 0;
    FAusbildungen->Clear();
    const TAusbildungList *ausbildungen = dm->Cached<TAusbildungList>();
    for (int i = 0; i < ausbildungen->Count(); ++i) {
        TAusbildung *a = ausbildungen->Items(i);
        bool visible = true;
        TdmDataBase::FilterVisibleAusbildung(a, visible);
        // The classes are bit sets, and one shared bit is enough: instructor 6 and training 3
        // share bit 2, so the training is listed; instructor 6 and training 1 give 0, so it is
        // not.
        if (visible && (a->KlassenBeantragt() & FFahrlehrerKlassen) != 0)
            FAusbildungen->Add(a);
    }
    BindLookup(lcbAusbildung, FAusbildungen);
    BindLookup(lcbFahrzeug, FFahrzeuge);
    BindNameLookup(lcbFahrtart, &dm->LkpPraxisFahrtart());
    // Fills FFahrzeuge before lcbFahrzeug is bound to the stored vehicle further down.
    fillKlassen(row->GetAusbildung(), row->Klasse());
    // Set by hand because the start is not bound with BindEdit; later changes go to the record
    // through the handler of edtStart.
    edtStart->SetEditValue(row->Start());
    BindEdit(lcbAusbildung, u"AusbildungOID"_s);
    BindEdit(speDauer, u"Dauer"_s);
    BindEdit(lcbFahrtart, u"Fahrtart"_s);
    BindEdit(lcbFahrzeug, u"FahrzeugOID"_s);
    EndUpdate();
}

void TfrmPlanFahrstundeFahrstunde::SetReadOnly(bool value)
{
    TfrmCustomSimpleDBDialog::SetReadOnly(value);
    // These two editors are not bound with BindEdit, so they are switched here in addition to the
    // base class.
    edtStart->SetReadOnly(value);
    cbKlasse->SetReadOnly(value);
}

bool TfrmPlanFahrstundeFahrstunde::ValidateInput()
{
    TtiRecordDataSet *record = RecordDataSet();
    const auto field
        = [record](const char16_t *name) { return record->FieldValue(QString::fromUtf16(name)); };
    QStringList empty;
    if (IsNullOID(field(u"AusbildungOID").toString()))
        empty << u"Fahrschueler"_s;
    if (field(u"Klasse").toInt() == 0)
        empty << u"Klasse"_s;
    if (field(u"Dauer").toInt() == 0)
        empty << u"Dauer"_s;
    if (field(u"Fahrtart").toString().isEmpty())
        empty << u"Fahrtart"_s;
    if (IsNullOID(field(u"FahrzeugOID").toString()))
        empty << u"Fahrzeug"_s;
    // All empty fields are gathered first, so that the user is told of them together; the database
    // is asked only once the record is complete.
    if (!CheckEmptyFields(empty))
        return false;
    bool overlaps = false;
    try {
        overlaps = learnerHasLessonAtThatTime();
    } catch (const Exception &e) {
        ShowMessageDlg(u"Ob der Fahrschüler zu dieser Zeit schon eine Fahrstunde hat, ist nicht sicher: Die "
                       "Fahrstunden konnten nicht gelesen werden.\n\n%1"_s.arg(e.Message()),
            mtError, mbOK);
        // A failed read leaves the overlap unknown, and unknown counts as a refusal, not as a free
        // time.
        return false;
    }
    if (overlaps) {
        ShowMessageDlg(
            u"Für diesen Termin gibt es schon einen Eintrag in den Praxisstunden."_s, mtError, mbOK);
        return false;
    }
    return true;
}

bool TfrmPlanFahrstundeFahrstunde::learnerHasLessonAtThatTime() const
{
    // the values as they would be posted, against the learner's lessons as the database holds them
    TPraxisfahrstunde values;
    values.SetAusbildungOID(RecordDataSet()->FieldValue(u"AusbildungOID"_s).toString());
    values.SetDatum(RecordDataSet()->FieldValue(u"Datum"_s).toDouble());
    values.SetStart(RecordDataSet()->FieldValue(u"Start"_s).toDouble());
    values.SetDauer(RecordDataSet()->FieldValue(u"Dauer"_s).toInt());
    return PraxisfahrstundeUeberschneidetGespeicherte(values);
}

void TfrmPlanFahrstundeFahrstunde::OkClick()
{
    // The question about the start time comes first; if it is not confirmed, the base class never
    // handles OK and the dialog stays open with its values.
    if (!ConfirmStartzeit(RecordDataSet()))
        return;
    TfrmCustomSimpleDBDialog::OkClick();
}
