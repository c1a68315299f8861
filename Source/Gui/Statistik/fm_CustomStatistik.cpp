/*
 * Shared ground of the statistics frames: a header row of selection editors above a report
 * preview, and the steps that turn a selection into shown pages. InitModule has to run before
 * SetDataObject, because the preview is created there and used at once. After that a changed
 * editor leads through SetModified to the OnModified callback, and RefreshStatistik runs the
 * derived BuildStatistik, which has FailCheck and ShowReport to end with a message or with pages.
 */
#include "Gui/Statistik/fm_CustomStatistik.h"

#include "Core/u_Utilities.h"
#include "Gui/Customs/frm_CustomDialog.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Platform/Report/ReportError.h"
#include "Platform/Report/ReportPreview.h"
#include "Platform/Report/ReportValue.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The layouts are resources of the program: linked from the static library only when
// something refers to their initialisation.
static void initStatistikResource()
{
    // Q_INIT_RESOURCE must not be used inside a namespace, so this helper stays at global scope.
    Q_INIT_RESOURCE(Statistik);
}

TfmCustomStatistik::TfmCustomStatistik(QWidget *parent)
    : TfmCustomModule(parent)
    , pnlHeader(new QWidget(this))
    , pnlWorkingArea(new QWidget(this))
    , FHeaderLayout(new QHBoxLayout(pnlHeader))
{
    pnlHeader->setObjectName(u"pnlHeader"_s);
    pnlWorkingArea->setObjectName(u"pnlWorkingArea"_s);
    pnlHeader->setMinimumHeight(65);
    FHeaderLayout->setContentsMargins(8, 8, 8, 8);
    FHeaderLayout->setSpacing(16);
    // The stretch stays the last item of the row and keeps the editor columns to the left;
    // AddHeaderEditor inserts in front of it.
    FHeaderLayout->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlHeader);
    layout->addWidget(pnlWorkingArea, 1);
    auto *work = new QVBoxLayout(pnlWorkingArea);
    work->setContentsMargins(1, 1, 1, 1);
}

void TfmCustomStatistik::InitModule()
{
    TfmCustomModule::InitModule();
    Preview = new TReportPreview(pnlWorkingArea);
    Preview->setObjectName(u"Preview"_s);
    pnlWorkingArea->layout()->addWidget(Preview);
}

void TfmCustomStatistik::SetDataObject(QObject *value)
{
    TfmCustomModule::SetDataObject(value);
    PrepareSelection();
    if (Preview->PageCount() == 0)
        RefreshStatistik();
}

void TfmCustomStatistik::RefreshStatistik()
{
    if (IsUpdating())
        return;
    BeginUpdate();
    // The guard ends the update even when BuildStatistik throws; otherwise IsUpdating would stay
    // true and block later refreshes.
    const auto end = qScopeGuard([this] { EndUpdate(); });
    // the names the figures are shown under, as other workstations stored them
    TfrmCustomDialog::UseCachedLists();
    BuildStatistik();
}

void TfmCustomStatistik::SetModified()
{
    // Set before the callback, so a handler that asks IsModified already sees true.
    FModified = true;
    if (OnModified)
        OnModified();
}

QString TfmCustomStatistik::CheckDateRange(TDateTime von, TDateTime bis)
{
    const QString outOfRange = u"Das Datum \"%1\" befindet sich nicht im zulässigen Bereich."_s;
    if (!IsValidDateValue(von))
        return outOfRange.arg(u"von"_s);
    if (!IsValidDateValue(bis))
        return outOfRange.arg(u"bis"_s);
    // The casts drop the time of day, so whole days are compared: 45000.75 and 45000.25 both
    // become 45000 and pass.
    if (static_cast<int>(von) > static_cast<int>(bis))
        return u"Das Datum \"von\" darf nicht jünger sein, als das Datum \"bis\"."_s;
    return {};
}

void TfmCustomStatistik::AddHeaderEditor(const QString &caption, TcxCustomEdit *editor, int width)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto *label = new QLabel(caption, pnlHeader);
    // An ampersand in the caption makes a shortcut that moves the focus to the buddy, so the inner
    // control is preferred where there is one.
    label->setBuddy(editor->InnerControl() ? editor->InnerControl() : editor);
    editor->setParent(pnlHeader);
    editor->setMinimumWidth(width);
    column->addWidget(label);
    column->addWidget(editor);
    // The last position belongs to the stretch: with two columns present count() is 3, and the new
    // column goes in at index 2.
    FHeaderLayout->insertLayout(FHeaderLayout->count() - 1, column);
    if (auto *date = qobject_cast<TcxDateEdit *>(editor))
        ConnectDateEntered(date, this, [this] { SetModified(); });
    else
        connect(editor, &TcxCustomEdit::EditValueChanged, this, [this] { SetModified(); });
}

void TfmCustomStatistik::AddDateRange()
{
    edtDatumVon = new TcxDateEdit(pnlHeader);
    edtDatumVon->setObjectName(u"edtDatumVon"_s);
    edtDatumBis = new TcxDateEdit(pnlHeader);
    edtDatumBis->setObjectName(u"edtDatumBis"_s);
    int year, month, day;
    DecodeDate(Today(), year, month, day);
    // The defaults are set before AddHeaderEditor connects the editors, so they do not mark the
    // frame modified.
    edtDatumVon->SetDate(EncodeDate(year, 1, 1));
    edtDatumBis->SetDate(Today());
    for (TcxDateEdit *edit : { edtDatumVon, edtDatumBis })
        edit->SetImmediatePost(true);
    AddHeaderEditor(u"Datum &von:"_s, edtDatumVon, 110);
    AddHeaderEditor(u"Datum &bis:"_s, edtDatumBis, 110);
}

bool TfmCustomStatistik::TakePeriod(TDateTime &von, TDateTime &bis)
{
    // Both values are written even when the check fails; callers have to go by the result.
    von = edtDatumVon->Date();
    bis = edtDatumBis->Date();
    const QString message = CheckDateRange(von, bis);
    if (!message.isEmpty())
        FailCheck(message);
    return message.isEmpty();
}

void TfmCustomStatistik::FailCheck(const QString &message)
{
    ShowMessageDlg(message, mtError, mbOK);
    Preview->Clear();
}

// The report lives for this call only, and bind gives it pointers to datasets of the caller, which
// must therefore last until Prepare has returned. An EReportError from loading, binding or
// preparing ends in the same handler; other exceptions pass on to the caller.
void TfmCustomStatistik::ShowReport(const QString &templateText, const std::function<void(TReport &)> &bind)
{
    try {
        TReport report;
        report.LoadFromText(templateText);
        // Set before bind runs, so bind can still replace the value.
        if (report.HasVariable(u"Stand"_s))
            report.SetVariable(u"Stand"_s, TReportValue::FromDateTime(Today()));
        bind(report);
        Preview->SetReport(report.Prepare());
    } catch (const EReportError &e) {
        Preview->Clear();
        ShowMessageDlg(e.Message(), mtError, mbOK);
    }
}

QString TfmCustomStatistik::TemplateText(const QString &name)
{
    // The static runs the initialisation once, on the first call and before the resource is
    // opened.
    static const bool loaded = (initStatistikResource(), true);
    Q_UNUSED(loaded)
    QFile file(u":/Statistik/"_s + name + u".xml"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString ReportLiteral(const QString &text)
{
    QString out = text.toHtmlEscaped();
    // Doubling keeps a bracket in a name from being read as the start of an expression: "Klasse
    // [B]" becomes "Klasse [[B]]".
    out.replace(u'[', u"[["_s);
    out.replace(u']', u"]]"_s);
    return out;
}
