#include "Models/u_LeitfadenBOM.h"

#include "Containers/TreeMaps.h"
#include "Models/u_MasterRowUses.h"
#include "Platform/Rtl/Ansi.h"

using namespace Qt::StringLiterals;

bool TLeitfaden::CanDelete(bool showMessage) const
{
    return CanDeleteMaster(u"LEITFADEN"_s, OIDAsString(), showMessage);
}

void TLeitfaden::SetLayoutSource(const QString &value)
{
    FLayoutSourceRead = true;
    SetDirtyField(*this, FLayoutSource, value);
}

void TLeitfaden::Assign(const TPerObjAbs &source)
{
    TCustomDBObject::Assign(source);
    if (const auto *other = qobject_cast<const TLeitfaden *>(&source)) {
        // a list's row holds no layout: the one held here belonged to the row it replaces
        FLayoutSource = other->FLayoutSource;
        FLayoutSourceRead = other->FLayoutSourceRead;
    }
}

bool TLeitfaden::HoldsWholeRecord() const
{
    return FLayoutSourceRead && TCustomDBObject::HoldsWholeRecord();
}

QByteArray TLeitfaden::LayoutSourceBytes() const
{
    return ToAnsi(FLayoutSource);
}

void TLeitfaden::SetLayoutSourceBytes(const QByteArray &bytes)
{
    SetLayoutSource(FromAnsi(bytes));
}

QString TLeitfaden::GetLayoutSourceEncoded() const
{
    return FLayoutSource.isEmpty() ? QString() : EncodeBase64Lines(LayoutSourceBytes());
}

void TLeitfaden::SetLayoutSourceEncoded(const QString &text)
{
    SetLayoutSourceBytes(DecodeBase64Lenient(text));
}

void TLeitfaden::ReadLayoutSource()
{
    ExecuteVisitorGroup(u"ReadLeitfadenLayoutSource"_s, this);
}

void TLeitfaden::UpdateLayoutSource()
{
    ExecuteVisitorGroup(u"UpdateLeitfadenLayoutSource"_s, this);
}

// --- the point index -----------------------------------------------------------------------------

TLeitfadenPunktList::TLeitfadenPunktList(QObject *owner)
    : TCustomDBObjectList(owner)
    , FIndex(std::make_unique<TAVLMap>())
{
    // the data are the list's points: the map must not free (or copy) them, so it owns
    // nothing and its string keys are released by ClearPunktIndex
    FIndex->SetOwnsData(false);
}

TLeitfadenPunktList::~TLeitfadenPunktList()
{
    ClearPunktIndex();
}

void TLeitfadenPunktList::IndexPunkt(TLeitfadenPunkt *punkt)
{
    TVarValue key = VarRecOf(punkt->LeitfadenPunktOID());
    const TVarValue datum = VarRecOf(static_cast<QObject *>(punkt));
    TMapNode node;
    if (FIndex->Find(key, node))
        FIndex->SetDatumRaw(node, datum);
    else
        FIndex->InsertRaw(key.Release(), datum);
}

TLeitfadenPunkt *TLeitfadenPunktList::FindPunkt(const QString &leitfadenPunktOID) const
{
    TMapNode node;
    if (!FIndex->Find(VarRecOf(leitfadenPunktOID), node))
        return nullptr;
    TVarRec datum;
    FIndex->GetDatum(node, datum);
    return static_cast<TLeitfadenPunkt *>(datum.VObject);
}

int TLeitfadenPunktList::PunktIndexCount() const
{
    return FIndex->Count();
}

void TLeitfadenPunktList::ClearPunktIndex()
{
    // the keys are freed only after the walk and the clear, which may still compare them
    QList<TVarRec> keys;
    for (TMapNode node = FIndex->First(); FIndex->IsValid(node); node = FIndex->Next()) {
        TVarRec key;
        FIndex->GetKey(node, key);
        keys << key;
    }
    FIndex->Clear();
    for (TVarRec &key : keys)
        FreeVarRec(key);
}
