/*
 * Shows a start date and a choice of period in one row and works out the dates they stand for. The
 * constructor places the bar in the dialog's column, and edits of either field end in the one
 * signal Changed; Set fills both fields silently. The free functions do not depend on the widget
 * and take the start date with a code or an entry index.
 */
#include "Gui/Customs/u_ZeitraumBar.h"

#include "Gui/Customs/frm_CustomListDialog.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Platform/Widgets/Edits.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TZeitraumBar::TZeitraumBar(TfrmCustomListDialog *dialog, const QStringList &entries)
    : QWidget(dialog->ClientArea())
    , dedStartdatum(new TcxDateEdit(this))
    , cbZeitraum(new TcxComboBox(this))
{
    setObjectName(u"pnlZeitraum"_s);
    dedStartdatum->setObjectName(u"dedStartdatum"_s);
    dedStartdatum->DateOnError = deToday;
    cbZeitraum->setObjectName(u"cbZeitraum"_s);
    cbZeitraum->SetDropDownListStyle(lsFixedList);
    cbZeitraum->SetItems(entries);
    cbZeitraum->SetDropDownRows(static_cast<int>(entries.size()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 2);
    auto *lblStart = new QLabel(u"Startdatum:"_s, this);
    lblStart->setBuddy(dedStartdatum);
    auto *lblZeitraum = new QLabel(u"Zeitraum:"_s, this);
    lblZeitraum->setBuddy(cbZeitraum);
    dedStartdatum->setMinimumWidth(110);
    cbZeitraum->setMinimumWidth(cbZeitraum->Combo()->sizeHint().width());
    row->addWidget(lblStart);
    row->addWidget(dedStartdatum);
    row->addSpacing(12);
    row->addWidget(lblZeitraum);
    row->addWidget(cbZeitraum);
    row->addStretch(1);
    // With a header panel at position 0 the bar goes to position 1, otherwise to the top; the list
    // follows in both cases.
    if (auto *column = qobject_cast<QVBoxLayout *>(dialog->ClientArea()->layout()))
        column->insertWidget(dialog->pnlHeader ? 1 : 0, this);
    const auto changed = [this] {
        if (FUpdating == 0)
            Q_EMIT Changed();
    };
    ConnectDateEntered(dedStartdatum, this, changed);
    connect(cbZeitraum, &TcxCustomEdit::EditValueChanged, this, changed);
}

TDateTime TZeitraumBar::Startdatum() const
{
    return dedStartdatum->Date();
}

int TZeitraumBar::Zeitraum() const
{
    return cbZeitraum->ItemIndex();
}

void TZeitraumBar::Set(TDateTime startdatum, int zeitraum)
{
    // Changed stays silent while the counter is above 0. Being a counter and not a flag, it also
    // holds when calls are nested.
    ++FUpdating;
    dedStartdatum->SetDate(startdatum);
    cbZeitraum->SetItemIndex(zeitraum);
    --FUpdating;
}

TDateTime ZeitraumOffenesEnde()
{
    return EncodeDate(2199, 12, 31);
}

TZeitraum TheorieunterrichtZeitraum(TDateTime startdatum, int code)
{
    const QDate start = ToQDate(startdatum);
    TDateTime ende = 0;
    switch (code) {
    case 1:
    case 2:
    case 3:
        // A date counts in days, so code 2 goes back 14 days and code 3, meaning four weeks, 28.
        ende = startdatum - 7 * (code == 3 ? 4 : code);
        break;
    case 4:
    case 5:
    case 6:
        // Calendar months, not a fixed number of days: a missing day becomes the last of the
        // month, so three months before 31 May 2024 is 29 February 2024.
        ende = FromQDate(start.addMonths(code == 4 ? -3 : code == 5 ? -6 : -12));
        break;
    case 7:
        ende = ZeitraumOffenesEnde();
        break;
    default:
        break;
    }
    // Codes 1 to 6 put ende before the start date, code 7 normally after it; sorting gives von <=
    // bis either way. Start 15 March 2024 with code 2 gives 1 to 15 March.
    return { std::min(startdatum, ende), std::max(startdatum, ende) };
}

TDateTime PruefungsterminZeitraumEnde(TDateTime startdatum, int entry)
{
    // Entries count from 0, unlike the codes from 1 above, and the period runs forward: 1 March
    // 2024 with entry 3 ends 56 days later, on 26 April.
    switch (entry) {
    case 0:
        return startdatum + 7;
    case 1:
        return startdatum + 14;
    case 2:
        return startdatum + 28;
    case 3:
        return startdatum + 56;
    case 4:
        return ZeitraumOffenesEnde();
    default:
        return 0;
    }
}
