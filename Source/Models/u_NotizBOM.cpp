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

void TNotiz::Assign(const TPerObjAbs &source)
{
    TCustomDBObject::Assign(source);
    if (const auto *other = qobject_cast<const TNotiz *>(&source)) {
        // a list's row holds no text: the one held here belonged to the row it replaces
        FNotiztext = other->FNotiztext;
        FNotiztextLoaded = other->FNotiztextLoaded;
    }
}
