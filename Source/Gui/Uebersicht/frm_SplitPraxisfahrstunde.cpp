/*
 * Divides a driving lesson into consecutive parts and checks them before the dialog closes with
 * OK. TSplitManager owns the rows and keeps their durations adding up to FDauer: ChangeDauer sets
 * one part and absorb gives the difference to the next, while the last part's duration is not
 * editable. Editor signals lead into the same methods, and FUpdating holds them back while code
 * writes to the editors. The dialog passes the lesson to the manager, turns its buttons into
 * AddRow and RemoveLastRow, and leaves the finished rows for its caller to read.
 */
#include "Gui/Uebersicht/frm_SplitPraxisfahrstunde.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Models/u_MainBOM.h"
#include "Platform/Rtl/Color.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/Button.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A third of the default lesson length, rounded down to tens by integer division, but at least 10:
// 100 gives 33 and then 30, while 20 gives 6, then 0, and so 10.
int largeStep()
{
    const int dauer = GetOptions().Planung()->DefaultFahrstundendauer();
    return qMax(10, dauer / 3 / 10 * 10);
}

// An empty style sheet removes the marking and brings back the normal look.
void markValid(TcxSpinEdit *edit, bool valid)
{
    edit->SpinBox()->setStyleSheet(valid ? QString()
                                         : u"QDoubleSpinBox { background: %1; }"_s.arg(
                                             ColorToQColor(GetOptions().Farben()->InfoFarbeRot()).name()));
}

} // namespace

// --- rows --------------------------------------------------------------------------------------

TSplitManager::TSplitManager(QWidget *panel, int firstTop, int rowStep)
    : FPanel(panel)
    , FFirstTop(firstTop)
    , FRowStep(rowStep)
{
    if (!panel)
        throw Exception(u"Assertion fehlgeschlagen: Das Panel der Aufteilung fehlt."_s);
    FPanel->setFixedHeight(0);
}

TSplitManager::~TSplitManager() = default;

void TSplitManager::SetPraxisfahrstunde(const TPraxisfahrstunde *lesson)
{
    // Creates the first row, which the lines below need. The row field and the editor are both
    // set, because the editor's signal is ignored during the update.
    SetLesson(lesson->Dauer(), lesson->Start());
    BeginUpdate();
    FRows.front()->Fahrtart = lesson->Fahrtart();
    FRows.front()->lcbFahrtart->SetEditValue(lesson->Fahrtart());
    EndUpdate();
}

void TSplitManager::SetLesson(int dauer, TDateTime start)
{
    if (start == 0 || dauer <= 0)
        throw Exception(u"Assertion fehlgeschlagen: Die Fahrstunde braucht Start und Dauer."_s);
    // Set before AddRow, which takes FDauer as the upper limit of the duration editor.
    FStart = start;
    FDauer = dauer;
    AddRow();
    BeginUpdate();
    TRowItem &row = *FRows.front();
    row.Start = start;
    row.Dauer = dauer;
    showRow(row);
    EndUpdate();
    updateStates();
}

// Appends a part with 0 minutes and no start; the minutes reach it when the part before it is
// shortened. With a 90 minute lesson the rows hold 90 and 0, and typing 45 into the first makes
// them 45 and 45.
void TSplitManager::AddRow()
{
    auto row = std::make_unique<TRowItem>();
    row->Top = FRows.empty() ? FFirstTop : FRows.back()->Top + FRowStep;
    TRowItem *r = row.get();
    const int index = Count();

    r->edtStart = new TcxTimeEdit(FPanel);
    r->edtStart->setObjectName(u"edtStart%1"_s.arg(index));
    r->edtStart->setGeometry(7, r->Top, 80, 22);
    r->edtStart->TimeEdit()->setDisplayFormat(u"HH:mm"_s);
    r->edtStart->TimeEdit()->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Qt shows this text in place of the editor's minimum value. It is a space because an empty
    // text would switch the feature off.
    r->edtStart->TimeEdit()->setSpecialValueText(u" "_s);
    r->edtStart->setEnabled(false);

    r->speDauer = new TcxSpinEdit(FPanel);
    r->speDauer->setObjectName(u"speDauer%1"_s.arg(index));
    r->speDauer->setGeometry(97, r->Top, 100, 22);
    r->speDauer->SetRange(0, FDauer);
    r->speDauer->SetIncrement(5);
    r->speDauer->SetLargeIncrement(largeStep());
    r->speDauer->SetImmediatePost(true);
    // A typed duration the rows cannot take is refused before it takes effect, so that a
    // button given with it does not act.
    r->speDauer->OnCheckValue = [this, r](double value) {
        // The row is looked up by address. While AddRow is still setting it up it is not in FRows,
        // so no limit applies to it yet.
        for (int i = 0; i < Count(); ++i)
            if (FRows.at(i).get() == r) {
                QString refused = CheckDauer(i, static_cast<int>(value));
                markValid(r->speDauer, refused.isEmpty());
                return refused;
            }
        return QString();
    };
    // The captured r stays valid as long as the editor exists: RemoveLastRow deletes the editor,
    // and with it this connection, before it frees the row.
    QObject::connect(r->speDauer, &TcxCustomEdit::EditValueChanged, FPanel, [this, r] {
        if (FUpdating > 0)
            return;
        for (int i = 0; i < Count(); ++i)
            if (FRows.at(i).get() == r && !ChangeDauer(i, static_cast<int>(r->speDauer->Value()))) {
                // Puts the last accepted duration back; without the update guard this would
                // trigger the handler again.
                BeginUpdate();
                r->speDauer->SetEditValue(r->Dauer);
                EndUpdate();
            }
    });

    r->lcbFahrtart = new TcxLookupComboBox(FPanel);
    r->lcbFahrtart->setObjectName(u"lcbFahrtart%1"_s.arg(index));
    // Leaves 7 pixels free at the right: with a width of 420 the box is 206 wide and ends at 413.
    // The minimum width counts when the panel is still narrower.
    r->lcbFahrtart->setGeometry(207, r->Top, qMax(FPanel->width(), FPanel->minimumWidth()) - 214, 22);
    r->lcbFahrtart->Properties().KeyFieldNames = u"InternalKey"_s;
    r->lcbFahrtart->Properties().ListFieldNames = u"Name"_s;
    r->lcbFahrtart->Properties().Sorted = true;
    r->lcbFahrtart->SetImmediatePost(true);
    if (TdmDataBase *dm = TdmDataBase::Instance())
        r->lcbFahrtart->SetListSource(&dm->LkpPraxisFahrtart());
    QObject::connect(r->lcbFahrtart, &TcxCustomEdit::EditValueChanged, FPanel, [this, r] {
        if (FUpdating == 0)
            r->Fahrtart = r->lcbFahrtart->EditValue().toString();
    });

    BeginUpdate();
    showRow(*r);
    EndUpdate();
    // Qt keeps a child hidden when it is created under a parent that is already visible, so the
    // editors must be shown explicitly.
    for (QWidget *w : { static_cast<QWidget *>(r->edtStart), static_cast<QWidget *>(r->speDauer),
             static_cast<QWidget *>(r->lcbFahrtart) })
        w->show();
    // Moving the pointer does not move the row, so r in the handlers remains valid. updateStates
    // has to come after this, since it works on FRows.
    FRows.push_back(std::move(row));
    updateStates();
}

void TSplitManager::RemoveLastRow()
{
    if (Count() < 2)
        return;
    // TRowItem does not delete its editors, so they go first, while this reference into FRows is
    // still valid. After pop_back the new last row takes the freed minutes: 45, 30, 15 becomes 45,
    // 45.
    const std::unique_ptr<TRowItem> &last = FRows.back();
    delete last->edtStart;
    delete last->speDauer;
    delete last->lcbFahrtart;
    FRows.pop_back();
    absorb(Count() - 1);
    updateStates();
}

// Equals the row's own minutes plus those of the next row. With 45, 30, 15 of 90, row 0 gives 30 +
// 90 - 45 = 75. The last row has no next one and can only keep what it has.
int TSplitManager::MaxDauer(int index) const
{
    int others = 0;
    for (int i = 0; i < Count(); ++i)
        if (i != index)
            others += FRows.at(i)->Dauer;
    const int nextDauer = index + 1 < Count() ? FRows.at(index + 1)->Dauer : 0;
    return nextDauer + FDauer - others;
}

QString TSplitManager::CheckDauer(int index, int value) const
{
    // Checks the upper limit alone; the editor's range starting at 0 holds the lower one. Parts
    // are counted from 1 in the message.
    const int maximum = MaxDauer(index);
    if (value <= maximum)
        return {};
    return u"Teil %1: %2 Min. sind zu lang. Die Fahrstunde dauert %3 Min., dieser Teil darf "
           u"höchstens %4 Min. dauern."_s.arg(index + 1)
               .arg(value)
               .arg(FDauer)
               .arg(maximum);
}

// Changes just this row and its neighbour: with 45, 30, 15, setting row 0 to 60 leaves 15 for row
// 1, which now starts after 60 minutes, while row 2 still starts after 75. For the last row,
// absorb brings back the remainder.
bool TSplitManager::ChangeDauer(int index, int value)
{
    TRowItem &row = *FRows.at(index);
    const bool hasNext = index + 1 < Count();
    const bool valid = value <= MaxDauer(index);
    markValid(row.speDauer, valid);
    if (!valid)
        return false;
    // Must be stored before absorb, which computes the difference from the stored durations.
    row.Dauer = value;
    absorb(hasNext ? index + 1 : index);
    return true;
}

// Gives this row whatever is missing from FDauer, or takes from it what is too much, and sets its
// start after the rows before it. With 60, 30, 15 of 90 the sum is 105, so row 1 drops by 15 to
// 15.
void TSplitManager::absorb(int index)
{
    int sum = 0;
    for (const auto &r : FRows)
        sum += r->Dauer;
    int before = 0;
    for (int i = 0; i < index; ++i)
        before += FRows.at(i)->Dauer;
    TRowItem &row = *FRows.at(index);
    BeginUpdate();
    row.Dauer += FDauer - sum;
    row.Start = IncTimeMinutes(before, FStart);
    showRow(row);
    EndUpdate();
}

// Call it between BeginUpdate and EndUpdate; otherwise the editors' signals would treat these
// values as user input. A start of 0 means not yet known and is shown as empty.
void TSplitManager::showRow(const TRowItem &row)
{
    row.edtStart->SetEditValue(row.Start == 0 ? QVariant() : QVariant(row.Start));
    row.speDauer->SetEditValue(row.Dauer);
    row.lcbFahrtart->SetEditValue(row.Fahrtart);
}

void TSplitManager::updateStates()
{
    // The last duration is the remainder and therefore locked; a single row is locked for the same
    // reason.
    for (int i = 0; i < Count(); ++i)
        FRows.at(i)->speDauer->setEnabled(Count() > 1 && i < Count() - 1);
    if (FRows.empty()) {
        FPanel->setFixedHeight(0);
        return;
    }
    const TRowItem &last = *FRows.back();
    const int height
        = qMax(last.edtStart->height(), qMax(last.speDauer->height(), last.lcbFahrtart->height()));
    // Fits the panel to its rows, with the top margin repeated below: at an editor height of 22,
    // one row needs 10 + 22 + 10 = 42 and three need 62 + 22 + 10 = 94.
    FPanel->setFixedHeight(last.Top + height + FFirstTop);
}

// --- dialog ------------------------------------------------------------------------------------

TfrmSplitPraxisfahrstunde::TfrmSplitPraxisfahrstunde(QWidget *owner)
    : TfrmCustomDialog(owner)
    , edtAusbildung(new TcxTextEdit(this))
    , edtZeitraum(new TcxTextEdit(this))
    , sbxWorkArea(new QScrollArea(this))
    , pnlWorkArea(new QWidget)
    , pnlSplitButtons(new QWidget)
    , btnAddNextRow(new TcxButton(pnlSplitButtons))
    , btnDeleteLastRow(new TcxButton(pnlSplitButtons))
{
    setObjectName(u"frmSplitPraxisfahrstunde"_s);
    setWindowTitle(u"Fahrstunde aufteilen"_s);
    edtAusbildung->setObjectName(u"edtAusbildung"_s);
    edtZeitraum->setObjectName(u"edtZeitraum"_s);
    edtAusbildung->setEnabled(false);
    edtZeitraum->setEnabled(false);
    pnlWorkArea->setObjectName(u"pnlWorkArea"_s);
    pnlWorkArea->setMinimumWidth(420);
    pnlSplitButtons->setObjectName(u"pnlSplitButtons"_s);
    btnAddNextRow->setObjectName(u"btnAddNextRow"_s);
    btnAddNextRow->setText(u"Mehr"_s);
    btnDeleteLastRow->setObjectName(u"btnDeleteLastRow"_s);
    btnDeleteLastRow->setText(u"Weniger"_s);

    auto *header = new QGridLayout;
    header->addWidget(new QLabel(u"Fahrschüler:"_s, this), 0, 0);
    header->addWidget(edtAusbildung, 0, 1);
    header->addWidget(new QLabel(u"Zeitraum:"_s, this), 1, 0);
    header->addWidget(edtZeitraum, 1, 1);
    auto *columns = new QWidget(this);
    columns->setFixedHeight(18);
    // The left positions match the x positions of the editors in AddRow and have to change
    // together with them.
    const struct
    {
        const char16_t *caption;
        int left;
    } captions[] = { { u"Start", 7 }, { u"Dauer", 97 }, { u"Fahrtart", 207 } };
    for (const auto &c : captions) {
        auto *label = new QLabel(QString::fromUtf16(c.caption), columns);
        label->move(c.left, 0);
    }
    auto *buttons = new QHBoxLayout(pnlSplitButtons);
    buttons->setContentsMargins(7, 0, 7, 4);
    buttons->addWidget(btnAddNextRow);
    buttons->addWidget(btnDeleteLastRow);
    buttons->addStretch();
    auto *work = new QWidget;
    auto *workLayout = new QVBoxLayout(work);
    workLayout->setContentsMargins(0, 0, 0, 0);
    workLayout->setSpacing(0);
    workLayout->addWidget(pnlWorkArea);
    workLayout->addWidget(pnlSplitButtons);
    workLayout->addStretch();
    sbxWorkArea->setObjectName(u"sbxWorkArea"_s);
    sbxWorkArea->setWidget(work);
    sbxWorkArea->setWidgetResizable(true);
    sbxWorkArea->setMinimumHeight(150);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->addLayout(header);
    layout->addWidget(columns);
    layout->addWidget(sbxWorkArea, 1);

    // Rows start 10 pixels down and follow every 26, which leaves 4 between editors 22 high.
    FManager = std::make_unique<TSplitManager>(pnlWorkArea, 10, 26);
    btnTakeAll = AddStripButton(
        u"btnTakeAll"_s, u"Ü&bernehmen"_s,
        [this] {
            if (ValidateInput())
                SetModalResult(mrOk);
        },
        true);
    btnCancel->setText(u"&Abbruch"_s);
    connect(btnAddNextRow, &QPushButton::clicked, this, [this] {
        FManager->AddRow();
        sbxWorkArea->ensureWidgetVisible(pnlSplitButtons);
        // On going from one part to two, the first duration has just become editable and is the
        // next thing to type.
        if (FManager->Count() == 2 && FManager->Rows(0).speDauer->isEnabled())
            FManager->Rows(0).speDauer->SpinBox()->setFocus();
        updateButtons();
    });
    connect(btnDeleteLastRow, &QPushButton::clicked, this, [this] {
        FManager->RemoveLastRow();
        updateButtons();
    });
    StorePlacementIn(u"SplitPraxisfahrstunde"_s);
    resize(460, 330);
    updateButtons();
}

TfrmSplitPraxisfahrstunde::~TfrmSplitPraxisfahrstunde() = default;

void TfrmSplitPraxisfahrstunde::SetDataObject(QObject *value)
{
    // The base call comes first; showEvent later fetches the lesson through DataObject.
    TfrmCustomDialog::SetDataObject(value);
    if (const auto *lesson = qobject_cast<const TPraxisfahrstunde *>(value))
        FManager->SetPraxisfahrstunde(lesson);
    updateButtons();
}

void TfrmSplitPraxisfahrstunde::showEvent(QShowEvent *event)
{
    TfrmCustomDialog::showEvent(event);
    const auto *lesson = qobject_cast<const TPraxisfahrstunde *>(DataObject());
    if (!lesson)
        return;
    const TdmDataBase *dm = TdmDataBase::Instance();
    const TAusbildung *ausbildung = dm ? dm->FindAusbildung(lesson->AusbildungOID()) : nullptr;
    edtAusbildung->SetEditValue(ausbildung ? ausbildung->FahrschuelerCaption() : u"---"_s);
    // The end is computed from start and duration: 10:00 with 90 minutes shows as "10:00 - 11:30
    // (90 Min.)".
    edtZeitraum->SetEditValue(Format(u"%s - %s  (%d Min.)"_s,
        { FormatDateTime(u"hh:nn"_s, lesson->Start()),
            FormatDateTime(u"hh:nn"_s, IncTimeMinutes(lesson->Dauer(), lesson->Start())), lesson->Dauer() }));
}

// Collects the faults of all parts into one message and puts the focus on the first faulty editor.
// A part has 0 minutes when it was added but given no time, or when the part before it took
// everything.
bool TfrmSplitPraxisfahrstunde::ValidateInput()
{
    TMessageWindow msg;
    msg.AddLine(QString::fromUtf16(InputErrorHeader));
    const QString format = u"Teil %d: "_s + QString::fromUtf16(MsgFieldEmpty);
    QWidget *faulty = nullptr;
    for (int i = 0; i < FManager->Count(); ++i) {
        const TRowItem &row = FManager->Rows(i);
        if (row.Dauer <= 0) {
            msg.AddBulletFmt(format, { i + 1, u"Dauer"_s });
            faulty = faulty ? faulty : row.speDauer;
        }
        if (row.Fahrtart.trimmed().isEmpty()) {
            msg.AddBulletFmt(format, { i + 1, u"Fahrtart"_s });
            faulty = faulty ? faulty : row.lcbFahrtart;
        }
    }
    if (msg.BulletCount() == 0)
        return true;
    msg.ShowError();
    // the last part's duration is not typed: it takes what the others leave
    if (faulty && faulty->isEnabled())
        faulty->setFocus();
    return false;
}

void TfrmSplitPraxisfahrstunde::updateButtons()
{
    // A single part is the undivided lesson, so there is nothing to remove or to take over.
    const bool several = FManager->Count() > 1;
    btnDeleteLastRow->setEnabled(several);
    btnTakeAll->setEnabled(several);
}
