/*
 * Fills in the instructor of a lesson that is being inserted into the day plan. The picker is
 * filled from the cached instructors each time ShowFirstField runs, a choice the user makes goes
 * straight into the edit copy, and ValidateFirstField reports it when the instructor is missing.
 */
#include "Gui/Planung/frm_TPlanFahrlehrerQuickInsert.h"

#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Gui/Planung/frm_CustomPlanung.h"
#include "Gui/Planung/u_PlanungPickers.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_MainBOM.h"
#include "Models/u_PlanungBOM.h"
#include "Platform/Widgets/Edits.h"

using namespace Qt::StringLiterals;

TfrmTPlanFahrlehrerQuickInsert::TfrmTPlanFahrlehrerQuickInsert(QWidget *owner)
    : TfrmCustomPlanQuickInsert(owner)
    , lcbFahrlehrer(NewPicker(u"lcbFahrlehrer"_s, this))
{
    setWindowTitle(u"Tagesplanung - Eintrag eingeben"_s);
    BuildLayout([this](ILayoutBuilder &b) { b.AddItem(lcbFahrlehrer, u"Fahrlehrer:"_s).ControlWidth(200); });
    connect(lcbFahrlehrer, &TcxCustomEdit::EditValueChanged, this, [this] {
        // Changes during an update are skipped, so setting the picker from the edit copy under an
        // update does not write back into it.
        if (!IsUpdating() && Copy())
            Copy()->SetFahrlehrerOID(PickedKey(lcbFahrlehrer));
    });
}

void TfrmTPlanFahrlehrerQuickInsert::FormCreate()
{
    StorePlacementIn(u"TPlanFahrlehrerQuickInsert"_s);
}

// Active instructors who teach one of the classes the training is trained in (applied for or
// included in one applied for, as the plan's training list offers it).
void TfrmTPlanFahrlehrerQuickInsert::ShowFirstField()
{
    TdmDataBase *dm = TdmDataBase::Instance();
    const TAusbildung *ausbildung = dm->FindAusbildung(Copy()->AusbildungOID());
    // Classes are bit masks and an instructor fits when both masks share a bit. An unknown
    // training gives 0, which shares a bit with nobody, so no instructor is offered.
    const int klassen
        = ausbildung ? KlassenManager().KlassenMitEinschluss(ausbildung->KlassenBeantragt()) : 0;
    lcbFahrlehrer->ClearItems();
    const TFahrlehrerList *list = dm->Cached<TFahrlehrerList>();
    for (int i = 0; i < list->Count(); ++i)
        if (const TFahrlehrer *f = list->GetItems(i); f && f->Aktiv() && (f->Klassen() & klassen) != 0)
            lcbFahrlehrer->AddItem(f->Caption(), -1, f->OIDAsString());
    SelectPickerValue(lcbFahrlehrer, Copy()->FahrlehrerOID(), false);
    // The fast buttons step by a third of the default length, in whole 5 minutes.
    speDauer->SetLargeIncrement(
        RoundDownToStepMultiple(TfrmCustomPlanung::DefaultFahrstundeDauer(Copy()->Fahrtart()), 3, 5));
}

void TfrmTPlanFahrlehrerQuickInsert::ValidateFirstField(TMessageWindow &msg) const
{
    // Both sides must hold an instructor: the picker what is shown, the copy what is passed on. A
    // value of blanks in the copy counts as empty.
    if (PickedKey(lcbFahrlehrer).isEmpty() || Copy()->FahrlehrerOID().trimmed().isEmpty())
        msg.AddBulletFmt(QString::fromUtf16(MsgFieldEmpty), { u"Fahrlehrer"_s });
}
