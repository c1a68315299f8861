#include "Gui/Uebersicht/KlassenAuswahl.h"

#include "Core/u_Options.h"
#include "Models/u_KlassenManager.h"
#include "Platform/Rtl/Color.h"
#include "Platform/Widgets/Edits.h"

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
    int index = static_cast<int>(FKlassen.indexOf(klasse));
    if (index < 0 && FKlassen.size() == 1)
        index = 0;
    box->SetItemIndex(index);
    return KlasseAt(index);
}

void ShowUnitMultiple(TcxSpinEdit *spin, int unit)
{
    const bool whole = unit <= 0 || static_cast<int>(spin->Value()) % unit == 0;
    spin->SpinBox()->setStyleSheet(whole
            ? QString()
            : QStringLiteral("QDoubleSpinBox { background: %1; }")
                  .arg(ColorToQColor(GetOptions().Farben()->InfoFarbeGelb()).name()));
}

TcxLookupComboBox *NewSortedLookup(const QString &name, QWidget *parent)
{
    auto *box = new TcxLookupComboBox(parent);
    box->setObjectName(name);
    box->Properties().Sorted = true;
    return box;
}
