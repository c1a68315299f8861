#pragma once
// Training guides: a curriculum template whose tree of stages and points is stored as one
// opaque block (the guide manager's layout), and the done marks of its points per training.
#include "Models/u_CustomObjects.h"
#include "Models/u_DirtyField.h"
#include "Models/u_FahrlehrerRef.h"

#include <memory>

class TAVLMap;

class TLeitfaden : public TCustomDBObject
{
    Q_OBJECT
    // Declaration order is the order of exchange records.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Klassen READ Klassen WRITE SetKlassen)
    Q_PROPERTY(QString Bemerkung READ Bemerkung WRITE SetBemerkung)
    Q_PROPERTY(QString LayoutSource READ LayoutSource WRITE SetLayoutSource)
public:
    Q_INVOKABLE explicit TLeitfaden(QObject *owner = nullptr)
        : TCustomDBObject(owner)
    {
    }

    const QString &Name() const { return FName; }
    void SetName(const QString &value) { SetDirtyField(*this, FName, value); }
    /// The licence classes the guide is for: bit n = class ordinal n.
    int Klassen() const { return FKlassen; }
    void SetKlassen(int value) { SetDirtyField(*this, FKlassen, value); }
    const QString &Bemerkung() const { return FBemerkung; }
    void SetBemerkung(const QString &value) { SetDirtyField(*this, FBemerkung, value); }
    /// The layout's bytes, one Windows-1252 character per byte; read and written only by
    /// its own groups, so lists of guides stay small.
    const QString &LayoutSource() const { return FLayoutSource; }
    /// A layout set is held as read (IsLayoutSourceRead).
    void SetLayoutSource(const QString &value);
    QByteArray LayoutSourceBytes() const;
    void SetLayoutSourceBytes(const QByteArray &bytes);

    QString Caption() const override { return FName; }
    /// Copies the published properties; the layout only as far as source holds it.
    void Assign(const TPerObjAbs &source) override;
    /// The layout's read, which reads the whole row with it.
    QString RowReadGroup() const override { return QStringLiteral("ReadLeitfadenLayoutSource"); }
    /// Also holds the layout.
    bool HoldsWholeRecord() const override;
    /// Reads the row with its layout.
    void ReadRestOfRecord() override { ReadLayoutSource(); }
    /// Whether the object holds the stored layout, or one set on it; not after a list's read.
    bool IsLayoutSourceRead() const { return FLayoutSourceRead; }
    /// False while trainings have points of the guide ticked off, or when that cannot be
    /// counted; with showMessage says how many.
    bool CanDelete(bool showMessage) const;

    /// The layout as Base64 text in lines of 76 characters; empty for an empty layout.
    QString GetLayoutSourceEncoded() const;
    /// The layout decoded from its Base64 text.
    void SetLayoutSourceEncoded(const QString &text);
    /// Reads the layout with the row it belongs to, its version included ("ReadLeitfadenLayoutSource");
    /// a failed read raises.
    void ReadLayoutSource();
    /// Writes the layout of a changed guide ("UpdateLeitfadenLayoutSource"); a failed write raises.
    void UpdateLayoutSource();

private:
    QString FName;
    int FKlassen = 0;
    QString FBemerkung;
    QString FLayoutSource;
    bool FLayoutSourceRead = false;
};

class TLeitfadenList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TLeitfadenList(QObject *owner = nullptr)
        : TCustomDBObjectList(owner)
    {
    }
    TLeitfaden *GetItems(int index) const { return ItemAs<TLeitfaden>(index); }
    void Add(TLeitfaden *item) { TCustomDBObjectList::Add(item); }
    const QMetaObject *GetItemClass() const override { return &TLeitfaden::staticMetaObject; }
    QString GetVersionName() const override { return QStringLiteral("LEITFADEN"); }
};

/// The done mark of one point of a guide in one training.
class TLeitfadenPunkt : public TCustomDBObject
{
    Q_OBJECT
    // Declaration order is the order of exchange records.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString OwnerOID READ OwnerOID WRITE SetOwnerOID)
    Q_PROPERTY(QString LeitfadenOID READ LeitfadenOID WRITE SetLeitfadenOID)
    Q_PROPERTY(QString LeitfadenPunktOID READ LeitfadenPunktOID WRITE SetLeitfadenPunktOID)
    Q_PROPERTY(QString AusbildungOID READ AusbildungOID WRITE SetAusbildungOID)
    Q_PROPERTY(QString FahrlehrerOID READ FahrlehrerOID WRITE SetFahrlehrerOID)
    Q_PROPERTY(TDateTime Datum READ Datum WRITE SetDatum)
public:
    Q_INVOKABLE explicit TLeitfadenPunkt(QObject *owner = nullptr)
        : TCustomDBObject(owner)
    {
    }

    /// The point's name from the guide's tree; not stored.
    const QString &Name() const { return FName; }
    void SetName(const QString &value) { FName = value; }
    /// Not stored.
    const QString &OwnerOID() const { return FOwnerOID; }
    void SetOwnerOID(const QString &value) { FOwnerOID = value; }
    const QString &LeitfadenOID() const { return FLeitfadenOID; }
    void SetLeitfadenOID(const QString &value) { SetDirtyField(*this, FLeitfadenOID, value); }
    /// The identifier of the point inside the guide's tree.
    const QString &LeitfadenPunktOID() const { return FLeitfadenPunktOID; }
    void SetLeitfadenPunktOID(const QString &value) { SetDirtyField(*this, FLeitfadenPunktOID, value); }
    const QString &AusbildungOID() const { return FAusbildungOID; }
    void SetAusbildungOID(const QString &value) { SetDirtyField(*this, FAusbildungOID, value); }
    /// The instructor who covered the point; a different OID drops the instructor found so far.
    const QString &FahrlehrerOID() const { return FFahrlehrer.OID(); }
    void SetFahrlehrerOID(const QString &value)
    {
        if (FFahrlehrer.SetOID(value))
            SetDirty(true);
    }
    /// When the point was covered; 0 for none.
    TDateTime Datum() const { return FDatum; }
    void SetDatum(TDateTime value) { SetDirtyField(*this, FDatum, value); }

    /// "Nachname, Vorname" of the cached instructor; empty when it is not cached.
    QString GetFahrlehrerName() const { return FFahrlehrer.Name(); }
    /// The cached instructor's caption with the short name; empty when it is not cached.
    QString GetFahrlehrerCaption() const { return FFahrlehrer.Caption(); }

private:
    QString FName;
    QString FOwnerOID;
    QString FLeitfadenOID;
    QString FLeitfadenPunktOID;
    QString FAusbildungOID;
    TFahrlehrerRef FFahrlehrer;
    TDateTime FDatum = 0;
};

/// The done marks of one guide in one training, indexed by the point's identifier while
/// the guide manager matches them to the tree.
class TLeitfadenPunktList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TLeitfadenPunktList(QObject *owner = nullptr);
    ~TLeitfadenPunktList() override;
    TLeitfadenPunkt *GetItems(int index) const { return ItemAs<TLeitfadenPunkt>(index); }
    void Add(TLeitfadenPunkt *item) { TCustomDBObjectList::Add(item); }
    const QMetaObject *GetItemClass() const override { return &TLeitfadenPunkt::staticMetaObject; }

    /// Empties the index; the read fills it again.
    void BeginPunktIndex() { ClearPunktIndex(); }
    /// Empties the index after the points are matched to the tree.
    void EndPunktIndex() { ClearPunktIndex(); }
    /// Enters a point read from the table; a second point of the same identifier takes its place.
    void IndexPunkt(TLeitfadenPunkt *punkt);
    /// The indexed point of that identifier; nil when none.
    TLeitfadenPunkt *FindPunkt(const QString &leitfadenPunktOID) const;
    int PunktIndexCount() const;

    QString LeitfadenOID;
    QString AusbildungOID;

private:
    void ClearPunktIndex();
    // Ordered by the point's identifier; it refers to the points, which the list owns.
    std::unique_ptr<TAVLMap> FIndex;
};
