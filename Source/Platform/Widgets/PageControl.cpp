/*
 * A QTabWidget whose sheets are plain widgets with a margin-free vertical layout, and whose page
 * changes made through SetActivePageIndex can be vetoed.
 */
#include "Platform/Widgets/PageControl.h"

#include <QTabBar>
#include <QVBoxLayout>

TcxPageControl::TcxPageControl(QWidget *parent)
    : QTabWidget(parent)
{
}

void TcxPageControl::SetHideTabs(bool value)
{
    tabBar()->setVisible(!value);
    setDocumentMode(value);
}

QWidget *TcxPageControl::AddTabSheet(const QString &caption)
{
    auto *sheet = new QWidget(this);
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    addTab(sheet, caption);
    return sheet;
}

bool TcxPageControl::SetActivePageIndex(int index)
{
    // The current page counts as success without asking the handler; any other index out of range
    // gives false.
    if (index == currentIndex() || index < 0 || index >= count())
        return index == currentIndex();
    bool allow = true;
    if (OnPageChanging)
        OnPageChanging(index, allow);
    if (allow)
        setCurrentIndex(index);
    return allow;
}
