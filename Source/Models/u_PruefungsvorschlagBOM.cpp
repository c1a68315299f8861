/*
 * Turns exam kind filters into codes and starts the proposal list with today's date range.
 */
#include "Models/u_PruefungsvorschlagBOM.h"

#include "Models/u_VisitorTemplates.h"

QString PruefartFilterToCode(quint8 filter)
{
    static const char *const codes[] = { "T", "P", "F", "A", "V" };
    // 130 gives 2 and so "P"; 128 gives 0 and so an empty string.
    const int value = filter % 128;
    return value >= 1 && value <= 5 ? QString::fromLatin1(codes[value - 1]) : QString();
}

TPruefungsvorschlagList::TPruefungsvorschlagList(QObject *owner)
    : TCustomDBObjectList(owner)
    , FDatumVon(Today())
    , FDatumBis(Today())
{
}

void TPruefungsvorschlagList::Read()
{
    ReadListByGroup(*this, QStringLiteral("Pruefungsvorschlag_ReadList"));
}
