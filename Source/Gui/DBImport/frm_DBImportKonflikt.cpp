/*
 * Shows two versions of one object side by side and asks which to use. The constructor walks the
 * properties through Qt's meta-object system, turns both values into text with ConflictValueText
 * and marks the rows where ConflictValuesDiffer finds a difference. The rows hold copies of the
 * texts, so the dialog no longer reads the objects once it is built. Execute runs it modally and
 * reduces the answer to a bool; column widths are loaded on show and saved on hide.
 */
#include "Gui/DBImport/frm_DBImportKonflikt.h"

#include "Core/u_FileUtils.h"
#include "Core/u_ViewManager.h"
#include "Models/u_CustomObjects.h"
#include "Models/u_Feldbezeichnung.h"
#include "Platform/Rtl/Currency.h"
#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/Button.h"
#include "Platform/Widgets/FormStorage.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/ItemRows.h"
#include "Platform/Widgets/PublishedProperties.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMetaProperty>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// One section for the window's placement and the column widths; the prefix below is handed over
// with the widths.
const QString PlacementSection = u"DBImportKonflikt"_s;
const QString ColumnWidthPrefix = u"vlvList"_s;

/// A date as "dd.mm.yyyy", a time of day as "hh:nn" (with seconds when it has some), both
/// when the value has both; nothing for no date.
QString DateTimeValueText(TDateTime value)
{
    // both values the date editors use for no date, and the unset 0
    if (value <= NoDate + 1.0 || value == 0 || !IsCalendarValue(value))
        return {};
    // The whole part is the day and the fraction the time. The fraction is taken without its sign,
    // so that a negative date still gives a forward time of day.
    const double day = std::trunc(value);
    // Rounding to milliseconds keeps floating point noise from counting as a time. For 45000.75
    // this gives 64800000 ms, or 64800 s, which leaves no seconds over 60, so the short format is
    // used; 30 seconds more would select the long one.
    const auto ms = static_cast<qint64>(std::llround(std::fabs(value - day) * 86400000.0));
    const bool withSeconds = (ms / 1000) % 60 != 0;
    const QString time = ms == 0
        ? QString()
        : FormatDateTime(QString::fromUtf16(withSeconds ? LongTimeFormat : ShortTimeFormat), value);
    // Day 0 means a time without a date.
    if (day == 0)
        return time;
    return time.isEmpty() ? DateToStr(value) : DateToStr(value) + u' ' + time;
}

} // namespace

QString ConflictValueText(const QVariant &value, const QByteArray &declaredType)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? u"Ja"_s : u"Nein"_s;
    if (value.metaType() == QMetaType::fromType<Currency>())
        return FormatMoney(value.value<Currency>());
    // The variant holds a plain number here, so only the declared name reveals a date. This check
    // must stay before the one for Double, which would print the number.
    if (declaredType == "TDateTime")
        return DateTimeValueText(value.toDouble());
    if (value.typeId() == QMetaType::Double)
        return FloatToStr(value.toDouble());
    // Seven significant digits bring 0.19f back to "0.19", which is then read as the double 0.19.
    if (value.typeId() == QMetaType::Float) // as declared, not widened: 0.19f is no 0.189999…
        return FloatToStr(QString::number(value.toFloat(), 'g', 7).toDouble());
    return value.toString();
}

bool ConflictValuesDiffer(
    const QVariant &local, const QVariant &imported, const QString &localText, const QString &importedText)
{
    // Compares what the user would see, so "Meyer" and "MEYER" count as equal and the row stays
    // unmarked.
    if (localText.compare(importedText, Qt::CaseInsensitive) != 0)
        return true;
    // amounts beyond the cents that the text shows
    return local.metaType() == QMetaType::fromType<Currency>()
        && imported.metaType() == QMetaType::fromType<Currency>()
        && local.value<Currency>() != imported.value<Currency>();
}

TfrmDBImportKonflikt::TfrmDBImportKonflikt(
    const TCustomDBObject &imported, const TCustomDBObject &local, QWidget *owner)
    : QDialog(owner)
    , lblHeaderText(new QLabel(u"Originaldaten und Importdaten unterscheiden sich..."_s, this))
    , vlvList(new QTreeWidget(this))
    , btnStay(new TcxButton(u"&Beibehalten"_s, this))
    , btnTake(new TcxButton(u"Über&nehmen"_s, this))
{
    ShowWholeGlyphRows(vlvList);
    setWindowTitle(u"Konflikt Dialog"_s);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    lblHeaderText->setObjectName(u"lblHeaderText"_s);
    vlvList->setObjectName(u"vlvList"_s);
    btnStay->setObjectName(u"btnStay"_s);
    btnTake->setObjectName(u"btnTake"_s);
    QFont bold = lblHeaderText->font();
    bold.setBold(true);
    lblHeaderText->setFont(bold);
    lblHeaderText->setAutoFillBackground(true);
    lblHeaderText->setStyleSheet(u"background: #3a6ea5; color: white; padding: 6px;"_s);

    vlvList->setRootIsDecorated(false);
    vlvList->setHeaderLabels({ u"Datenfeld"_s, u"Originaldaten"_s, u"Importdaten"_s });
    vlvList->headerItem()->setTextAlignment(1, Qt::AlignRight);
    // The imported object's properties are used to read the local one too, so both must be of the
    // same class.
    const QMetaObject *mo = imported.metaObject();
    const QStringList skipped { u"Caption"_s, u"SelfOID"_s, u"OIDAsString"_s, u"Zeitstempel"_s };
    // Starts behind QObject's own properties, which leaves out objectName.
    for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        const QString name = QString::fromLatin1(p.name());
        if (skipped.contains(name))
            continue;
        // Passed on to ConflictValueText, as the type of the value alone does not tell a date from
        // a number.
        const QByteArray type = DeclaredTypeName(p);
        const QVariant localValue = p.read(&local);
        const QVariant importedValue = p.read(&imported);
        const QString mine = ConflictValueText(localValue, type);
        const QString theirs = ConflictValueText(importedValue, type);
        auto *row = new QTreeWidgetItem(vlvList, { Feldbezeichnung(name), mine, theirs });
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        // Equal fields are listed too, in the normal font; a difference colours the whole row.
        if (ConflictValuesDiffer(localValue, importedValue, mine, theirs)) {
            QFont font = row->font(0);
            font.setBold(true);
            for (int c = 0; c < 3; ++c) {
                row->setFont(c, font);
                row->setForeground(c, Qt::red);
            }
        }
    }
    // the German captions of some fields are wider than the column's width
    vlvList->resizeColumnToContents(0);
    // At least 120 pixels, the share that resizeEvent sets aside for this column.
    vlvList->setColumnWidth(0, std::max(120, vlvList->columnWidth(0)));
    vlvList->setColumnWidth(2, 159);

    // Each button ends the dialog with its own result, which Execute compares.
    connect(btnStay, &QPushButton::clicked, this, [this] { done(mrBeibehalten); });
    connect(btnTake, &QPushButton::clicked, this, [this] { done(mrUebernehmen); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(lblHeaderText);
    layout->addWidget(vlvList, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnStay);
    buttons->addStretch(1);
    buttons->addWidget(btnTake);
    layout->addLayout(buttons);
    resize(440, 420);

    auto *storage = new TFormStorage(this);
    storage->IniFileName = GetWindowStateFileName();
    storage->IniSection = PlacementSection;
    storage->SetActive(true);
}

void TfrmDBImportKonflikt::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs after the constructor has set its widths, so stored ones replace them.
    ViewManager().ListView().LoadColumnWidths(vlvList, PlacementSection, ColumnWidthPrefix);
}

void TfrmDBImportKonflikt::hideEvent(QHideEvent *event)
{
    // Saved whichever way the dialog is closed, while the list still exists.
    ViewManager().ListView().SaveColumnWidths(vlvList, PlacementSection, ColumnWidthPrefix);
    QDialog::hideEvent(event);
}

void TfrmDBImportKonflikt::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Half of what column 0 leaves: a viewport of 436 gives (436 - 120) / 2 = 158, about the 159
    // of column 2. Each resize sets this width again, also over one the user has dragged.
    vlvList->setColumnWidth(1, (vlvList->viewport()->width() - 120) / 2);
}

bool TfrmDBImportKonflikt::Execute(
    const TCustomDBObject &imported, const TCustomDBObject &local, QWidget *owner)
{
    TfrmDBImportKonflikt dialog(imported, local, owner);
    // Only the result of btnTake gives true; btnStay gives false, which OnConflict passes on as
    // not taking the imported object.
    return ShowModal(dialog) == mrUebernehmen;
}
