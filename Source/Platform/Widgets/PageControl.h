#pragma once
// Pages on tab sheets, with an event before the active page changes that may refuse it.
#include <QTabWidget>
#include <functional>

class TcxPageControl : public QTabWidget
{
    Q_OBJECT
public:
    explicit TcxPageControl(QWidget *parent = nullptr);
    /// Hides the tabs: the pages are switched by the program (the wizards).
    void SetHideTabs(bool value);
    /// A new tab sheet at the end.
    QWidget *AddTabSheet(const QString &caption = {});
    int ActivePageIndex() const { return currentIndex(); }
    /// Asks OnPageChanging first; false when it refused.
    bool SetActivePageIndex(int index);
    /// Before the active page changes; allow false keeps the page.
    std::function<void(int newIndex, bool &allow)> OnPageChanging;
};
