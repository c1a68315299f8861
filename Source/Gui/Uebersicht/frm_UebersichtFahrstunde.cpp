/*
 * Edits one driving lesson through a record data set. SetDataObject fills the lookups and the
 * class list for the lesson's training and binds the edits, changes go into the record, and
 * OkClick asks about the start time before the base class goes on. Start and class are not bound
 * like the other edits: their own change handlers write the record, and BeginUpdate and EndUpdate
 * keep those handlers quiet while a lesson loads.
 */
#include "Gui/Uebersicht/frm_UebersichtFahrstunde.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Uebersicht/KlassenAuswahl.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_FahrzeugBOM.h"
#include "Models/u_MainBOM.h"
#include "Platform/Rtl/Color.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QTimeEdit>

using namespace Qt::StringLiterals;

namespace {

// TDateTime counts in days, so one second is 1/86400.
constexpr TDateTime OneSecond = 1.0 / 86400;

} // namespace

TfrmUebersichtFahrstunde::TfrmUebersichtFahrstunde(QWidget *owner)
    : TfrmCustomSimpleDBDialog(owner)
    , dedDatum(new TcxDateEdit(this))
    , edtStart(new TcxTimeEdit(this))
    , speDauer(new TcxSpinEdit(this))
    , lcbFahrtart(NewSortedLookup(u"lcbFahrtart"_s, this))
    , cbKlasse(new TcxComboBox(this))
    , lcbFahrzeug(NewSortedLookup(u"lcbFahrzeug"_s, this))
    , lcbFahrlehrer(NewSortedLookup(u"lcbFahrlehrer"_s, this))
{
    setObjectName(u"frmUebersichtFahrstunde"_s);
    setWindowTitle(u"Fahrstunde"_s);
    dedDatum->setObjectName(u"dedDatum"_s);
    dedDatum->DateOnError = deToday;
    edtStart->setObjectName(u"edtStart"_s);
    edtStart->TimeEdit()->setDisplayFormat(u"HH:mm"_s);
    edtStart->SetMinuteStep(5);
    speDauer->setObjectName(u"speDauer"_s);
    SetUpDauerEdit(speDauer);
    cbKlasse->setObjectName(u"cbKlasse"_s);
    cbKlasse->SetDropDownListStyle(lsFixedList);

    auto *form = new QFormLayout(ClientArea());
    form->addRow(u"Datum:"_s, dedDatum);
    form->addRow(u"Start:"_s, edtStart);
    form->addRow(u"Dauer:"_s, speDauer);
    form->addRow(u"Fahrtart:"_s, lcbFahrtart);
    form->addRow(u"Klasse:"_s, cbKlasse);
    form->addRow(u"Fahrzeug:"_s, lcbFahrzeug);
    form->addRow(u"Fahrlehrer:"_s, lcbFahrlehrer);
    lcbFahrtart->setMinimumWidth(220);

    // FKlassen turns the chosen index into a class number. 0 means that no class belongs to the
    // index and is not written, and a change made while SetDataObject fills the list is ignored.
    connect(cbKlasse, &TcxCustomEdit::EditValueChanged, this, [this] {
        auto *lesson = qobject_cast<TPraxisfahrstunde *>(GetDataObject());
        const int klasse = FKlassen.KlasseAt(cbKlasse->ItemIndex());
        if (!IsUpdating() && lesson && klasse != 0)
            RecordDataSet()->SetFieldValue(u"Klasse"_s, klasse);
    });
    connect(edtStart, &TcxCustomEdit::EditValueChanged, this, [this] {
        if (IsUpdating())
            return;
        // Midnight is 0 as a fraction of a day. It is stored as 00:00:01, so that an entered
        // midnight does not put a 0 into the field; the edit still shows 00:00, as its format has
        // no seconds.
        const TDateTime start = edtStart->EditValue().toDouble();
        RecordDataSet()->SetFieldValue(u"Start"_s, start == 0 ? OneSecond : start);
    });
    connect(speDauer, &TcxCustomEdit::EditValueChanged, this,
        [this] { ShowUnitMultiple(speDauer, GetOptions().NormalFahrstundendauer); });
    StorePlacementIn(u"UebersichtFahrstunde"_s);
}

bool TfrmUebersichtFahrstunde::Execute(
    QWidget *owner, TPraxisfahrstunde *lesson, bool readOnly, std::function<void()> save)
{
    return ExecuteSaving<TfrmUebersichtFahrstunde>(owner, lesson, readOnly, std::move(save));
}

void TfrmUebersichtFahrstunde::SetDataObject(QObject *value)
{
    TfrmCustomSimpleDBDialog::SetDataObject(value);
    const auto *lesson = qobject_cast<const TPraxisfahrstunde *>(value);
    if (!lesson)
        return;
    BeginUpdate();
    const TAusbildung *ausbildung = lesson->GetAusbildung();
    const int klassen = ausbildung ? ausbildung->KlassenBeantragt() : 0;
    TdmDataBase *dm = TdmDataBase::Instance();
    if (dm) {
        EnsureRead(dm->Cached<TFahrzeugList>());
        EnsureRead(dm->Cached<TFahrlehrerList>());
        auto *fahrzeuge = new TPerObjList(this);
        FillUsable<TFahrzeug>(*fahrzeuge, dm->Cached<TFahrzeugList>(), klassen);
        BindLookup(lcbFahrzeug, fahrzeuge);
        auto *fahrlehrer = new TPerObjList(this);
        FillUsable<TFahrlehrer>(*fahrlehrer, dm->Cached<TFahrlehrerList>(), klassen);
        BindLookup(lcbFahrlehrer, fahrlehrer);
        BindNameLookup(lcbFahrtart, &dm->LkpPraxisFahrtart());
    }
    // Fill returns the class now selected, which can differ from the lesson's. The combo's handler
    // is silent during the update, so the record has to get the new class here; a result of 0
    // leaves the record as it is.
    const int klasse = FKlassen.Fill(cbKlasse, klassen, lesson->Klasse());
    if (klasse != lesson->Klasse() && klasse != 0)
        RecordDataSet()->SetFieldValue(u"Klasse"_s, klasse);
    edtStart->SetEditValue(lesson->Start());
    BindEdit(dedDatum, u"Datum"_s);
    BindEdit(speDauer, u"Dauer"_s);
    BindEdit(lcbFahrtart, u"Fahrtart"_s);
    BindEdit(lcbFahrzeug, u"FahrzeugOID"_s);
    BindEdit(lcbFahrlehrer, u"FahrlehrerOID"_s);
    EndUpdate();
}

void TfrmUebersichtFahrstunde::SetReadOnly(bool value)
{
    TfrmCustomSimpleDBDialog::SetReadOnly(value);
    // These two edits are not bound through BindEdit, so they are switched by hand.
    edtStart->SetReadOnly(value);
    cbKlasse->SetReadOnly(value);
}

// Tests the record, not the edits, and hands the captions of the empty fields to CheckEmptyFields
// together: a lesson without date and duration gives "Datum" and "Dauer". The start time is left
// to OkClick.
bool TfrmUebersichtFahrstunde::ValidateInput()
{
    TtiRecordDataSet *record = RecordDataSet();
    const auto text
        = [record](const char16_t *field) { return record->FieldValue(QString::fromUtf16(field)); };
    QStringList empty;
    if (text(u"Datum").toDouble() == 0)
        empty << u"Datum"_s;
    if (text(u"Klasse").toInt() == 0)
        empty << u"Klasse"_s;
    if (text(u"Dauer").toInt() == 0)
        empty << u"Dauer"_s;
    if (text(u"Fahrtart").toString().isEmpty())
        empty << u"Fahrtart"_s;
    if (IsNullOID(text(u"FahrzeugOID").toString()))
        empty << u"Fahrzeug"_s;
    if (IsNullOID(text(u"FahrlehrerOID").toString()))
        empty << u"Fahrlehrer"_s;
    return CheckEmptyFields(empty);
}

void TfrmUebersichtFahrstunde::OkClick()
{
    // Asked before the base class handles OK, so a refusal leaves the dialog open with its input.
    if (!ConfirmStartzeit(RecordDataSet()))
        return;
    TfrmCustomSimpleDBDialog::OkClick();
}
