/*
 * Edits one task on a copy while the stored object keeps its old values. SetDataObject binds the
 * editors to the copy, so input lands there directly. ValidateInput then compares the copy with
 * the stored task, asks before a finished task is changed, and checks the fields. Only when it
 * returns true does the inherited OK carry the copy back.
 */
#include "Gui/Termine/frm_Aufgabe.h"

#include "Core/u_Utilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_AufgabeBOM.h"

#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

TfrmAufgabe::TfrmAufgabe(QWidget *owner)
    : TfrmCustomSimpleDialog(owner)
    , edtBetreff(new TcxTITextEdit(this))
    , edtBeginnVorlage(new TcxTIDateEdit(this))
    , edtFaelligkeitAm(new TcxTIDateEdit(this))
    , chkErledigt(new TcxTICheckBox(u"Erledigt"_s, this))
    , memBemerkung(new TcxTIMemo(this))
    , lblInfo(new QLabel(this))
{
    setWindowTitle(u"Aufgabe"_s);
    edtBetreff->setObjectName(u"edtBetreff"_s);
    edtBetreff->SetMaxLength(100);
    edtBeginnVorlage->setObjectName(u"edtBeginnVorlage"_s);
    edtFaelligkeitAm->setObjectName(u"edtFaelligkeitAm"_s);
    chkErledigt->setObjectName(u"chkErledigt"_s);
    memBemerkung->setObjectName(u"memBemerkung"_s);
    lblInfo->setObjectName(u"lblInfo"_s);
    lblInfo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(edtBetreff, u"Betreff:"_s).AlignHorzClient().ControlWidth(330);
    b->BeginRowGroup();
    b->AddItem(edtBeginnVorlage, u"Vorlegen ab:"_s).ControlWidth(110);
    b->AddItem(edtFaelligkeitAm, u"Fälligkeit:"_s).ControlWidth(110);
    b->AddItem(chkErledigt, {}).AlignVert(avCenter);
    FitCheckBoxWidth(chkErledigt);
    b->EndGroup();
    b->AddItem(memBemerkung, {}).AlignHorzClient().AlignVertClient().ControlHeight(120);
    b->AddItem(lblInfo, {}).AlignHorzClient();
    b->EndGroup();
    b->FormSizeable();
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(b->LayoutControl());
}

void TfrmAufgabe::FormCreate()
{
    StorePlacementIn(u"Aufgabe"_s);
}

// Null when there is no copy or it is not a TAufgabe, so callers test the result before they use
// it.
TAufgabe *TfrmAufgabe::copy() const
{
    return qobject_cast<TAufgabe *>(EditCopy());
}

void TfrmAufgabe::SetDataObject(QObject *value)
{
    // Has to come first: the base call makes the copy that copy() returns and the editors are
    // bound to.
    TfrmCustomSimpleDialog::SetDataObject(value);
    TAufgabe *aufgabe = copy();
    if (!aufgabe)
        return;
    edtBetreff->DataBinding()->Bind(aufgabe, u"Betreff"_s);
    edtBeginnVorlage->DataBinding()->Bind(aufgabe, u"BeginnVorlage"_s);
    edtFaelligkeitAm->DataBinding()->Bind(aufgabe, u"FaelligkeitAm"_s);
    chkErledigt->DataBinding()->Bind(aufgabe, u"Erledigt"_s);
    memBemerkung->DataBinding()->Bind(aufgabe, u"Bemerkung"_s);
    // Filled once from the values at opening; unlike the editors this label is not bound and does
    // not follow later input.
    lblInfo->setText(BuildCreatedChangedText(aufgabe->ErstelltAm(), aufgabe->GeaendertAm()));
}

bool TfrmAufgabe::confirmChangedDoneTask(const TAufgabe &stored, const TAufgabe &edited)
{
    // The two dates are compared by calendar day, so a different time of day alone raises no
    // question.
    const bool changed = stored.Betreff() != edited.Betreff() || stored.Bemerkung() != edited.Bemerkung()
        || !IsSameCalendarDay(stored.FaelligkeitAm(), edited.FaelligkeitAm())
        || !IsSameCalendarDay(stored.BeginnVorlage(), edited.BeginnVorlage());
    // Asks only if the task was done before and still is. Ticking it off or reopening it in this
    // dialog passes without a question, whatever else was changed.
    if (!stored.Erledigt() || !edited.Erledigt() || !changed)
        return true;
    // The third button, Cancel, is the default, so a hasty Enter neither stores nor drops the
    // input. Cancel returns false with the modal result untouched, and the dialog stays open.
    const int answer = ShowMessageBox(
        u"Sie haben eine \"erledigte\" Aufgabe bearbeitet.\r\nWollen Sie die Änderungen speichern?"_s,
        mtWarning, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3);
    if (answer == IDNO)
        SetModalResult(mrCancel); // closes without storing anything
    return answer == IDYES;
}

bool TfrmAufgabe::ValidateInput()
{
    TAufgabe *aufgabe = copy();
    const auto *stored = qobject_cast<const TAufgabe *>(DataObject());
    if (!aufgabe || !stored)
        return true;
    // Comes before the field checks, so that answering No closes the dialog even when the input
    // would not pass them.
    if (!confirmChangedDoneTask(*stored, *aufgabe))
        return false;
    TMessageWindow msg;
    msg.AddLine(QString::fromUtf16(InputErrorHeader));
    if (aufgabe->Betreff().trimmed().isEmpty())
        msg.AddBulletFmt(QString::fromUtf16(MsgFieldEmpty), { u"Betreff"_s });
    // Truncation drops the time of day: presented from 45000.75 and due on 45000.0 is the same day
    // and passes, presented from 45001 and due on 45000 is refused.
    if (std::trunc(aufgabe->FaelligkeitAm()) < std::trunc(aufgabe->BeginnVorlage()))
        msg.AddBullet(u"- Beginn der Vorlage muß vor der Fälligkeit sein."_s);
    if (msg.BulletCount() > 0) {
        msg.ShowError();
        return false;
    }
    // Accepted: the inherited OK copies the copy back, with its change time.
    if (stored->ObjectState() != posCreate && IsModified())
        aufgabe->SetGeaendertAm(Now());
    return true;
}
