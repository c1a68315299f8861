#pragma once
// Divides one practical lesson into consecutive parts within its time span: each part has
// a duration and a kind of drive, the parts follow each other without gaps and their
// durations add up to the lesson's. The dialog only edits the parts; the caller applies them.
#include "Gui/Customs/frm_CustomDialog.h"
#include "Platform/Rtl/DateTime.h"

#include <memory>
#include <vector>

class QScrollArea;
class TcxLookupComboBox;
class TcxSpinEdit;
class TcxTextEdit;
class TcxTimeEdit;
class TPraxisfahrstunde;

/// One part of the lesson with its three editors.
struct TRowItem
{
    TDateTime Start = 0;
    int Dauer = 0;
    QString Fahrtart;
    int Top = 0;
    TcxTimeEdit *edtStart = nullptr;
    TcxSpinEdit *speDauer = nullptr;
    TcxLookupComboBox *lcbFahrtart = nullptr;
};

class TSplitManager
{
public:
    /// panel hosts the row editors; it must be given.
    TSplitManager(QWidget *panel, int firstTop, int rowStep);
    ~TSplitManager();

    int Count() const { return static_cast<int>(FRows.size()); }
    TRowItem &Rows(int index) const { return *FRows.at(index); }
    int Dauer() const { return FDauer; }
    TDateTime Start() const { return FStart; }

    void SetPraxisfahrstunde(const TPraxisfahrstunde *lesson);
    /// A start other than midnight exactly and a positive duration; the first row holds it all.
    void SetLesson(int dauer, TDateTime start);
    void AddRow();
    /// Only with two rows or more; the new last row takes up the difference.
    void RemoveLastRow();
    /// Sets the duration of a row the user typed; the row after it absorbs the change.
    /// False (and the editor marked) when that row would go below 0 minutes.
    bool ChangeDauer(int index, int value);
    /// The longest duration the row can take: its own and the next row's minutes.
    int MaxDauer(int index) const;
    /// The German message for a duration the row cannot take; empty when it can.
    QString CheckDauer(int index, int value) const;

    void BeginUpdate() { ++FUpdating; }
    void EndUpdate()
    {
        if (FUpdating > 0)
            --FUpdating;
    }

private:
    void absorb(int index);
    void showRow(const TRowItem &row);
    void updateStates();

    std::vector<std::unique_ptr<TRowItem>> FRows;
    int FUpdating = 0;
    QWidget *FPanel;
    TDateTime FStart = 0;
    int FDauer = 0;
    int FFirstTop;
    int FRowStep;
};

class TfrmSplitPraxisfahrstunde : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TfrmSplitPraxisfahrstunde(QWidget *owner = nullptr);
    ~TfrmSplitPraxisfahrstunde() override;

    void SetDataObject(QObject *value) override;
    TSplitManager &SplitManager() const { return *FManager; }

    TcxTextEdit *edtAusbildung;
    TcxTextEdit *edtZeitraum;
    QScrollArea *sbxWorkArea;
    QWidget *pnlWorkArea;
    QWidget *pnlSplitButtons;
    TcxButton *btnAddNextRow;
    TcxButton *btnDeleteLastRow;
    TcxButton *btnTakeAll;

    /// Every part needs a duration above 0 and a kind of drive, as every lesson does.
    bool ValidateInput() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateButtons();
    std::unique_ptr<TSplitManager> FManager;
};

/// The split dialog of the learner overview's practical page.
class TfrmUebersichtSplitPraxisfahrstunde : public TfrmSplitPraxisfahrstunde
{
    Q_OBJECT
public:
    using TfrmSplitPraxisfahrstunde::TfrmSplitPraxisfahrstunde;
};
