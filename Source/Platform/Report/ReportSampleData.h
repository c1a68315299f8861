#pragma once
// Sample data for rendering a template outside the program: variables and rows of
// in-memory datasets, read from a JSON text, so templates can be written and checked
// with the report tool without a database.
//
//   {
//     "variables": { "Fahrschule": "Fahrschule Sonnenschein", "Datum": { "date": "2024-02-29" } },
//     "datasets": {
//       "Termine": [ { "Betreff": "Elternabend", "BeginnDatum": { "date": "2024-03-01T19:00:00" } } ],
//       "Aufgaben": { "fields": [ "Betreff", "Erledigt" ], "rows": [] }
//     }
//   }
//
// A value is a JSON string (text), an integer or other number, true or false, null, or an
// object with one member named after its type (ReportValueTypes: "currency": "12.50",
// "date": "2024-02-29", ...) holding the value's text form. A dataset is a list of rows,
// or an object with "fields" and "rows" (for datasets without rows); its fields are the
// names of "fields", then those its rows bring, in order of appearance. JSON objects keep
// their members sorted by name, so variables come in that order.
#include "Platform/Report/ReportDataset.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <memory>
#include <vector>

class TReport;

class TReportSampleData
{
public:
    /// Raises EReportError with a German message naming what does not fit.
    static TReportSampleData FromJson(const QByteArray &json);

    /// Binds the datasets (owned here: keep this object alive until Prepare has returned)
    /// and sets the variables.
    void ApplyTo(TReport &report) const;

    QList<QPair<QString, TReportValue>> Variables;
    std::vector<std::unique_ptr<TMemoryDataset>> Datasets;
};
