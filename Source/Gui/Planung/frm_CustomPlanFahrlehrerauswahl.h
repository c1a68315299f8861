#pragma once
// The choice of instructors whose entries a plan prints: a check-box list of the cached
// instructors and a preview of the plan's report with their entries as stored at the preview.
#include "Gui/Customs/frm_CustomSimpleListDialog.h"

class TCustomPlannerManager;
class TFahrlehrer;
class TPerObjList;

class TfrmCustomPlanFahrlehrerauswahl : public TfrmCustomSimpleListDialog
{
    Q_OBJECT
public:
    /// The data object is the plan's manager.
    void SetDataObject(QObject *value) override;
    /// The entries of the chosen instructors as report rows, sorted as the report wants them:
    /// the entries stored now for the branch and days of the plan's list, read in their own
    /// transaction, with the names of the cached lists brought up to date. Entries of the plan
    /// not yet saved are not on the paper. A failed read raises.
    std::unique_ptr<TPerObjList> BuildReportRows() const;
    /// Prepares the report with the rows and shows its preview.
    void Preview();

    TcxButton *btnPreview;

protected:
    TfrmCustomPlanFahrlehrerauswahl(int reportID, QWidget *owner);
    TCustomPlannerManager *Manager() const;
    /// The chosen instructors in the order they print.
    virtual QList<const TFahrlehrer *> ChosenFahrlehrer() const = 0;
    /// Sorts the report rows: true when a goes before b.
    virtual bool RowLess(const QObject *a, const QObject *b) const = 0;
    /// The date variables of the report.
    virtual void SetDateVariables() const = 0;
    void FormCreate() override;

private:
    int FReportID;
};

/// The instructors printed with the day plan: the print flags of its instructor map.
class TfrmTPlanFahrlehrerauswahl : public TfrmCustomPlanFahrlehrerauswahl
{
    Q_OBJECT
public:
    explicit TfrmTPlanFahrlehrerauswahl(QWidget *owner = nullptr);
    void ListShown() override;

protected:
    QList<const TFahrlehrer *> ChosenFahrlehrer() const override;
    bool RowLess(const QObject *a, const QObject *b) const override;
    void SetDateVariables() const override;
};

/// The instructors printed with the week plan: the check marks of the list.
class TfrmWPlanFahrlehrerauswahl : public TfrmCustomPlanFahrlehrerauswahl
{
    Q_OBJECT
public:
    explicit TfrmWPlanFahrlehrerauswahl(QWidget *owner = nullptr);
    void SetDataObject(QObject *value) override;

protected:
    QList<const TFahrlehrer *> ChosenFahrlehrer() const override;
    bool RowLess(const QObject *a, const QObject *b) const override;
    void SetDateVariables() const override;
};
