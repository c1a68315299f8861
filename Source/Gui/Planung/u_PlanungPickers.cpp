/*
 * Creates, fills and reads the combo boxes of the plans. Each fill empties the combo and adds one
 * entry per cached object, with a key text as its value; SelectPickerValue and PickedKey then set
 * and read the choice through that value, so callers need not know the positions.
 */
#include "Gui/Planung/u_PlanungPickers.h"

#include "DataModules/dm_DataBase.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_FahrzeugBOM.h"
#include "Platform/Widgets/Edits.h"

namespace {

// L is a cached list type whose items offer Aktiv, Caption and OIDAsString. Null items are
// skipped.
template <class L>
void fillFromCache(TcxImageComboBox *combo, bool onlyActive, const QString &keinerText = {})
{
    combo->ClearItems();
    if (!keinerText.isEmpty())
        combo->AddItem(keinerText, -1, QString());
    const L *list = TdmDataBase::Instance()->Cached<L>();
    for (int i = 0; i < list->Count(); ++i)
        if (const auto *obj = list->GetItems(i); obj && (!onlyActive || obj->Aktiv()))
            combo->AddItem(obj->Caption(), -1, obj->OIDAsString());
}

} // namespace

TcxImageComboBox *NewPicker(const QString &name, QWidget *parent)
{
    auto *combo = new TcxImageComboBox(parent);
    combo->setObjectName(name);
    return combo;
}

QString PickedKey(const TcxImageComboBox *combo)
{
    // No choice and a chosen keinerText entry both give an empty text.
    return combo->ItemIndex() < 0 ? QString() : combo->EditValue().toString();
}

void SelectPickerValue(TcxImageComboBox *combo, const QVariant &value, bool fallbackToFirst)
{
    // With equal values the first entry wins.
    for (int i = 0; i < combo->ItemCount(); ++i)
        if (combo->ItemAt(i).Value == value) {
            combo->SetItemIndex(i);
            return;
        }
    // An empty combo gets -1 even with fallbackToFirst.
    combo->SetItemIndex(fallbackToFirst && combo->ItemCount() > 0 ? 0 : -1);
}

void FillFahrzeugPicker(TcxImageComboBox *combo, bool onlyActive)
{
    fillFromCache<TFahrzeugList>(combo, onlyActive);
}

void FillFahrlehrerPicker(TcxImageComboBox *combo, bool onlyActive, const QString &keinerText)
{
    fillFromCache<TFahrlehrerList>(combo, onlyActive, keinerText);
}

void FillFahrschulePicker(TcxImageComboBox *combo)
{
    // Inactive schools are listed too.
    fillFromCache<TFahrschuleList>(combo, false);
}

void FillFahrtartPicker(TcxImageComboBox *combo)
{
    combo->ClearItems();
    const TLkpPraxisFahrtartList &fahrtarten = TdmDataBase::Instance()->LkpPraxisFahrtart();
    for (int i = 0; i < fahrtarten.Count(); ++i) {
        const auto *f = fahrtarten.ItemAs<TLkpCustomItem>(i);
        combo->AddItem(f->Name(), -1, f->InternalKey());
    }
}
