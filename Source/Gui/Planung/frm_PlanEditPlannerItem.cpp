/*
 * Edits the vehicle, class and kind of drive of one TPlanungFahrstundeItem. The pickers are filled
 * from the item in SetDataObject, and from then on each change by the user goes straight into the
 * object that copy() returns. The class list depends on the vehicle, so a new vehicle refills it
 * through fillKlassen. While BeginUpdate is in force the handlers ignore changes, which lets the
 * code fill pickers without writing to the item.
 */
#include "Gui/Planung/frm_PlanEditPlannerItem.h"

#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Gui/Planung/u_PlanungPickers.h"
#include "Models/u_FahrzeugBOM.h"
#include "Models/u_PlanungBOM.h"
#include "Platform/Widgets/Edits.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmPlanEditPlannerItem::TfrmPlanEditPlannerItem(QWidget *owner)
    : TfrmCustomSimpleDialog(owner)
    , lcbFahrzeug(NewPicker(u"lcbFahrzeug"_s, this))
    , cbKlasse(NewPicker(u"cbKlasse"_s, this))
    , lcbFahrtart(NewPicker(u"lcbFahrtart"_s, this))
{
    setWindowTitle(u"Eintrag bearbeiten"_s);
    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(lcbFahrzeug, u"Fahrzeug:"_s).ControlWidth(200);
    b->AddItem(cbKlasse, u"Klasse:"_s).ControlWidth(200);
    b->AddItem(lcbFahrtart, u"Fahrtart:"_s).ControlWidth(200);
    b->EndGroup();
    b->FormAutoSize();
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(b->LayoutControl());

    connect(lcbFahrzeug, &TcxCustomEdit::EditValueChanged, this, [this] {
        if (IsUpdating() || !copy())
            return;
        // The vehicle must be stored first, because fillKlassen looks it up again through the
        // item's FahrzeugOID.
        copy()->SetFahrzeugOID(PickedKey(lcbFahrzeug));
        fillKlassen(copy()->Klasse());
    });
    connect(cbKlasse, &TcxCustomEdit::EditValueChanged, this, [this] {
        if (!IsUpdating() && copy())
            copy()->SetKlasse(GetSelectedKlasse(cbKlasse));
    });
    connect(lcbFahrtart, &TcxCustomEdit::EditValueChanged, this, [this] {
        if (!IsUpdating() && copy())
            copy()->SetFahrtart(PickedKey(lcbFahrtart));
    });
}

TPlanungFahrstundeItem *TfrmPlanEditPlannerItem::copy() const
{
    return qobject_cast<TPlanungFahrstundeItem *>(EditCopy());
}

// Called only from the vehicle handler, which has already made sure that copy() is not null.
void TfrmPlanEditPlannerItem::fillKlassen(int keep)
{
    const auto *fahrzeug = TdmDataBase::Instance()->FindFahrzeug(copy()->FahrzeugOID());
    BeginUpdate();
    FillKlassenComboBox(cbKlasse, fahrzeug ? fahrzeug->Klassen() : 0);
    SelectPickerValue(cbKlasse, keep);
    EndUpdate();
    // The class handler is mute during the refill, so the class now selected is written to the
    // item here. Otherwise the item could keep a class of the previous vehicle.
    copy()->SetKlasse(GetSelectedKlasse(cbKlasse));
}

void TfrmPlanEditPlannerItem::SetDataObject(QObject *value)
{
    TfrmCustomSimpleDialog::SetDataObject(value);
    TPlanungFahrstundeItem *item = copy();
    if (!item)
        return;
    BeginUpdate();
    FillFahrzeugPicker(lcbFahrzeug, false);
    SelectPickerValue(lcbFahrzeug, item->FahrzeugOID(), false);
    FillFahrtartPicker(lcbFahrtart);
    SelectPickerValue(lcbFahrtart, item->Fahrtart(), false);
    const auto *fahrzeug = TdmDataBase::Instance()->FindFahrzeug(item->FahrzeugOID());
    FillKlassenComboBox(cbKlasse, fahrzeug ? fahrzeug->Klassen() : 0);
    // The class can be selected only after the list has been filled for the item's own vehicle.
    SelectPickerValue(cbKlasse, item->Klasse(), false);
    EndUpdate();
}

bool TfrmPlanEditPlannerItem::ValidateInput()
{
    const TPlanungFahrstundeItem *item = copy();
    TMessageWindow msg;
    msg.AddLine(QString::fromUtf16(InputErrorHeader));
    const QString format = QString::fromUtf16(MsgFieldEmpty);
    if (item->FahrzeugOID().trimmed().isEmpty())
        msg.AddBulletFmt(format, { u"Fahrzeug"_s });
    // Class 0 counts as no class. The empty fields are collected first, so that one message names
    // them together.
    if (item->Klasse() == 0)
        msg.AddBulletFmt(format, { u"Klasse"_s });
    if (item->Fahrtart().isEmpty())
        msg.AddBulletFmt(format, { u"Fahrtart"_s });
    if (msg.BulletCount() == 0)
        return true;
    msg.ShowError();
    return false;
}
