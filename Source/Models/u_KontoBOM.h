#pragma once
// Accounts of the bookkeeping: learner accounts ("S"), cash and bank ("F"), income ("E")
// and expense ("A") accounts. Every learner of the installation's own branch has one
// learner account with the learner's OID, which follows the learner's names and state.
//
// Learners (TFahrschueler) belong to another unit; they are reached through the cached
// learner list by name and read through their published properties (Vorname, Nachname,
// SpitzName, Aktiv, FahrschuleOID) and caption.
#include "Models/u_BOMSupport.h"
#include "Models/u_CustomObjects.h"
#include "Platform/Rtl/DateTime.h"

#include <functional>

class TKonto : public TCustomDBObject
{
    Q_OBJECT
    Q_PROPERTY(bool Aktiv READ Aktiv WRITE SetAktiv)
    Q_PROPERTY(QString FahrschuleOID READ FahrschuleOID WRITE SetFahrschuleOID)
    Q_PROPERTY(TDateTime Erstelldatum READ Erstelldatum WRITE SetErstelldatum)
    Q_PROPERTY(QString Kontoname READ Kontoname WRITE SetKontoname)
    Q_PROPERTY(double Steuersatz READ Steuersatz WRITE SetSteuersatz)
    Q_PROPERTY(QString Kontotyp READ Kontotyp WRITE SetKontotyp)
public:
    Q_INVOKABLE explicit TKonto(QObject *owner = nullptr)
        : TCustomDBObject(owner)
    {
    }

    QString Caption() const override { return FKontoname; }

    bool IsSchuelerkonto() const { return FKontotyp == QStringLiteral("S"); }
    bool IsFinanzkonto() const { return FKontotyp == QStringLiteral("F"); }
    bool IsEinnahmenkonto() const { return FKontotyp == QStringLiteral("E"); }
    bool IsAusgabenkonto() const { return FKontotyp == QStringLiteral("A"); }

    /// The learner of a learner account from the cached learner list; nil for other
    /// accounts or when the learner is not there.
    TPerObjAbs *GetFahrschueler() const;
    /// The OID of that learner's first active training; empty when there is none.
    QString GetAktiveAusbildungOID() const;
    /// False while the learner of a learner account exists or bookings name the account,
    /// or when that cannot be counted; with showMessage the reason is shown.
    bool CanDelete(bool showMessage) const;

    bool Aktiv() const { return FAktiv; }
    void SetAktiv(bool v) { SetDirtyField(*this, FAktiv, v); }
    const QString &FahrschuleOID() const { return FFahrschuleOID; }
    void SetFahrschuleOID(const QString &v) { SetDirtyField(*this, FFahrschuleOID, v); }
    TDateTime Erstelldatum() const { return FErstelldatum; }
    void SetErstelldatum(TDateTime v) { SetDirtyField(*this, FErstelldatum, v); }
    const QString &Kontoname() const { return FKontoname; }
    void SetKontoname(const QString &v) { SetDirtyField(*this, FKontoname, v); }
    double Steuersatz() const { return FSteuersatz; }
    void SetSteuersatz(double v) { SetDirtyField(*this, FSteuersatz, v); }
    const QString &Kontotyp() const { return FKontotyp; }
    void SetKontotyp(const QString &v) { SetDirtyField(*this, FKontotyp, v); }

private:
    bool FAktiv = false;
    QString FFahrschuleOID;
    TDateTime FErstelldatum = 0;
    QString FKontoname;
    double FSteuersatz = 0;
    QString FKontotyp;
};

class TKontoList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKontoList(QObject *owner = nullptr)
        : TCustomDBObjectList(owner)
    {
    }

    /// The account-name dialog: shows the learner, returns true with the name the user took.
    using TKontonameDialog = std::function<bool(const TPerObjAbs *fahrschueler, QString &name)>;
    /// The user interface installs the dialog; without one, interactive naming acts as cancelled.
    static void SetKontonameDialog(TKontonameDialog dialog);

    /// The most characters of a learner account's name.
    static constexpr int MaxKontonameLength = 40;

    TKonto *GetItems(int index) const { return ItemAs<TKonto>(index); }
    const QMetaObject *GetItemClass() const override { return &TKonto::staticMetaObject; }

    /// The learner account's name: the learner's caption when it fits, else (after the
    /// dialog, when interactive) the names shortened to MaxKontonameLength characters.
    static void BuildKontoname(const TPerObjAbs *fahrschueler, bool interaktiv, QString &name);
    /// A new learner account (posCreate, not saved) added to the list, which is read first;
    /// nil for no learner.
    TKonto *CreateSchuelerkonto(const TPerObjAbs *fahrschueler, bool interaktiv);
    /// Brings the learner account in step after the learner was edited (alterStand is the
    /// learner before the edit); the account to save, or nil when nothing changed or it
    /// cannot be made here.
    TKonto *UpdateSchuelerkonto(
        const TPerObjAbs *fahrschueler, const TPerObjAbs *alterStand, bool interaktiv);
    void CreateSchuelerkontoAndSave(const TPerObjAbs *fahrschueler, bool interaktiv);
    /// Saves the learner and, in the same transaction, the learner account kept in step:
    /// created for a new learner (alterStand nil), renamed or (de)activated for an edited
    /// one. A failed save raises; the learner keeps its state and the list its accounts as
    /// they were. The account saved, or nil. Without a list (nil) the learner alone.
    static TKonto *SaveSchuelerMitKonto(
        TKontoList *konten, TPerObjAbs *fahrschueler, const TPerObjAbs *alterStand, bool interaktiv);
    void UpdateSchuelerkontoAndSave(
        const TPerObjAbs *fahrschueler, const TPerObjAbs *alterStand, bool interaktiv);
    /// Deletes the account with that OID when its guard allows it (the learner is gone and
    /// no booking names it); a guarded account stays.
    void DeleteSchuelerkonto(const QString &oid);
};
