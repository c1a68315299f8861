/*
 * Edits start and length of a practical lesson in a small dialog and writes each change by the
 * user straight into the edited copy. Derived dialogs put one field of their own above these two
 * through BuildLayout, and fill and check it in ShowFirstField and ValidateFirstField. Loading
 * runs between BeginUpdate and EndUpdate, so filling the controls does not write back.
 * ValidateInput then tests the copy, not the controls.
 */
#include "Gui/Planung/frm_CustomPlanQuickInsert.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Gui/Planung/frm_CustomPlanung.h"
#include "Models/u_PlanungBOM.h"
#include "Platform/Rtl/Color.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/Forms.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmCustomPlanQuickInsert::TfrmCustomPlanQuickInsert(QWidget *owner)
    : TfrmCustomSimpleDialog(owner)
    , edtStart(new TcxTimeEdit(this))
    , speDauer(new TcxSpinEdit(this))
{
    edtStart->setObjectName(u"edtStart"_s);
    edtStart->SetMinuteStep(5);
    speDauer->setObjectName(u"speDauer"_s);
    speDauer->SetRange(0, 900);
    speDauer->SetIncrement(15);
    // The fast buttons ("«" and "»") step as Page Up and Page Down do.
    speDauer->SetLargeIncrement(45);
    speDauer->AddButton(u"«"_s);
    speDauer->AddButton(u"»"_s);
    // Index 0 takes the large step away, the other button adds it: from 90, the first gives 45 and
    // the second 135.
    speDauer->OnButtonClick = [this](int index) {
        const double step = speDauer->LargeIncrement();
        speDauer->SpinBox()->setValue(speDauer->Value() + (index == 0 ? -step : step));
    };
    // IsUpdating keeps a value being loaded from being written back; Copy is null while no lesson
    // is edited.
    connect(edtStart, &TcxCustomEdit::EditValueChanged, this, [this] {
        if (!IsUpdating() && Copy())
            Copy()->SetStart(NonZeroTime(edtStart->EditValue().toDouble()));
    });
    // The colour follows each change, also one made while loading; only the write to the copy is
    // skipped then.
    connect(speDauer, &TcxCustomEdit::EditValueChanged, this, [this] {
        colourDauer();
        if (!IsUpdating() && Copy())
            Copy()->SetDauer(int(speDauer->Value()));
    });
}

// addFirst runs inside the open frame, so it must close the groups it opens itself. Call this
// once: the client area gets its layout here.
void TfrmCustomPlanQuickInsert::BuildLayout(const std::function<void(ILayoutBuilder &)> &addFirst)
{
    auto *minuten = new QLabel(u"min"_s, this);
    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    addFirst(*b);
    b->AddItem(edtStart, u"Start:"_s).ControlWidth(80);
    b->BeginRowGroup();
    b->AddItem(speDauer, u"Dauer:"_s).ControlWidth(140);
    b->AddItem(minuten, {});
    b->EndGroup();
    b->EndGroup();
    b->FormAutoSize();
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(b->LayoutControl());
    // the window is as narrow as its fields: its title sets the least width
    b->LayoutControl()->setMinimumWidth(TitleBarWidth(this));
}

TPlanungFahrstundeItem *TfrmCustomPlanQuickInsert::Copy() const
{
    return qobject_cast<TPlanungFahrstundeItem *>(EditCopy());
}

void TfrmCustomPlanQuickInsert::SetDataObject(QObject *value)
{
    TfrmCustomSimpleDialog::SetDataObject(value);
    const TPlanungFahrstundeItem *item = Copy();
    if (!item)
        return;
    BeginUpdate();
    ShowFirstField();
    edtStart->SetEditValue(item->Start());
    speDauer->SetEditValue(item->Dauer());
    EndUpdate();
    // Called here too, so the colour is right even if loading did not change the number shown.
    colourDauer();
}

// Lengths that are no multiple of the normal lesson stand out in yellow.
void TfrmCustomPlanQuickInsert::colourDauer()
{
    const int normal = GetOptions().NormalFahrstundendauer;
    const int dauer = int(speDauer->Value());
    QPalette palette = speDauer->SpinBox()->palette();
    // With a normal length of 45, a length of 90 keeps the plain colour and 60 turns yellow. The
    // test for a positive normal length also prevents a division by zero.
    palette.setColor(QPalette::Base,
        normal > 0 && dauer % normal == 0 ? QApplication::palette().color(QPalette::Base)
                                          : ColorToQColor(GetOptions().Farben()->InfoFarbeGelb()));
    speDauer->SpinBox()->setPalette(palette);
}

bool TfrmCustomPlanQuickInsert::ValidateInput()
{
    const TPlanungFahrstundeItem *item = Copy();
    TMessageWindow msg;
    msg.AddLine(QString::fromUtf16(InputErrorHeader));
    ValidateFirstField(msg);
    // A length of 0 gets its own message, because it could pass the test of the hours. The header
    // is a line and not a bullet, so BulletCount counts errors only.
    if (item->Dauer() == 0)
        msg.AddBulletFmt(QString::fromUtf16(MsgFieldInvalid), { u"Dauer"_s });
    else if (!TfrmCustomPlanung::LiesInEinteilung(
                 TfrmCustomPlanung::MinutesOfTime(item->Start()), item->Dauer()))
        msg.AddBullet(TfrmCustomPlanung::EinteilungMessage()); // the plan could not show it
    if (msg.BulletCount() == 0)
        return true;
    msg.ShowError();
    return false;
}
