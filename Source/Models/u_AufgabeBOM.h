#pragma once
// Tasks: a subject with a due date, a date from which it is presented, and a done flag.
#include "Models/u_CustomObjects.h"
#include "Models/u_DirtyField.h"

class TAufgabe : public TCustomDBObject
{
    Q_OBJECT
    // Declaration order is the order of exchange records.
    Q_PROPERTY(QString Betreff READ Betreff WRITE SetBetreff)
    Q_PROPERTY(bool Erledigt READ Erledigt WRITE SetErledigt)
    Q_PROPERTY(QString Bemerkung READ Bemerkung WRITE SetBemerkung)
    Q_PROPERTY(TDateTime ErstelltAm READ ErstelltAm WRITE SetErstelltAm)
    Q_PROPERTY(TDateTime GeaendertAm READ GeaendertAm WRITE SetGeaendertAm)
    Q_PROPERTY(TDateTime FaelligkeitAm READ FaelligkeitAm WRITE SetFaelligkeitAm)
    Q_PROPERTY(TDateTime BeginnVorlage READ BeginnVorlage WRITE SetBeginnVorlage)
public:
    /// Not done; created, changed, due and presented now.
    Q_INVOKABLE explicit TAufgabe(QObject *owner = nullptr);

    const QString &Betreff() const { return FBetreff; }
    void SetBetreff(const QString &value) { SetDirtyField(*this, FBetreff, value); }
    bool Erledigt() const { return FErledigt; }
    void SetErledigt(bool value) { SetDirtyField(*this, FErledigt, value); }
    const QString &Bemerkung() const { return FBemerkung; }
    void SetBemerkung(const QString &value) { SetDirtyField(*this, FBemerkung, value); }
    TDateTime ErstelltAm() const { return FErstelltAm; }
    void SetErstelltAm(TDateTime value) { SetDirtyField(*this, FErstelltAm, value); }
    TDateTime GeaendertAm() const { return FGeaendertAm; }
    void SetGeaendertAm(TDateTime value) { SetDirtyField(*this, FGeaendertAm, value); }
    TDateTime FaelligkeitAm() const { return FFaelligkeitAm; }
    void SetFaelligkeitAm(TDateTime value) { SetDirtyField(*this, FFaelligkeitAm, value); }
    /// Presented from this date on ("Vorlegen ab:").
    TDateTime BeginnVorlage() const { return FBeginnVorlage; }
    void SetBeginnVorlage(TDateTime value) { SetDirtyField(*this, FBeginnVorlage, value); }

    QString Caption() const override { return FBetreff; }

private:
    QString FBetreff;
    bool FErledigt = false;
    QString FBemerkung;
    TDateTime FErstelltAm;
    TDateTime FGeaendertAm;
    TDateTime FFaelligkeitAm;
    TDateTime FBeginnVorlage;
};

/// Tasks by due date: all of them, or those due on or after StartDatum.
class TAufgabeList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TAufgabeList(QObject *owner = nullptr)
        : TCustomDBObjectList(owner)
    {
    }
    TAufgabe *GetItems(int index) const { return ItemAs<TAufgabe>(index); }
    void Add(TAufgabe *item) { TCustomDBObjectList::Add(item); }
    const QMetaObject *GetItemClass() const override { return &TAufgabe::staticMetaObject; }
    QString GetVersionName() const override { return QStringLiteral("AUFGABE"); }

    /// 0, the null date: no restriction.
    TDateTime StartDatum = 0;

protected:
    /// From the same StartDatum.
    std::unique_ptr<TCustomDBObjectList> NewReadList() const override;
};
