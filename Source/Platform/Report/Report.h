#pragma once
// A report: one template with its datasets, variables and pictures. The calling order:
//
//   TReport report;
//   report.SetPictureFolders({dataFolder + "/Bilder", programFolder + "/Bilder"});
//   report.LoadFromText(templateText);           // raises EReportError for a faulty template
//   report.BindDataset(&rechnungsposten);        // datasets by their names, not owned
//   report.SetVariable(u"Rechnungsnummer"_s, TReportValue::FromText(nummer));
//   report.FindObject(u"Teilzahlungen"_s)->Visible = false;   // switch a sub-report off
//   TPreparedReport pages = report.Prepare();    // the layout pass
//   ShowReportPreview(pages, options);           // modal preview (ReportPreview.h)
//   PrintPreparedReport(pages, printer, print);  // or print directly
//   ExportReportPdf(pages, &buffer, pdf);        // or PDF into any QIODevice
//
// One report is prepared at a time on the main thread; datasets and the objects behind
// them must live until Prepare has returned.
#include "Platform/Report/PreparedReport.h"
#include "Platform/Report/ReportDataset.h"
#include "Platform/Report/ReportPictures.h"
#include "Platform/Report/ReportTemplate.h"

#include <QHash>

class TReport
{
public:
    TReport();
    ~TReport();
    TReport(const TReport &) = delete;
    TReport &operator=(const TReport &) = delete;

    // --- template

    /// Replaces the template. Raises EReportError for a faulty text and keeps the
    /// previous template then.
    void LoadFromText(const QString &text);
    /// The template in its XML form, with the current variable values and switches.
    QString SaveToText() const;
    /// No template: an empty one without pages.
    void Clear();
    /// True when the template has at least one page.
    bool HasReportPage() const { return !FTemplate.Pages.empty(); }
    TReportTemplate &Template() { return FTemplate; }
    const TReportTemplate &Template() const { return FTemplate; }
    /// Any object of the template by name (case-insensitive); nullptr when none. Valid until
    /// the next LoadFromText or Clear.
    TReportObject *FindObject(const QString &name) const { return FTemplate.FindObject(name); }

    // --- datasets

    /// Binds the dataset under its Name, replacing one bound under the same name.
    void BindDataset(TReportDataset *dataset);
    void UnbindDataset(const QString &name);
    void ClearDatasets();
    TReportDataset *Dataset(const QString &name) const;

    // --- variables (kept in the template, in order)

    /// Sets the value; a new name is appended at the end; an empty name is ignored.
    /// Texts are plain values: "O'Brien" prints as O'Brien.
    void SetVariable(const QString &name, const TReportValue &value);
    /// Null for an unknown name.
    TReportValue Variable(const QString &name) const;
    bool HasVariable(const QString &name) const;
    QStringList VariableNames() const;

    // --- pictures

    /// The folders searched for pictures by name, in order (the data folder's first).
    void SetPictureFolders(const QStringList &folders);
    const QStringList &PictureFolders() const { return FPictures.Folders(); }

    // --- run

    /// The layout pass over the bound datasets. The picture folders are listed anew for
    /// each run. Raises EReportError when an expression cannot be evaluated.
    TPreparedReport Prepare();

private:
    qsizetype variableIndex(const QString &name) const;

    TReportTemplate FTemplate;
    QHash<QString, TReportDataset *> FDatasets; // by lower-case name
    TReportPictureFolders FPictures;
};
