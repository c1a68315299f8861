/*
 * Asks for the day of a lesson and accepts only days in the calendar week of the day it was opened
 * with. ShowFirstField works out that week's bounds, the editor writes each chosen day into the
 * copy, and ValidateFirstField checks the copy against the bounds.
 */
#include "Gui/Planung/frm_WPlanFahrlehrerQuickInsert.h"

#include "Core/u_Utilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_PlanungBOM.h"
#include "Platform/Widgets/Edits.h"

using namespace Qt::StringLiterals;

TfrmWPlanFahrlehrerQuickInsert::TfrmWPlanFahrlehrerQuickInsert(QWidget *owner)
    : TfrmCustomPlanQuickInsert(owner)
    , edtDatum(new TcxDateEdit(this))
{
    setWindowTitle(u"Wochenplanung - Eintrag eingeben"_s);
    edtDatum->setObjectName(u"edtDatum"_s);
    BuildLayout([this](ILayoutBuilder &b) { b.AddItem(edtDatum, u"Datum:"_s).ControlWidth(110); });
    connect(edtDatum, &TcxCustomEdit::EditValueChanged, this, [this] {
        if (!IsUpdating() && Copy() && edtDatum->Date() != NoDate)
            Copy()->SetDatum(DateOf(edtDatum->Date()));
    });
}

void TfrmWPlanFahrlehrerQuickInsert::FormCreate()
{
    StorePlacementIn(u"WPlanFahrlehrerQuickInsert"_s);
}

void TfrmWPlanFahrlehrerQuickInsert::ShowFirstField()
{
    const TDateTime tag = DateOf(Copy()->Datum());
    const int dayOfWeek = ToQDate(tag).dayOfWeek(); // Monday 1 ... Sunday 7
    // For a Thursday, day 4, the week starts three days earlier and ends three days later, on the
    // Sunday.
    FWocheVon = tag - (dayOfWeek - 1);
    FWocheBis = FWocheVon + 6;
    edtDatum->SetDate(tag);
}

void TfrmWPlanFahrlehrerQuickInsert::ValidateFirstField(TMessageWindow &msg) const
{
    // an emptied day leaves the copy on its old day: the editor itself is asked
    if (edtDatum->Date() == NoDate) {
        msg.AddBulletFmt(QString::fromUtf16(MsgFieldEmpty), { u"Datum"_s });
        return;
    }
    const TDateTime tag = DateOf(Copy()->Datum());
    // Bounds of 0 mean that ShowFirstField has not run; no day is accepted then.
    if (FWocheVon == 0 || FWocheBis == 0 || tag < FWocheVon || tag > FWocheBis)
        msg.AddBullet(u"Das Datum muss in der Kalenderwoche liegen!"_s);
}
