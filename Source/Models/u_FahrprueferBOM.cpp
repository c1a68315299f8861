/*
 * Gives examiners their caption, their check before a delete and their sort order.
 */
#include "Models/u_FahrprueferBOM.h"

#include "Core/u_Utilities.h"
#include "Models/u_BOMSupport.h"
#include "Models/u_MasterRowUses.h"

using namespace Qt::StringLiterals;

QString TFahrpruefer::Caption() const
{
    return FormatNameCaption(FVorname, FNachname, QString());
}

bool TFahrpruefer::CanDelete(bool showMessage) const
{
    return CanDeleteMaster(u"FAHRPRUEFER"_s, OIDAsString(), showMessage);
}

void TFahrprueferList::SortByCaption()
{
    // Compares character codes without regard to locale, so a name starting with Ä comes after one
    // with Z.
    SortPerObjList<TFahrpruefer>(*this, [](const TFahrpruefer *a, const TFahrpruefer *b) {
        return QString::compare(a->Caption(), b->Caption(), Qt::CaseInsensitive);
    });
}
