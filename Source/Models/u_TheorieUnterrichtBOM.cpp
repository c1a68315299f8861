#include "Models/u_TheorieUnterrichtBOM.h"

#include "Models/u_VisitorTemplates.h"

#include <cmath>

bool TTheorieUnterrichtUebersichtList::IsInZeitraum(TDateTime datum) const
{
    if (std::fabs(FDatumVon) < 1e-7 || std::fabs(FDatumBis) < 1e-7)
        return false;
    return FDatumVon <= datum && datum <= FDatumBis;
}

void TTheorieUnterrichtUebersichtList::Read()
{
    ReadListByGroup(*this, QStringLiteral("READ_THEORIEUNTERRICHT_UEBERSICHT"));
}
