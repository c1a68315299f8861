#pragma once
// Report definitions: one stored template per definition, several per report id, one of
// them active. Standard reports (OID "DEF00000…") come with the program.
#include "Models/u_CustomObjects.h"
#include "Models/u_DirtyField.h"

/// The print alignment OID that stands for the default alignment of the settings.
inline constexpr auto DefaultDruckausrichtungOID = "DEF0000000000000";

/// True for the definition that is never read (letter case ignored).
bool IsRefusedBerichtOID(const QString &oid);

class TBericht : public TCustomDBObject
{
    Q_OBJECT
    // Declaration order is the order of exchange records.
    Q_PROPERTY(QString DruckausrichtungOID READ DruckausrichtungOID WRITE SetDruckausrichtungOID)
    Q_PROPERTY(int BerichtRID READ BerichtRID WRITE SetBerichtRID)
    Q_PROPERTY(bool BerichtAktiv READ BerichtAktiv WRITE SetBerichtAktiv)
    Q_PROPERTY(int BerichtVersion READ BerichtVersion WRITE SetBerichtVersion)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Bemerkung READ Bemerkung WRITE SetBemerkung)
    Q_PROPERTY(int Kopienanzahl READ Kopienanzahl WRITE SetKopienanzahl)
    Q_PROPERTY(bool Druckhintergrund READ Druckhintergrund WRITE SetDruckhintergrund)
    Q_PROPERTY(bool DruckDotMatrix READ DruckDotMatrix WRITE SetDruckDotMatrix)
    Q_PROPERTY(QString BerichtSource READ BerichtSource WRITE SetBerichtSource)
    Q_PROPERTY(QString ExportOption READ ExportOption WRITE SetExportOption)
public:
    Q_INVOKABLE explicit TBericht(QObject *owner = nullptr);

    const QString &DruckausrichtungOID() const { return FDruckausrichtungOID; }
    void SetDruckausrichtungOID(const QString &value) { SetDirtyField(*this, FDruckausrichtungOID, value); }
    int BerichtRID() const { return FBerichtRID; }
    /// Does not mark the object dirty: the report module sets it on an empty definition
    /// to look up the active one of that id.
    void SetBerichtRID(int value) { FBerichtRID = value; }
    /// Changed in the table only by the activation procedure.
    bool BerichtAktiv() const { return FBerichtAktiv; }
    void SetBerichtAktiv(bool value) { SetDirtyField(*this, FBerichtAktiv, value); }
    int BerichtVersion() const { return FBerichtVersion; }
    void SetBerichtVersion(int value) { SetDirtyField(*this, FBerichtVersion, value); }
    const QString &Name() const { return FName; }
    void SetName(const QString &value) { SetDirtyField(*this, FName, value); }
    const QString &Bemerkung() const { return FBemerkung; }
    void SetBemerkung(const QString &value) { SetDirtyField(*this, FBemerkung, value); }
    int Kopienanzahl() const { return FKopienanzahl; }
    void SetKopienanzahl(int value) { SetDirtyField(*this, FKopienanzahl, value); }
    bool Druckhintergrund() const { return FDruckhintergrund; }
    void SetDruckhintergrund(bool value) { SetDirtyField(*this, FDruckhintergrund, value); }
    bool DruckDotMatrix() const { return FDruckDotMatrix; }
    void SetDruckDotMatrix(bool value) { SetDirtyField(*this, FDruckDotMatrix, value); }
    /// The template; written only by its own groups, never by the save.
    const QString &BerichtSource() const { return FBerichtSource; }
    void SetBerichtSource(const QString &value) { SetDirtyField(*this, FBerichtSource, value); }
    /// "S": an import overwrites a differing local twin without asking.
    const QString &ExportOption() const { return FExportOption; }
    void SetExportOption(const QString &value) { SetDirtyField(*this, FExportOption, value); }

    /// "[Vorgabe]  " and the name for a standard report, else the name.
    QString Caption() const override;

    /// 1 <= BerichtRID <= 29999: only such ids have an active definition.
    bool IsRIDValid() const;
    bool IsStandardBericht() const;
    /// Without an OID and with a valid report id: the OID of the active definition of
    /// that id (stays null when there is none).
    void ReadAktivBerichtOID();
    /// With a valid report id: makes this definition the active one of its id.
    void MakeAktiv();
    /// MakeAktiv only when its id has no active definition yet: a definition the program
    /// installs never takes the place of the one the school chose.
    void MakeAktivWhenNoneIs();

private:
    QString FDruckausrichtungOID;
    int FBerichtRID = 0;
    bool FBerichtAktiv = false;
    int FBerichtVersion = 0;
    QString FName;
    QString FBemerkung;
    int FKopienanzahl = 1;
    bool FDruckhintergrund = false;
    bool FDruckDotMatrix = false;
    QString FBerichtSource;
    QString FExportOption;
};

/// The definitions of one report id.
class TBerichtList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TBerichtList(QObject *owner = nullptr)
        : TCustomDBObjectList(owner)
    {
    }
    TBericht *GetItems(int index) const { return ItemAs<TBericht>(index); }
    void Add(TBericht *item) { TCustomDBObjectList::Add(item); }
    const QMetaObject *GetItemClass() const override { return &TBericht::staticMetaObject; }
    /// Standard reports first, then by name without regard to letter case.
    void SortByName();

    /// The report id whose definitions are read.
    int BerichtRID = 0;
};
