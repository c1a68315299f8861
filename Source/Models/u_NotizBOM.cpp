#include "Models/u_NotizBOM.h"

TNotiz::TNotiz(QObject *owner)
    : TCustomDBObject(owner)
    , FErstelltAm(Now())
    , FGeaendertAm(FErstelltAm)
{
}

void TNotiz::SetNotiztext(const QString &value)
{
    FNotiztextLoaded = true;
    SetDirtyField(*this, FNotiztext, value);
}

void TNotiz::LoadNotiztext(const QString &text)
{
    FNotiztext = text;
    FNotiztextLoaded = true;
}
