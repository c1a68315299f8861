/*
 * Implements the delete check and the setters of the training type's stored values, each passing
 * object and field to SetDirtyField so that a change can mark the object for saving.
 */
#include "Models/u_AusbildungsartBOM.h"

#include "Models/u_DirtyField.h"
#include "Models/u_MasterRowUses.h"
#include "Platform/Widgets/u_MessageWindow.h"

using namespace Qt::StringLiterals;

TAusbildungsart::TAusbildungsart(QObject *owner)
    : TCustomDBObject(owner)
{
}

bool TAusbildungsart::CanDelete(bool showMessage) const
{
    // Names the master table and this row's OID; the shared helper does the counting and shows the
    // message.
    return CanDeleteMaster(u"AUSBILDUNGSART"_s, OIDAsString(), showMessage);
}

// Reading a row uses these setters too, so the row mapping has to reset the object's state after
// its last call.
void TAusbildungsart::SetAktiv(bool v)
{
    SetDirtyField(*this, FAktiv, v);
}
void TAusbildungsart::SetName(const QString &v)
{
    SetDirtyField(*this, FName, v);
}
void TAusbildungsart::SetMindestalter(int v)
{
    SetDirtyField(*this, FMindestalter, v);
}
void TAusbildungsart::SetPraxisvorlauf(int v)
{
    SetDirtyField(*this, FPraxisvorlauf, v);
}
void TAusbildungsart::SetTheorievorlauf(int v)
{
    SetDirtyField(*this, FTheorievorlauf, v);
}
void TAusbildungsart::SetVorgabenAktiv(bool v)
{
    SetDirtyField(*this, FVorgabenAktiv, v);
}
void TAusbildungsart::SetAusbildungsvertragOID(const QString &v)
{
    SetDirtyField(*this, FAusbildungsvertragOID, v);
}
void TAusbildungsart::SetZusatzvertrag1OID(const QString &v)
{
    SetDirtyField(*this, FZusatzvertrag1OID, v);
}
void TAusbildungsart::SetZusatzvertrag2OID(const QString &v)
{
    SetDirtyField(*this, FZusatzvertrag2OID, v);
}
void TAusbildungsart::SetBemerkung(const QString &v)
{
    SetDirtyField(*this, FBemerkung, v);
}
void TAusbildungsart::SetPosIndex(int v)
{
    SetDirtyField(*this, FPosIndex, v);
}
