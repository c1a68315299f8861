#pragma once
// Rights profiles: a name, a remark and the profile's rights as the encoded rights stream.
#include "Models/u_CustomObjects.h"
#include "Models/u_DirtyField.h"

#include <memory>

/// The built-in administrator profile; it has no row in the table.
inline constexpr auto AdministratorRechtOID = "DEF0000000010101";

/// True when oid is the administrator profile's OID (letter case counts).
bool IsAdministratorRechtOID(const QString &oid);

class TBenutzerrecht : public TCustomDBObject
{
    Q_OBJECT
    // Declaration order is the order of exchange records.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Bemerkung READ Bemerkung WRITE SetBemerkung)
    Q_PROPERTY(QString RechteStream READ RechteStream WRITE SetRechteStream)
public:
    Q_INVOKABLE explicit TBenutzerrecht(QObject *owner = nullptr);
    /// The administrator profile: its fixed OID and name, clean, without rights stream.
    static std::unique_ptr<TBenutzerrecht> CreateAdministrator();

    const QString &Name() const { return FName; }
    void SetName(const QString &value) { SetDirtyField(*this, FName, value); }
    const QString &Bemerkung() const { return FBemerkung; }
    void SetBemerkung(const QString &value) { SetDirtyField(*this, FBemerkung, value); }
    /// The Base64 text of the rights stream, with its line breaks.
    const QString &RechteStream() const { return FRechteStream; }
    void SetRechteStream(const QString &value) { SetDirtyField(*this, FRechteStream, value); }

private:
    QString FName;
    QString FBemerkung;
    QString FRechteStream;
};

class TBenutzerrechtList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TBenutzerrechtList(QObject *owner = nullptr)
        : TCustomDBObjectList(owner)
    {
    }
    TBenutzerrecht *GetItems(int index) const { return ItemAs<TBenutzerrecht>(index); }
    void Add(TBenutzerrecht *item) { TCustomDBObjectList::Add(item); }
    const QMetaObject *GetItemClass() const override { return &TBenutzerrecht::staticMetaObject; }
};
