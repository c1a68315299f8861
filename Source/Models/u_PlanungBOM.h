#pragma once
// Planning items of the instructors' day and week planners: planned practical lessons
// of a training and planned theory lessons on a topic, with their status.
#include "Models/u_CustomObjects.h"
#include "Models/u_DirtyField.h"

class TCustomPlanungItem : public TCustomDBObject
{
    Q_OBJECT
    // Declaration order is the order of exchange records.
    Q_PROPERTY(QString FahrschuleOID READ FahrschuleOID WRITE SetFahrschuleOID)
    Q_PROPERTY(QString FahrlehrerOID READ FahrlehrerOID WRITE SetFahrlehrerOID)
    Q_PROPERTY(TDateTime Datum READ Datum WRITE SetDatum)
    Q_PROPERTY(TDateTime Start READ Start WRITE SetStart)
    Q_PROPERTY(int Dauer READ Dauer WRITE SetDauer)
    Q_PROPERTY(QString Bemerkung READ Bemerkung WRITE SetBemerkung)
    Q_PROPERTY(TPlanungItemStatus ItemStatus READ ItemStatus WRITE SetItemStatus)
public:
    /// Stored as one letter: "G" booked into the training, "M" marked, "O" open.
    enum TPlanungItemStatus { pisGebucht = 0, pisMarkiert = 1, pisOffen = 2 };
    Q_ENUM(TPlanungItemStatus)

    /// A new item is open.
    Q_INVOKABLE explicit TCustomPlanungItem(QObject *owner = nullptr)
        : TCustomDBObject(owner)
    {
    }

    const QString &FahrschuleOID() const { return FFahrschuleOID; }
    void SetFahrschuleOID(const QString &value) { SetDirtyField(*this, FFahrschuleOID, value); }
    const QString &FahrlehrerOID() const { return FFahrlehrerOID; }
    void SetFahrlehrerOID(const QString &value) { SetDirtyField(*this, FFahrlehrerOID, value); }
    TDateTime Datum() const { return FDatum; }
    void SetDatum(TDateTime value) { SetDirtyField(*this, FDatum, value); }
    /// Time of day.
    TDateTime Start() const { return FStart; }
    void SetStart(TDateTime value) { SetDirtyField(*this, FStart, value); }
    /// Minutes.
    int Dauer() const { return FDauer; }
    void SetDauer(int value) { SetDirtyField(*this, FDauer, value); }
    const QString &Bemerkung() const { return FBemerkung; }
    void SetBemerkung(const QString &value) { SetDirtyField(*this, FBemerkung, value); }
    TPlanungItemStatus ItemStatus() const { return FItemStatus; }
    void SetItemStatus(TPlanungItemStatus value) { SetDirtyField(*this, FItemStatus, value); }

    /// "G", "M" or "O".
    QString GetItemStatusText() const;
    /// "G", "M" or "O" in either letter case; any other text changes nothing.
    void SetItemStatusText(const QString &text);
    /// "F" for a practical item, "U" otherwise.
    QString GetItemTypText() const { return IsFahrstunde() ? QStringLiteral("F") : QStringLiteral("U"); }
    bool IsFahrstunde() const;
    bool IsUnterricht() const;

private:
    QString FFahrschuleOID;
    QString FFahrlehrerOID;
    TDateTime FDatum = 0;
    TDateTime FStart = 0;
    int FDauer = 0;
    QString FBemerkung;
    TPlanungItemStatus FItemStatus = pisOffen;
};

using TPlanungItemStatus = TCustomPlanungItem::TPlanungItemStatus;
inline constexpr TPlanungItemStatus pisGebucht = TCustomPlanungItem::pisGebucht;
inline constexpr TPlanungItemStatus pisMarkiert = TCustomPlanungItem::pisMarkiert;
inline constexpr TPlanungItemStatus pisOffen = TCustomPlanungItem::pisOffen;

/// A planned practical lesson of a training.
class TPlanungFahrstundeItem : public TCustomPlanungItem
{
    Q_OBJECT
    Q_PROPERTY(QString AusbildungOID READ AusbildungOID WRITE SetAusbildungOID)
    Q_PROPERTY(QString FahrzeugOID READ FahrzeugOID WRITE SetFahrzeugOID)
    Q_PROPERTY(QString Fahrtart READ Fahrtart WRITE SetFahrtart)
    Q_PROPERTY(int Klasse READ Klasse WRITE SetKlasse)
public:
    Q_INVOKABLE explicit TPlanungFahrstundeItem(QObject *owner = nullptr)
        : TCustomPlanungItem(owner)
    {
    }

    const QString &AusbildungOID() const { return FAusbildungOID; }
    void SetAusbildungOID(const QString &value) { SetDirtyField(*this, FAusbildungOID, value); }
    const QString &FahrzeugOID() const { return FFahrzeugOID; }
    void SetFahrzeugOID(const QString &value) { SetDirtyField(*this, FFahrzeugOID, value); }
    /// One-letter key of the kinds of practical lessons.
    const QString &Fahrtart() const { return FFahrtart; }
    void SetFahrtart(const QString &value) { SetDirtyField(*this, FFahrtart, value); }
    /// The licence-class ordinal (fskNone 0 to fskMofa 18).
    int Klasse() const { return FKlasse; }
    void SetKlasse(int value) { SetDirtyField(*this, FKlasse, value); }

private:
    QString FAusbildungOID;
    QString FFahrzeugOID;
    QString FFahrtart;
    int FKlasse = 0;
};

/// A planned theory lesson on a topic.
class TPlanungUnterrichtItem : public TCustomPlanungItem
{
    Q_OBJECT
    Q_PROPERTY(QString TheoriethemaOID READ TheoriethemaOID WRITE SetTheoriethemaOID)
public:
    Q_INVOKABLE explicit TPlanungUnterrichtItem(QObject *owner = nullptr)
        : TCustomPlanungItem(owner)
    {
    }

    const QString &TheoriethemaOID() const { return FTheoriethemaOID; }
    void SetTheoriethemaOID(const QString &value) { SetDirtyField(*this, FTheoriethemaOID, value); }

private:
    QString FTheoriethemaOID;
};

/// Planning items of both kinds with the criteria of their named reads.
class TPlanungItemList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TPlanungItemList(QObject *owner = nullptr)
        : TCustomDBObjectList(owner)
    {
    }
    TCustomPlanungItem *GetItems(int index) const { return ItemAs<TCustomPlanungItem>(index); }
    void Add(TCustomPlanungItem *item) { TCustomDBObjectList::Add(item); }
    /// Writes every created, changed and deleted item in one transaction ("TPlanungItemList_SaveList").
    /// A failed save raises and leaves every item as it was.
    void Save() override;

    QString FahrlehrerOID;
    QString FahrschuleOID;
    /// The one-day reads take DatumVon as their day.
    TDateTime DatumVon = 0;
    TDateTime DatumBis = 0;
};
