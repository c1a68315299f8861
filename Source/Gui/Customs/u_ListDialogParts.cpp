/*
 * Creates the widgets of a list dialog and keeps its column widths from one showing to the next.
 * BuildListArea hangs the parts below the client area, so Qt's parent chain owns them and the
 * returned struct holds plain pointers. KeepColumnWidths attaches a small event filter to the
 * storage's form: Show copies the stored texts into the list, Hide copies the widths back. Both
 * directions use the names from ColumnWidthValueName, so the columns must exist before the filter
 * is made.
 */
#include "Gui/Customs/u_ListDialogParts.h"

#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Platform/Widgets/FormStorage.h"

#include <QEvent>
#include <QPointer>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TListDialogParts BuildListArea(QWidget *clientArea, bool header, bool toolbar)
{
    TListDialogParts parts;
    if (header) {
        parts.pnlHeader = new QWidget(clientArea);
        parts.pnlHeader->setObjectName(u"pnlHeader"_s);
        parts.lblHeaderText = CreateHeaderLabel(parts.pnlHeader);
        parts.lblHeaderText->setObjectName(u"lblHeaderText"_s);
    }
    parts.pnlWorkingArea = new QWidget(clientArea);
    parts.pnlWorkingArea->setObjectName(u"pnlWorkingArea"_s);
    parts.vlvList = new TtiVTListView(parts.pnlWorkingArea);
    parts.vlvList->setObjectName(u"vlvList"_s);
    QList<QWidget *> working { parts.vlvList };
    if (toolbar) {
        parts.tbToolbar = new QToolBar(parts.pnlWorkingArea);
        parts.tbToolbar->setObjectName(u"tbToolbar"_s);
        SetToolBarTabStops(parts.tbToolbar);
        parts.tbToolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        working << parts.tbToolbar;
    }
    LayOutColumn(parts.pnlWorkingArea, working, parts.vlvList);
    // A plain column: derived dialogs put bars of their own between header and list.
    auto *layout = new QVBoxLayout(clientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (header) {
        LayOutColumn(parts.pnlHeader, { parts.lblHeaderText }, nullptr);
        layout->addWidget(parts.pnlHeader);
    }
    // The stretch of 1 gives the extra height to the working area; the header, with stretch 0,
    // keeps its own height.
    layout->addWidget(parts.pnlWorkingArea, 1);
    return parts;
}

QString ColumnWidthValueName(int column)
{
    // Padded with zeros to two digits: column 3 gives "WidthC03", column 12 "WidthC12".
    return u"WidthC%1"_s.arg(column, 2, 10, QChar(u'0'));
}

namespace {

class TColumnWidthKeeper : public QObject
{
public:
    TColumnWidthKeeper(TFormStorage *storage, TtiVTListView *list)
        : QObject(storage->Form())
        , FStorage(storage)
        , FList(list)
    {
        for (int i = 0; i < columns(); ++i)
            storage->AddStoredValue(ColumnWidthValueName(i));
        // Qt asks the filter installed last first, so this object sees Show before filters that
        // were already on the form.
        storage->Form()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Both pointers turn null when their object is destroyed, so a late Hide during teardown
        // is passed over.
        if (FStorage && FList && watched == FStorage->Form()) {
            if (event->type() == QEvent::Show)
                restore();
            else if (event->type() == QEvent::Hide)
                store();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Five columns give 4, that is the indexes 0 to 3. An empty list gives -1, and the loops then
    // do not run.
    int columns() const { return FList ? FList->ColumnCount() - 1 : 0; }
    void restore()
    {
        // This filter runs before the storage's own one: read the values first.
        FStorage->RestoreStoredValues();
        for (int i = 0; i < columns(); ++i) {
            const QString text = FStorage->StoredValue(ColumnWidthValueName(i));
            bool ok = false;
            const int width = text.toInt(&ok);
            // Text that is no whole number leaves the column at its present width.
            if (!text.isEmpty() && ok)
                FList->SetColumnWidth(i, width);
        }
    }
    void store()
    {
        for (int i = 0; i < columns(); ++i)
            FStorage->SetStoredValue(ColumnWidthValueName(i), QString::number(FList->ColumnWidth(i)));
        if (!FStorage->Active()) // an active storage saves them with the placement
            FStorage->SaveStoredValues();
    }

    QPointer<TFormStorage> FStorage;
    QPointer<TtiVTListView> FList;
};

} // namespace

void KeepColumnWidths(TFormStorage *storage, TtiVTListView *list)
{
    // The keeper is not stored anywhere: the form is its QObject parent and deletes it.
    if (storage && storage->Form() && list)
        new TColumnWidthKeeper(storage, list);
}
