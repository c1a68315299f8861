#pragma once
// The dates with open exams from a start date on, with the number of examinees; a chosen
// date prints a list of its exams. The exam proposal and the training-completion list
// derive from it.
#include "Gui/Customs/frm_CustomListDialog.h"
#include "Platform/Rtl/DateTime.h"

#include <memory>

class QHBoxLayout;
class TcxComboBox;
class TcxDateEdit;
class TPruefungsvorschlagList;

class TfrmCustomPruefungsPrintSelect : public TfrmCustomListDialog
{
    Q_OBJECT
public:
    explicit TfrmCustomPruefungsPrintSelect(QWidget *owner = nullptr);
    ~TfrmCustomPruefungsPrintSelect() override;

    /// Creates a D, shows it modally from startdatum on and releases it.
    template <class D> static void Execute(QWidget *owner, TDateTime startdatum)
    {
        auto *dialog = Create<D>(owner);
        dialog->FStartdatum = startdatum;
        RunModal(dialog, nullptr, false);
    }

    /// The start date into the filter, then the dates are read.
    void SetDataObject(QObject *value) override;
    /// Dates from the start date to two years after it.
    void ReadList();
    TPruefungsvorschlagList *List() const { return FList.get(); }
    /// Prints the list of the focused date.
    virtual void PrintDatum(TDateTime datum) = 0;

    TcxDateEdit *dedStartdatum;

protected:
    /// The bar above the list; descendants add their own filters to it.
    QHBoxLayout *FilterBar() const { return FFilterBar; }

private:
    std::unique_ptr<TPruefungsvorschlagList> FList;
    QHBoxLayout *FFilterBar;
    TDateTime FStartdatum = 0;
};

/// "Prüfungsdatum auswählen": the exam proposal of a date (report 14200).
class TfrmPruefungsvorschlagList : public TfrmCustomPruefungsPrintSelect
{
    Q_OBJECT
public:
    explicit TfrmPruefungsvorschlagList(QWidget *owner = nullptr);
    void PrintDatum(TDateTime datum) override;

protected:
    void FormCreate() override;
};

/// "Nachweisliste Ausbildungsabschluss": the trainings completed up to the exams of a date
/// and kind (report 14300).
class TfrmAusbildungsabschlussList : public TfrmCustomPruefungsPrintSelect
{
    Q_OBJECT
public:
    explicit TfrmAusbildungsabschlussList(QWidget *owner = nullptr);
    void PrintDatum(TDateTime datum) override;

    TcxComboBox *cbPruefungsart;

protected:
    void FormCreate() override;
};
