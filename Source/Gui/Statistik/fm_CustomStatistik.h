#pragma once
// The base of the statistics frames of the statistics module: selection editors in a header
// panel, a result list that a visitor group fills, and the prepared report in a preview that
// fills the rest of the frame. A change of a selection marks the frame modified; the module
// recomputes it at the next idle moment.
#include "Gui/Customs/fm_CustomModule.h"
#include "Platform/Report/Report.h"
#include "Platform/Rtl/DateTime.h"

#include <functional>

class QFormLayout;
class QHBoxLayout;
class QLabel;
class TcxCustomEdit;
class TcxDateEdit;
class TReportPreview;

class TfmCustomStatistik : public TfmCustomModule
{
    Q_OBJECT
public:
    explicit TfmCustomStatistik(QWidget *parent = nullptr);

    /// Creates the preview.
    void InitModule() override;
    /// Once, when the module creates the frame: PrepareSelection, and the first computation
    /// unless the preview shows pages already.
    void SetDataObject(QObject *value) override;

    /// Checks the selection, computes the result list, prepares the report and shows it.
    virtual void BuildStatistik() = 0;
    virtual bool IsModified() const { return FModified; }
    /// BuildStatistik between BeginUpdate and EndUpdate; nothing while updating.
    void RefreshStatistik();

    /// Marks the selection changed; OnModified tells the module.
    void SetModified();
    std::function<void()> OnModified;

    /// The prepared pages the preview shows; empty after a failed check.
    TReportPreview *Preview = nullptr;
    QWidget *pnlHeader;
    QWidget *pnlWorkingArea;

    /// The date checks of the date-range statistics, in their order: the message of the
    /// first failing one, empty when the range is fine (equal dates are).
    static QString CheckDateRange(TDateTime von, TDateTime bis);

protected:
    /// Reads the cached lists the frame needs and fills its list editors.
    virtual void PrepareSelection() { }
    /// A labelled editor in the header panel's next column; its changes mark the frame modified.
    void AddHeaderEditor(const QString &caption, TcxCustomEdit *editor, int width);
    /// "Datum von:" and "Datum bis:" from 1 January of this year to today.
    void AddDateRange();
    TcxDateEdit *edtDatumVon = nullptr;
    TcxDateEdit *edtDatumBis = nullptr;

    /// Takes the period of the date editors into von and bis; false after showing the message
    /// of a failed date check.
    bool TakePeriod(TDateTime &von, TDateTime &bis);
    /// Shows message as an error and empties the preview.
    void FailCheck(const QString &message);
    /// Loads the template text, lets bind give it datasets and variables (and "Stand", today),
    /// prepares it and shows the pages; a report error is shown and empties the preview.
    void ShowReport(const QString &templateText, const std::function<void(TReport &)> &bind);
    /// The template of resource name (":/Statistik/<name>.xml").
    static QString TemplateText(const QString &name);
    /// Clears Modified at the end of every build.
    void BuildFinished() { FModified = false; }

private:
    QHBoxLayout *FHeaderLayout;
    bool FModified = false;
};

/// The text of a template literal: XML-escaped, square brackets doubled.
QString ReportLiteral(const QString &text);
