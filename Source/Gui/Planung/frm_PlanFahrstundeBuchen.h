#pragma once
// Booking the planned lessons of one instructor and day: the planned practical lessons on
// the left, the lessons actually held on the right (those recorded and those being added).
// Planned lessons are copied over or ticked as done; "&Verbuchen" writes everything in one
// transaction.
#include "Gui/Customs/frm_CustomDialog.h"
#include "Platform/Persistence/PerObj.h"
#include "Platform/Rtl/DateTime.h"

#include <memory>

class QCheckBox;
class TCustomPlanungItem;
class TFahrschuelerCaptions;
class TPlanungItemList;
class TtiVTListView;
class TViewPlanFahrstundeBuchenKladde;
class TViewPlanFahrstundeBuchenKladdeList;

/// The instructor and the day to book.
class TPlanFahrstundeBuchenData : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(QString FahrlehrerOID READ FahrlehrerOID WRITE SetFahrlehrerOID)
    Q_PROPERTY(TDateTime Datum READ Datum WRITE SetDatum)
public:
    Q_INVOKABLE explicit TPlanFahrstundeBuchenData(QObject *owner = nullptr)
        : TPerObjAbs(owner)
    {
    }
    const QString &FahrlehrerOID() const { return FFahrlehrerOID; }
    void SetFahrlehrerOID(const QString &value) { FFahrlehrerOID = value; }
    TDateTime Datum() const { return FDatum; }
    void SetDatum(TDateTime value) { FDatum = value; }

private:
    QString FFahrlehrerOID;
    TDateTime FDatum = 0;
};

class TfrmPlanFahrstundeBuchen : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TfrmPlanFahrstundeBuchen(QWidget *owner = nullptr);
    ~TfrmPlanFahrstundeBuchen() override;
    /// Requires a TPlanFahrstundeBuchenData; reads the day's plan and held lessons.
    void SetDataObject(QObject *value) override;
    void SetReadOnly(bool value) override;

    /// Copies the planned lesson to the held ones and marks it; asks first when a held
    /// lesson overlaps it. False when it was not copied.
    bool CopyToKladde(TCustomPlanungItem *item);
    /// Writes the statuses, the new lessons and their cost items, then closes with OK.
    void Verbuchen();

    TtiVTListView *vlvPlanung;
    TtiVTListView *vlvKladde;
    TAction *actCopySelectItem;
    TAction *actCopyAllItems;
    TAction *actInsertKladde;
    TAction *actEditKladde;
    TAction *actDeleteKladde;
    TAction *actSplitFahrstunde;
    QCheckBox *chkAbgearbeitet;
    TcxButton *btnCopySelectItem;
    TcxButton *btnCopyAllItems;
    TcxButton *btnInsertKladde;
    TcxButton *btnEditKladde;
    TcxButton *btnDeleteKladde;
    TcxButton *btnSplitFahrstunde;
    TcxButton *btnVerbuchen;

    TPlanungItemList &Planung() const { return *FPlanung; }
    TViewPlanFahrstundeBuchenKladdeList &Kladde() const { return *FKladde; }

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;

private:
    void showChecks();
    void checkChanged(TPerObjAbs *obj);
    void markAll();
    void insertKladde();
    void editKladde();
    void deleteKladde();
    void splitFahrstunde();
    bool planChanged() const;
    /// The rows as the message names them: "hh:nn - hh:nn" and the learner, one a line.
    QString zeilenText(const QList<TViewPlanFahrstundeBuchenKladde *> &zeilen) const;

    std::unique_ptr<TFahrschuelerCaptions> FFahrschueler; // the learners' names of both lists
    std::unique_ptr<TPlanungItemList> FPlanung;
    std::unique_ptr<TViewPlanFahrstundeBuchenKladdeList> FKladde;
    bool FKladdeChanged = false;
};
