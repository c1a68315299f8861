/*
 * Edits one appointment on the copy held by the base dialog. The editors are bound to that copy,
 * and two handlers keep it consistent during input: a later begin pulls the end date along, and
 * "Ganztägig" clears and hides both times. Both handlers work on the copy first and then refresh
 * the editors concerned. ValidateInput finally checks what the handlers do not prevent, such as an
 * end date set before the begin.
 */
#include "Gui/Termine/frm_Termin.h"

#include "Core/u_Utilities.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_TerminBOM.h"

#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

TfrmTermin::TfrmTermin(QWidget *owner)
    : TfrmCustomSimpleDialog(owner)
    , edtBetreff(new TcxTITextEdit(this))
    , edtBeginnDatum(new TcxTIDateEdit(this))
    , edtBeginnZeit(new TcxTITimeEdit(this))
    , edtEndeDatum(new TcxTIDateEdit(this))
    , edtEndeZeit(new TcxTITimeEdit(this))
    , chkGanztaegig(new TcxCheckBox(u"Ganztägig"_s, this))
    , memBemerkung(new TcxTIMemo(this))
{
    setWindowTitle(u"Termin"_s);
    edtBetreff->setObjectName(u"edtBetreff"_s);
    edtBetreff->SetMaxLength(100);
    edtBeginnDatum->setObjectName(u"edtBeginnDatum"_s);
    // Writes the date to the copy as soon as it changes; edtBeginnDatumChanged relies on this when
    // it reads the new begin from the copy and not from the editor.
    edtBeginnDatum->SetImmediatePost(true);
    edtBeginnZeit->setObjectName(u"edtBeginnZeit"_s);
    edtEndeDatum->setObjectName(u"edtEndeDatum"_s);
    edtEndeDatum->SetImmediatePost(true);
    edtEndeZeit->setObjectName(u"edtEndeZeit"_s);
    chkGanztaegig->setObjectName(u"chkGanztaegig"_s);
    memBemerkung->setObjectName(u"memBemerkung"_s);

    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(edtBetreff, u"Betreff:"_s).AlignHorzClient().ControlWidth(330);
    b->BeginRowGroup();
    b->AddItem(edtBeginnDatum, u"Beginnt um:"_s).ControlWidth(110);
    // The layout item is kept, not just the editor, because showTimes hides and shows the times
    // through it.
    FBeginnZeitItem = b->AddItem(edtBeginnZeit, {}).ControlWidth(70).Item();
    b->AddItem(chkGanztaegig, {}).AlignVert(avCenter);
    FitCheckBoxWidth(chkGanztaegig);
    b->EndGroup();
    b->BeginRowGroup();
    b->AddItem(edtEndeDatum, u"Endet um:"_s).ControlWidth(110);
    FEndeZeitItem = b->AddItem(edtEndeZeit, {}).ControlWidth(70).Item();
    b->EndGroup();
    b->AddItem(memBemerkung, {}).AlignHorzClient().AlignVertClient().ControlHeight(120);
    b->EndGroup();
    b->FormSizeable();
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(b->LayoutControl());

    connect(edtBeginnDatum, &TcxCustomEdit::EditValueChanged, this, [this] { edtBeginnDatumChanged(); });
    connect(chkGanztaegig, &TcxCustomEdit::EditValueChanged, this, [this] { chkGanztaegigChanged(); });
}

void TfrmTermin::FormCreate()
{
    StorePlacementIn(u"Termin"_s);
}

TTermin *TfrmTermin::copy() const
{
    return qobject_cast<TTermin *>(EditCopy());
}

void TfrmTermin::SetDataObject(QObject *value)
{
    TfrmCustomSimpleDialog::SetDataObject(value);
    TTermin *termin = copy();
    if (!termin)
        return;
    // Binding and ticking the box can raise EditValueChanged. Under this lock the handlers return
    // at once, so merely opening an appointment alters none of its values.
    BeginUpdate();
    edtBetreff->DataBinding()->Bind(termin, u"Betreff"_s);
    edtBeginnDatum->DataBinding()->Bind(termin, u"BeginnDatum"_s);
    edtBeginnZeit->DataBinding()->Bind(termin, u"BeginnZeit"_s);
    edtEndeDatum->DataBinding()->Bind(termin, u"EndeDatum"_s);
    edtEndeZeit->DataBinding()->Bind(termin, u"EndeZeit"_s);
    memBemerkung->DataBinding()->Bind(termin, u"Bemerkung"_s);
    // Both times must be zero: 0 and 0 tick the box, while 0 and 0.5, midnight to noon, count as
    // an appointment with times.
    const bool ganztaegig = IsZeroDateTime(termin->BeginnZeit()) && IsZeroDateTime(termin->EndeZeit());
    chkGanztaegig->SetChecked(ganztaegig);
    // Called directly, since the handler of the check box does nothing during the update.
    showTimes(!ganztaegig);
    EndUpdate();
}

void TfrmTermin::showTimes(bool visible)
{
    FBeginnZeitItem->SetVisible(visible);
    FEndeZeitItem->SetVisible(visible);
}

void TfrmTermin::edtBeginnDatumChanged()
{
    TTermin *termin = copy();
    if (IsUpdating() || !termin)
        return;
    const TDateTime beginn = termin->BeginnDatum(); // posted at once
    // Only a begin after the end moves the end: with the end on 45008, a begin of 45010 sets the
    // end to 45010, while a begin of 45005 leaves it and the appointment grows longer.
    if (beginn <= termin->EndeDatum())
        return;
    termin->SetEndeDatum(beginn);
    // The line above changed only the copy; this brings the new date into the editor.
    edtEndeDatum->DataBinding()->RefreshEditor();
}

void TfrmTermin::chkGanztaegigChanged()
{
    TTermin *termin = copy();
    if (IsUpdating() || !termin)
        return;
    const bool ganztaegig = chkGanztaegig->Checked();
    if (ganztaegig) {
        // The former times are not kept. Unticking the box shows the editors again with zero
        // times, and if both stay zero the appointment opens as "Ganztägig" next time.
        termin->SetBeginnZeit(0);
        termin->SetEndeZeit(0);
        edtBeginnZeit->DataBinding()->RefreshEditor();
        edtEndeZeit->DataBinding()->RefreshEditor();
    }
    showTimes(!ganztaegig);
}

bool TfrmTermin::ValidateInput()
{
    const TTermin *termin = copy();
    if (!termin)
        return true;
    TMessageWindow msg;
    msg.AddLine(QString::fromUtf16(InputErrorHeader));
    // A subject of blanks only counts as empty.
    if (termin->Betreff().trimmed().isEmpty())
        msg.AddBulletFmt(QString::fromUtf16(MsgFieldEmpty), { u"Betreff"_s });
    // an emptied date editor leaves no day: such an appointment would be shown on no day
    const bool ohneBeginn = termin->BeginnDatum() <= 0;
    // The missing days are noted separately so that the comparisons below can leave them out: an
    // emptied end date gives one message and not a second one about the order of the dates.
    const bool ohneEnde = termin->EndeDatum() <= 0;
    if (ohneBeginn)
        msg.AddBulletFmt(QString::fromUtf16(MsgFieldEmpty), { u"Beginnt um"_s });
    if (ohneEnde)
        msg.AddBulletFmt(QString::fromUtf16(MsgFieldEmpty), { u"Endet um"_s });
    if (!ohneBeginn && !ohneEnde && termin->BeginnDatum() > termin->EndeDatum())
        msg.AddBullet(u"- Datum \"Ende\" darf nicht kleiner als Datum \"Beginn\" sein!"_s);
    // The times are compared only when both dates fall on the same day. From 22:00 to 02:00 of the
    // next day passes, from 14:00 to 13:00 on one day is refused, and equal times pass, which
    // includes the two zeros of "Ganztägig".
    if (!ohneBeginn && !ohneEnde && std::trunc(termin->BeginnDatum()) == std::trunc(termin->EndeDatum())
        && termin->BeginnZeit() > termin->EndeZeit())
        msg.AddBullet(u"- Zeit \"Ende\" darf hier nicht kleiner als Zeit \"Beginn\" sein!"_s);
    if (msg.BulletCount() == 0)
        return true;
    // The checks above only collect, so the user sees every complaint in one message.
    msg.ShowError();
    // The focus moves only for an empty subject; with other errors it is not changed here.
    if (termin->Betreff().trimmed().isEmpty())
        edtBetreff->setFocus();
    return false;
}
