#include "Gui/Uebersicht/KlassenAuswahl.h"

#include "Models/u_KlassenManager.h"
#include "Platform/Widgets/Edits.h"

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
