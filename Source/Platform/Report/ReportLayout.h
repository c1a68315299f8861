#pragma once
// The layout pass: runs the bands of a template over its datasets and produces the
// prepared pages. Used by TReport; exposed for tests of the layout rules.
//
// Rules:
// - Pages follow the template pages in order; each template page starts a new sheet.
// - A page starts with its page header (unless onFirstPage="false" on the first sheet of
//   the template page) and the repeating data headers; its footer is placed at the bottom
//   margin (unless onLastPage="false" on the last sheet).
// - A band that does not fit above the page footer moves to a new page, unless the page
//   holds nothing yet, where it is placed anyway.
// - Data and group headers stay with the row after them: when they and that row do not fit
//   together, they start the next page.
// - A data band whose dataset is not bound or has no rows prints nothing, not even its
//   header and footer.
// - Group footers and data footers see the values of the last row of their group or band.
// - Fields of a dataset outside its data band show its current row: before the band the
//   first row, after it the last one.
// - Aggregates add up the rows of their data band (the enclosing one, the one named in
//   their last argument, or for page and static bands the first data band of the page).
//   They start again where their band starts again: group bands at each new group, data
//   bands at each run of their data band, page header and footer on each page, static
//   bands never.
// - With TOTALPAGES() the layout runs again with the page count of the previous run.
#include "Platform/Report/PreparedReport.h"
#include "Platform/Report/ReportDataset.h"
#include "Platform/Report/ReportTemplate.h"

#include <QHash>
#include <functional>

struct TReportRunInput
{
    const TReportTemplate *Template = nullptr;
    /// Bound datasets by lower-case name; not owned.
    QHash<QString, TReportDataset *> Datasets;
    /// Variables by lower-case name.
    QHash<QString, TReportValue> Variables;
    /// A picture by its name from the picture folders; a null image when there is none.
    std::function<QImage(const QString &name)> Picture;
};

/// Raises EReportError when an expression cannot be evaluated or the report would need
/// more than MaxReportPages pages.
TPreparedReport LayoutReport(const TReportRunInput &input);

/// Checks that every aggregate of the template finds its data band; raises EReportError.
void CheckReportAggregates(const TReportTemplate &reportTemplate);

inline constexpr int MaxReportPages = 10000;
