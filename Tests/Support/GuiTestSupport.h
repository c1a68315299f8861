/*
 * Gives bound editors an object to read and write. Each setter passes through the private template
 * set, which stores a changed value, marks the object dirty and then calls OnChange. The
 * properties are found by name through Qt's meta-object, so renaming one breaks a binding that
 * looks it up.
 */
#pragma once
// A small business object with one property of each kind the editors bind.
#include "Models/u_CustomObjects.h"
#include "Platform/Rtl/Color.h"
#include "Platform/Rtl/Currency.h"
#include "Platform/Rtl/DateTime.h"
#include "Platform/Widgets/Edits.h"

class TTestKunde : public TCustomDBObject
{
    Q_OBJECT
public:
    enum TArt { artPrivat, artFirma };
    // Registers the names of the values, so that the meta-object can turn artFirma into text and
    // back.
    Q_ENUM(TArt)

private:
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TDateTime Geburtsdatum READ Geburtsdatum WRITE SetGeburtsdatum)
    Q_PROPERTY(Currency Guthaben READ Guthaben WRITE SetGuthaben)
    Q_PROPERTY(bool Aktiv READ Aktiv WRITE SetAktiv)
    Q_PROPERTY(int Farbe READ Farbe WRITE SetFarbe)
    Q_PROPERTY(TArt Art READ Art WRITE SetArt)
    Q_PROPERTY(double Rabatt READ Rabatt WRITE SetRabatt)
    Q_PROPERTY(int Anzahl READ Anzahl WRITE SetAnzahl)
    Q_PROPERTY(QString Notiz READ Notiz WRITE SetNotiz)

public:
    // Q_INVOKABLE lets the meta-object create an instance without knowing the class at compile
    // time.
    Q_INVOKABLE explicit TTestKunde(QObject *owner = nullptr)
        : TCustomDBObject(owner)
    {
    }

    QString Caption() const override { return FName; }
    const QString &Name() const { return FName; }
    void SetName(const QString &v) { set(FName, v); }
    TDateTime Geburtsdatum() const { return FGeburtsdatum; }
    void SetGeburtsdatum(TDateTime v) { set(FGeburtsdatum, v); }
    Currency Guthaben() const { return FGuthaben; }
    void SetGuthaben(Currency v) { set(FGuthaben, v); }
    bool Aktiv() const { return FAktiv; }
    void SetAktiv(bool v) { set(FAktiv, v); }
    int Farbe() const { return FFarbe; }
    void SetFarbe(int v) { set(FFarbe, v); }
    TArt Art() const { return FArt; }
    void SetArt(TArt v) { set(FArt, v); }
    double Rabatt() const { return FRabatt; }
    void SetRabatt(double v) { set(FRabatt, v); }
    int Anzahl() const { return FAnzahl; }
    void SetAnzahl(int v) { set(FAnzahl, v); }
    const QString &Notiz() const { return FNotiz; }
    void SetNotiz(const QString &v) { set(FNotiz, v); }

    /// Called after every write of a property (observers that refresh editors).
    std::function<void()> OnChange;

private:
    // Both parameters share T, so a setter has to pass exactly the type of its field.
    template <class T> void set(T &field, const T &value)
    {
        // An equal value changes nothing: no dirty mark and no call. This also ends the recursion
        // when OnChange makes an editor write the same value back.
        if (field == value)
            return;
        field = value;
        SetDirty(true);
        // Comes last, so that an observer already reads the new value and the dirty mark.
        if (OnChange)
            OnChange();
    }
    QString FName;
    TDateTime FGeburtsdatum = 0;
    Currency FGuthaben;
    bool FAktiv = false;
    int FFarbe = clWhite;
    TArt FArt = artPrivat;
    double FRabatt = 0;
    int FAnzahl = 0;
    QString FNotiz;
};
