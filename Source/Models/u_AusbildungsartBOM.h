/*
 * Holds one training type as a Qt object whose properties can be read and written by name, plus
 * the list that carries such objects. Values with a column go through setters that can mark the
 * object dirty, while the view flags are plain assignments that no database statement carries. The
 * list names its item class, which lets generic code work with it without knowing the type.
 */
#pragma once
// Training types: classify trainings, may replace the class catalogue's exam-age rules
// and name the contract templates printed for their trainings.
#include "Models/u_CustomObjects.h"

class TAusbildungsart : public TCustomDBObject
{
    Q_OBJECT
    // Declaration order is the order of exchange records and report fields.
    Q_PROPERTY(bool Aktiv READ Aktiv WRITE SetAktiv)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Mindestalter READ Mindestalter WRITE SetMindestalter)
    Q_PROPERTY(int Praxisvorlauf READ Praxisvorlauf WRITE SetPraxisvorlauf)
    Q_PROPERTY(int Theorievorlauf READ Theorievorlauf WRITE SetTheorievorlauf)
    Q_PROPERTY(bool VorgabenAktiv READ VorgabenAktiv WRITE SetVorgabenAktiv)
    Q_PROPERTY(QString AusbildungsvertragOID READ AusbildungsvertragOID WRITE SetAusbildungsvertragOID)
    Q_PROPERTY(QString Zusatzvertrag1OID READ Zusatzvertrag1OID WRITE SetZusatzvertrag1OID)
    Q_PROPERTY(QString Zusatzvertrag2OID READ Zusatzvertrag2OID WRITE SetZusatzvertrag2OID)
    Q_PROPERTY(bool ViewUebersichtStatus READ ViewUebersichtStatus WRITE SetViewUebersichtStatus)
    Q_PROPERTY(bool ViewUebersichtPraxis READ ViewUebersichtPraxis WRITE SetViewUebersichtPraxis)
    Q_PROPERTY(bool ViewUebersichtTheorie READ ViewUebersichtTheorie WRITE SetViewUebersichtTheorie)
    Q_PROPERTY(bool ViewUebersichtPruefung READ ViewUebersichtPruefung WRITE SetViewUebersichtPruefung)
    Q_PROPERTY(
        bool IsVisibleInFahrausbildung READ IsVisibleInFahrausbildung WRITE SetIsVisibleInFahrausbildung)
    Q_PROPERTY(QString Bemerkung READ Bemerkung WRITE SetBemerkung)
    Q_PROPERTY(int PosIndex READ PosIndex WRITE SetPosIndex)
public:
    // A new type starts inactive, with zero age and lead times, VorgabenAktiv off and all five
    // view flags set. Q_INVOKABLE lets the meta-object create an instance.
    Q_INVOKABLE explicit TAusbildungsart(QObject *owner = nullptr);

    QString Caption() const override { return FName; }

    /// False while trainings use the type (active or not), or when they cannot be counted;
    /// with showMessage the count is named in an error message.
    bool CanDelete(bool showMessage) const;

    bool Aktiv() const { return FAktiv; }
    void SetAktiv(bool v);
    // The reference points at the field itself, so a copy is needed to keep the old text across
    // SetName.
    const QString &Name() const { return FName; }
    void SetName(const QString &v);
    int Mindestalter() const { return FMindestalter; }
    void SetMindestalter(int v);
    int Praxisvorlauf() const { return FPraxisvorlauf; }
    void SetPraxisvorlauf(int v);
    int Theorievorlauf() const { return FTheorievorlauf; }
    void SetTheorievorlauf(int v);
    // Kept apart from the three numbers, so switching it off leaves their values stored.
    bool VorgabenAktiv() const { return FVorgabenAktiv; }
    void SetVorgabenAktiv(bool v);
    // The contract templates are held as OID text, not as objects, so the type neither loads nor
    // owns them.
    const QString &AusbildungsvertragOID() const { return FAusbildungsvertragOID; }
    void SetAusbildungsvertragOID(const QString &v);
    const QString &Zusatzvertrag1OID() const { return FZusatzvertrag1OID; }
    void SetZusatzvertrag1OID(const QString &v);
    const QString &Zusatzvertrag2OID() const { return FZusatzvertrag2OID; }
    void SetZusatzvertrag2OID(const QString &v);
    // The view flags have no column: they mark nothing dirty.
    bool ViewUebersichtStatus() const { return FViewUebersichtStatus; }
    // Changing a view flag alone leaves the object's state as it was, so it does not make the
    // object due for an update.
    void SetViewUebersichtStatus(bool v) { FViewUebersichtStatus = v; }
    bool ViewUebersichtPraxis() const { return FViewUebersichtPraxis; }
    void SetViewUebersichtPraxis(bool v) { FViewUebersichtPraxis = v; }
    bool ViewUebersichtTheorie() const { return FViewUebersichtTheorie; }
    void SetViewUebersichtTheorie(bool v) { FViewUebersichtTheorie = v; }
    bool ViewUebersichtPruefung() const { return FViewUebersichtPruefung; }
    void SetViewUebersichtPruefung(bool v) { FViewUebersichtPruefung = v; }
    bool IsVisibleInFahrausbildung() const { return FIsVisibleInFahrausbildung; }
    void SetIsVisibleInFahrausbildung(bool v) { FIsVisibleInFahrausbildung = v; }
    const QString &Bemerkung() const { return FBemerkung; }
    void SetBemerkung(const QString &v);
    // Only a stored position: the read statement has no order by, so whoever needs this order must
    // sort the list.
    int PosIndex() const { return FPosIndex; }
    void SetPosIndex(int v);

private:
    bool FAktiv = false;
    QString FName;
    int FMindestalter = 0;
    int FPraxisvorlauf = 0;
    int FTheorievorlauf = 0;
    bool FVorgabenAktiv = false;
    QString FAusbildungsvertragOID;
    QString FZusatzvertrag1OID;
    QString FZusatzvertrag2OID;
    // True by default because no column supplies a value: a type read from the database keeps what
    // is set here.
    bool FViewUebersichtStatus = true;
    bool FViewUebersichtPraxis = true;
    bool FViewUebersichtTheorie = true;
    bool FViewUebersichtPruefung = true;
    bool FIsVisibleInFahrausbildung = true;
    QString FBemerkung;
    int FPosIndex = 0;
};

class TAusbildungsartList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TAusbildungsartList(QObject *owner = nullptr)
        : TCustomDBObjectList(owner)
    {
    }
    TAusbildungsart *Items(int index) const { return ItemAs<TAusbildungsart>(index); }
    // Accepts only training types, which the typed access in Items relies on. The base Add is
    // called by its qualified name, since the one declared here hides it.
    void Add(TAusbildungsart *item) { TPerObjList::Add(item); }
    // The static meta-object gives the item class even while the list is empty.
    const QMetaObject *GetItemClass() const override { return &TAusbildungsart::staticMetaObject; }
    QString GetVersionName() const override { return QStringLiteral("AUSBILDUNGSART"); }
};
