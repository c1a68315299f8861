#include "Gui/Customs/u_ListDialogParts.h"

#include "Platform/Widgets/FormStorage.h"

#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TListDialogParts BuildListArea(QWidget *clientArea, bool header, bool toolbar)
{
    TListDialogParts parts;
    auto *layout = new QVBoxLayout(clientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (header) {
        parts.pnlHeader = new QWidget(clientArea);
        parts.pnlHeader->setObjectName(u"pnlHeader"_s);
        auto *h = new QVBoxLayout(parts.pnlHeader);
        h->setContentsMargins(0, 0, 0, 0);
        parts.lblHeaderText = CreateHeaderLabel(parts.pnlHeader);
        parts.lblHeaderText->setObjectName(u"lblHeaderText"_s);
        h->addWidget(parts.lblHeaderText);
        layout->addWidget(parts.pnlHeader);
    }
    parts.pnlWorkingArea = new QWidget(clientArea);
    parts.pnlWorkingArea->setObjectName(u"pnlWorkingArea"_s);
    auto *w = new QVBoxLayout(parts.pnlWorkingArea);
    w->setContentsMargins(0, 2, 0, 0);
    w->setSpacing(0);
    parts.vlvList = new TtiVTListView(parts.pnlWorkingArea);
    parts.vlvList->setObjectName(u"vlvList"_s);
    w->addWidget(parts.vlvList, 1);
    if (toolbar) {
        parts.tbToolbar = new QToolBar(parts.pnlWorkingArea);
        parts.tbToolbar->setObjectName(u"tbToolbar"_s);
        parts.tbToolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        w->addWidget(parts.tbToolbar);
    }
    layout->addWidget(parts.pnlWorkingArea, 1);
    return parts;
}

QString ColumnWidthValueName(int column)
{
    return u"WidthC%1"_s.arg(column, 2, 10, QChar(u'0'));
}

void DeclareColumnWidthValues(TFormStorage *storage, const TtiVTListView *list)
{
    for (int i = 0; i < list->ColumnCount() - 1; ++i)
        storage->AddStoredValue(ColumnWidthValueName(i));
}

void RestoreColumnWidths(const TFormStorage *storage, TtiVTListView *list)
{
    for (int i = 0; i < list->ColumnCount() - 1; ++i) {
        const QString text = storage->StoredValue(ColumnWidthValueName(i));
        bool ok = false;
        const int width = text.toInt(&ok);
        if (!text.isEmpty() && ok)
            list->SetColumnWidth(i, width);
    }
}

void StoreColumnWidths(TFormStorage *storage, const TtiVTListView *list)
{
    for (int i = 0; i < list->ColumnCount() - 1; ++i)
        storage->SetStoredValue(ColumnWidthValueName(i), QString::number(list->ColumnWidth(i)));
    storage->SaveStoredValues();
}
