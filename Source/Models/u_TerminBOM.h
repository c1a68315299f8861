/*
 * Declares the appointment and its list as persistent objects. An appointment keeps date and time
 * of day in separate fields for both start and end, and its setters go through SetDirtyField. The
 * list carries DatumVon as its read filter, and NewReadList passes that filter on, so a list made
 * for reading covers the same period.
 */
#pragma once
// Appointments: a subject between a start and an end.
#include "Models/u_CustomObjects.h"
#include "Models/u_DirtyField.h"

class TTermin : public TCustomDBObject
{
    Q_OBJECT
    // Declaration order is the order of exchange records.
    Q_PROPERTY(TDateTime BeginnDatum READ BeginnDatum WRITE SetBeginnDatum)
    Q_PROPERTY(TDateTime BeginnZeit READ BeginnZeit WRITE SetBeginnZeit)
    Q_PROPERTY(TDateTime EndeDatum READ EndeDatum WRITE SetEndeDatum)
    Q_PROPERTY(TDateTime EndeZeit READ EndeZeit WRITE SetEndeZeit)
    Q_PROPERTY(QString Betreff READ Betreff WRITE SetBetreff)
    Q_PROPERTY(QString Bemerkung READ Bemerkung WRITE SetBemerkung)
public:
    /// Begins and ends today.
    Q_INVOKABLE explicit TTermin(QObject *owner = nullptr);

    TDateTime BeginnDatum() const { return FBeginnDatum; }
    void SetBeginnDatum(TDateTime value) { SetDirtyField(*this, FBeginnDatum, value); }
    TDateTime BeginnZeit() const { return FBeginnZeit; }
    void SetBeginnZeit(TDateTime value) { SetDirtyField(*this, FBeginnZeit, value); }
    TDateTime EndeDatum() const { return FEndeDatum; }
    void SetEndeDatum(TDateTime value) { SetDirtyField(*this, FEndeDatum, value); }
    TDateTime EndeZeit() const { return FEndeZeit; }
    void SetEndeZeit(TDateTime value) { SetDirtyField(*this, FEndeZeit, value); }
    const QString &Betreff() const { return FBetreff; }
    void SetBetreff(const QString &value) { SetDirtyField(*this, FBetreff, value); }
    const QString &Bemerkung() const { return FBemerkung; }
    void SetBemerkung(const QString &value) { SetDirtyField(*this, FBemerkung, value); }

    // An appointment without a subject has an empty caption.
    QString Caption() const override { return FBetreff; }

private:
    // Must stay declared before FEndeDatum: the constructor copies this value into the end date,
    // and members are initialised in the order of their declaration.
    TDateTime FBeginnDatum;
    // Zero is midnight, so a new appointment starts and ends at 00:00.
    TDateTime FBeginnZeit = 0;
    TDateTime FEndeDatum;
    TDateTime FEndeZeit = 0;
    QString FBetreff;
    QString FBemerkung;
};

/// The appointments that end on or after DatumVon, by start date.
class TTerminList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    /// DatumVon is today.
    Q_INVOKABLE explicit TTerminList(QObject *owner = nullptr);
    TTermin *GetItems(int index) const { return ItemAs<TTermin>(index); }
    // Narrows the base method to TTermin, the type that GetItems hands out.
    void Add(TTermin *item) { TCustomDBObjectList::Add(item); }
    const QMetaObject *GetItemClass() const override { return &TTermin::staticMetaObject; }
    QString GetVersionName() const override { return QStringLiteral("TERMIN"); }

    // Goes into the query as a parameter when the list is read; changing it alone does not alter
    // the items already loaded.
    TDateTime DatumVon;

protected:
    /// From the same DatumVon.
    std::unique_ptr<TCustomDBObjectList> NewReadList() const override;
};
