#pragma once
// A dialog with several pages chosen in a navigation tree on the left, a header line above
// the page and the buttons "&Ok", "Ü&bernehmen" and "&Abbruch" (the settings dialog, the
// price manager, the lookup manager). Moving through the tree with the keyboard switches
// pages only after a short pause, so that passing a page does not build it.
#include "Gui/Customs/frm_CustomDialog.h"
#include "Gui/Customs/u_ModuleManager.h"
#include "Platform/Widgets/Labels.h"

class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmCustomTreePaneDialog : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TfrmCustomTreePaneDialog(QWidget *owner = nullptr);
    ~TfrmCustomTreePaneDialog() override;
    /// FormCreate, then BuildNavTree.
    void AfterConstruction() override;

    // The virtual operations added here, in their order.
    /// One root node per category with a child node per module, all expanded.
    virtual void BuildNavTree();
    /// The tree keeps its width.
    virtual void NavBarCanResize(int &newSize, bool &accept);
    /// "Ü&bernehmen": empty here.
    virtual void ApplyChanges() { }
    /// Modal result OK.
    virtual void OkClick();
    /// Header text and page of module; nullptr clears the header and hides the page.
    virtual void ShowModule(TModuleInfo *module);
    /// The tree's selection is about to move to another node; allowChange false (or an
    /// exception, shown) keeps the page and its node. Empty here.
    virtual void PageChanging(bool &allowChange) { }

    /// Shows the page with exactly that caption and focuses its node.
    void SelectModule(const QString &moduleName);
    /// A tree node for module (nullptr: a category node) under parent (nullptr: root).
    QTreeWidgetItem *AddNavNode(QTreeWidgetItem *parent, const QString &caption, TModuleInfo *module);
    /// The module of a node; nullptr for category nodes.
    static TModuleInfo *NodeModule(const QTreeWidgetItem *node);
    /// Read-only: neither "&Ok" nor "Ü&bernehmen", and the cancel button reads "&Schließen".
    void ShowReadOnlyButtons(bool readOnly);
    /// Shows the focused node's module now (stops the delayed switch).
    void ShowFocusedModule();
    /// One step of the 50 ms timer of the delayed switch.
    void NavTimerTick();
    /// Gives the working area the minimum width of the widest page, so that the dialog keeps
    /// its width while the user goes through the pages (an explicit minimum, so a page shown
    /// later cannot widen the window). Each page not yet made is made for the measurement and
    /// freed again.
    void ReserveWidestPage();
    /// Milliseconds of a monotonic clock; tests replace it.
    std::function<qint64()> TickCount;

    TModuleManager *ModuleManager;
    QTreeWidget *vstNavBar;
    QWidget *pnlClient;
    QWidget *pnlHeader;
    TcxLabel *lblHeaderText;
    QWidget *pnlWorkingArea;
    TcxButton *btnOk;
    TcxButton *btnTake;
    QTimer *NavTimer;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// Makes node the current one again after a refused page change.
    void keepNode(QTreeWidgetItem *node);
    qint64 FSwitchTime = 0;
};
