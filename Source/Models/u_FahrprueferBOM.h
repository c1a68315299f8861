/*
 * Holds one examiner's data and the list of examiners. The setters hand their field to
 * SetDirtyField, and the same accessors serve as Qt properties, so code can reach the values by
 * name through the meta object. The list tells its base class the item type and the name
 * FAHRPRUEFER through two overrides.
 */
#pragma once
// Examiners of the licensing authority, read in one stage and sorted by name.
#include "Models/u_BOMSupport.h"
#include "Models/u_CustomObjects.h"
#include "Platform/Rtl/DateTime.h"

// The property names are part of the interface: renaming one breaks code that reads or writes it
// by name, and the compiler does not notice.
class TFahrpruefer : public TCustomDBObject
{
    Q_OBJECT
    Q_PROPERTY(QString Vorname READ Vorname WRITE SetVorname)
    Q_PROPERTY(QString Nachname READ Nachname WRITE SetNachname)
    Q_PROPERTY(TDateTime Geburtsdatum READ Geburtsdatum WRITE SetGeburtsdatum)
    Q_PROPERTY(QString Telefon READ Telefon WRITE SetTelefon)
    Q_PROPERTY(QString Mobiltelefon READ Mobiltelefon WRITE SetMobiltelefon)
    Q_PROPERTY(QString Telefax READ Telefax WRITE SetTelefax)
    Q_PROPERTY(QString EMail READ EMail WRITE SetEMail)
    Q_PROPERTY(int Klassen READ Klassen WRITE SetKlassen)
    Q_PROPERTY(QString Bemerkung READ Bemerkung WRITE SetBemerkung)
public:
    // Q_INVOKABLE lets the meta object create an examiner by newInstance without knowing the type
    // at compile time.
    Q_INVOKABLE explicit TFahrpruefer(QObject *owner = nullptr)
        : TCustomDBObject(owner)
    {
    }

    /// "Nachname, Vorname", or the one that is set.
    QString Caption() const override;
    /// False while exams name the examiner, or when that cannot be counted.
    bool CanDelete(bool showMessage) const;

    const QString &Vorname() const { return FVorname; }
    // Like the other setters it goes through SetDirtyField; writing the member directly would skip
    // what that does for the object.
    void SetVorname(const QString &v) { SetDirtyField(*this, FVorname, v); }
    const QString &Nachname() const { return FNachname; }
    void SetNachname(const QString &v) { SetDirtyField(*this, FNachname, v); }
    TDateTime Geburtsdatum() const { return FGeburtsdatum; }
    void SetGeburtsdatum(TDateTime v) { SetDirtyField(*this, FGeburtsdatum, v); }
    const QString &Telefon() const { return FTelefon; }
    void SetTelefon(const QString &v) { SetDirtyField(*this, FTelefon, v); }
    const QString &Mobiltelefon() const { return FMobiltelefon; }
    void SetMobiltelefon(const QString &v) { SetDirtyField(*this, FMobiltelefon, v); }
    const QString &Telefax() const { return FTelefax; }
    void SetTelefax(const QString &v) { SetDirtyField(*this, FTelefax, v); }
    const QString &EMail() const { return FEMail; }
    void SetEMail(const QString &v) { SetDirtyField(*this, FEMail, v); }
    int Klassen() const { return FKlassen; }
    void SetKlassen(int v) { SetDirtyField(*this, FKlassen, v); }
    const QString &Bemerkung() const { return FBemerkung; }
    void SetBemerkung(const QString &v) { SetDirtyField(*this, FBemerkung, v); }

private:
    QString FVorname;
    QString FNachname;
    // 0 stands for no date; bindFahrprueferColumns turns the date editors' empty value into it as
    // well.
    TDateTime FGeburtsdatum = 0;
    QString FTelefon;
    QString FMobiltelefon;
    QString FTelefax;
    QString FEMail;
    int FKlassen = 0;
    QString FBemerkung;
};

class TFahrprueferList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFahrprueferList(QObject *owner = nullptr)
        : TCustomDBObjectList(owner)
    {
    }

    TFahrpruefer *GetItems(int index) const { return ItemAs<TFahrpruefer>(index); }
    // Must name the class that the list's read visitor adds, TFahrpruefer.
    const QMetaObject *GetItemClass() const override { return &TFahrpruefer::staticMetaObject; }
    /// By caption, without regard to case.
    void SortByCaption();
    // The same name as the table that the examiner visitors read and write.
    QString GetVersionName() const override { return QStringLiteral("FAHRPRUEFER"); }
};
