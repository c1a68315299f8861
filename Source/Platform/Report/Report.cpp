/*
 * Keeps a report template together with the datasets and picture folders it is run with, and hands
 * them all to LayoutReport in Prepare. Variables are stored inside the template, so loading or
 * clearing it replaces them too, while bound datasets and picture folders stay. Dataset and
 * variable names are matched without regard to case.
 */
#include "Platform/Report/Report.h"

#include "Platform/Report/ReportLayout.h"

TReport::TReport() = default;
TReport::~TReport() = default;

void TReport::LoadFromText(const QString &text)
{
    // Parsing and checking work on a local template, so an exception from either leaves FTemplate
    // untouched.
    TReportTemplate loaded = TReportTemplate::FromXml(text);
    CheckReportAggregates(loaded);
    FTemplate = std::move(loaded);
}

QString TReport::SaveToText() const
{
    return FTemplate.ToXml();
}

void TReport::Clear()
{
    FTemplate = TReportTemplate();
}

void TReport::BindDataset(TReportDataset *dataset)
{
    if (dataset)
        FDatasets.insert(dataset->Name().toLower(), dataset);
}

void TReport::UnbindDataset(const QString &name)
{
    FDatasets.remove(name.toLower());
}

void TReport::ClearDatasets()
{
    FDatasets.clear();
}

TReportDataset *TReport::Dataset(const QString &name) const
{
    // An unknown name yields nullptr, the default value of the hash's pointer type.
    return FDatasets.value(name.toLower());
}

qsizetype TReport::variableIndex(const QString &name) const
{
    for (qsizetype i = 0; i < FTemplate.Variables.size(); ++i)
        if (FTemplate.Variables.at(i).first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TReport::SetVariable(const QString &name, const TReportValue &value)
{
    if (name.isEmpty())
        return;
    const qsizetype i = variableIndex(name);
    // An existing variable keeps its place and its original spelling; just the value changes.
    if (i >= 0)
        FTemplate.Variables[i].second = value;
    else
        FTemplate.Variables.append({ name, value });
}

TReportValue TReport::Variable(const QString &name) const
{
    const qsizetype i = variableIndex(name);
    return i >= 0 ? FTemplate.Variables.at(i).second : TReportValue();
}

bool TReport::HasVariable(const QString &name) const
{
    return variableIndex(name) >= 0;
}

QStringList TReport::VariableNames() const
{
    QStringList names;
    for (const auto &variable : FTemplate.Variables)
        names.append(variable.first);
    return names;
}

void TReport::SetPictureFolders(const QStringList &folders)
{
    FPictures.SetFolders(folders);
}

TPreparedReport TReport::Prepare()
{
    TReportRunInput input;
    input.Template = &FTemplate;
    input.Datasets = FDatasets;
    // If names differ only in case, the first one wins, the same one variableIndex finds.
    for (const auto &[name, value] : FTemplate.Variables)
        if (!input.Variables.contains(name.toLower()))
            input.Variables.insert(name.toLower(), value);
    FPictures.Rescan();
    // The callback captures this, so it must not be called after the report is gone.
    input.Picture = [this](const QString &name) { return FPictures.Picture(name); };
    return LayoutReport(input);
}
