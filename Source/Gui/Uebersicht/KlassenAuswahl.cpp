/*
 * Fills and sets up the inputs of the overview's edit dialogs. Fill writes the class box and a
 * parallel list of class ordinals in the same pass, and KlasseAt later turns a box index back into
 * a class through that list, so the box must not be refilled by other means.
 */
#include "Gui/Uebersicht/KlassenAuswahl.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "Models/u_KlassenManager.h"
#include "Platform/Rtl/Color.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/ObjectDataSet.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QDoubleSpinBox>

int TKlassenAuswahl::Fill(TcxComboBox *box, int klassen, int klasse)
{
    FKlassen.clear();
    QStringList names;
    for (int k = 1; k <= MaxKlasseOrdinal; ++k) {
        const auto typ = static_cast<TFSKlasse>(k);
        const TKlasse *entry = KlassenManager().Klassen()->FindKlasse(typ);
        if ((klassen & KlasseBit(typ)) && entry && entry->Aktiv()) {
            FKlassen << k;
            names << KlassenManager().GetKlasseName(typ);
        }
    }
    box->SetItems(names);
    // A class that is inactive or outside the set gives -1, and KlasseAt(-1) yields 0. With
    // ordinals 2 and 5 listed, klasse 5 gives index 1 and klasse 3 gives -1.
    int index = static_cast<int>(FKlassen.indexOf(klasse));
    if (index < 0 && FKlassen.size() == 1)
        index = 0;
    box->SetItemIndex(index);
    return KlasseAt(index);
}

void ShowUnitMultiple(TcxSpinEdit *spin, int unit)
{
    // The test for unit <= 0 comes first and keeps the modulo from dividing by zero. With unit 45,
    // 90 stays plain and 100 is coloured.
    const bool whole = unit <= 0 || static_cast<int>(spin->Value()) % unit == 0;
    spin->SpinBox()->setStyleSheet(whole
            ? QString()
            : QStringLiteral("QDoubleSpinBox { background: %1; }")
                  .arg(ColorToQColor(GetOptions().Farben()->InfoFarbeGelb()).name()));
}

void SetUpDauerEdit(TcxSpinEdit *spin)
{
    spin->SetRange(0, 900);
    spin->SetIncrement(15);
    spin->SetLargeIncrement(45);
    spin->SetSuffix(QStringLiteral(" min"));
}

bool ConfirmStartzeit(TtiRecordDataSet *record)
{
    if (record->FieldValue(QStringLiteral("Start")).toDouble() != 0)
        return true;
    if (ShowMessageDlg(QStringLiteral("Der Startzeit wurde noch kein gültiger Wert zugewiesen.\r\n"
                                      "Wollen Sie die Uhrzeit 00:00 als Startzeit übernehmen?"),
            mtConfirmation, mbYes | mbNo)
        != mrYes)
        return false;
    record->SetFieldValue(QStringLiteral("Start"), NonZeroTime(0));
    return true;
}

TcxLookupComboBox *NewSortedLookup(const QString &name, QWidget *parent)
{
    auto *box = new TcxLookupComboBox(parent);
    box->setObjectName(name);
    box->Properties().Sorted = true;
    return box;
}
