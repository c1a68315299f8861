/*
 * Drives a dialog whose pages are chosen in a tree, each node carrying its module pointer, or null
 * for a category. When the current node changes, PageChanging may refuse; otherwise NavTimer
 * starts and FSwitchTime records the moment. NavTimerTick shows the page once that time lies more
 * than 250 ms back, and the event filter moves it into the future while a navigation key is held.
 * Enter, a mouse release on the current node and SelectModule skip the wait. All these ways meet
 * in ShowFocusedModule, which stops the timer and calls ShowModule.
 */
#include "Gui/Customs/frm_CustomTreePaneDialog.h"

#include "Gui/Customs/frm_CustomTabButtonDialog.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Platform/Widgets/ItemRows.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Role under which AddNavNode stores the module pointer as void * and NodeModule reads it back;
// both must keep to the same type.
constexpr int ModuleRole = Qt::UserRole + 1;

bool isNavigationKey(int key)
{
    return key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Up || key == Qt::Key_Down;
}

// Keys left to the tree. The event filter passes the press of another key to the dialog, except
// Enter and Return, which it handles itself.
bool treeHandlesKey(int key)
{
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

qint64 monotonicMilliseconds()
{
    // Initialised once by the lambda, so that all calls measure from the same start and their
    // differences are meaningful.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

} // namespace

TfrmCustomTreePaneDialog::TfrmCustomTreePaneDialog(QWidget *owner)
    : TfrmCustomDialog(owner)
    , TickCount(monotonicMilliseconds)
    , ModuleManager(new TModuleManager(this))
    , vstNavBar(new QTreeWidget(ClientArea()))
    , pnlClient(new QWidget(ClientArea()))
    , pnlHeader(new QWidget(pnlClient))
    , lblHeaderText(CreateHeaderLabel(pnlHeader))
    , pnlWorkingArea(new QWidget(pnlClient))
    , btnOk(AddStripButton(
          u"btnOk"_s, u"&Ok"_s, [this] { OkClick(); }, true))
    , btnTake(AddStripButton(u"btnTake"_s, u"Ü&bernehmen"_s, [this] { ApplyChanges(); }))
    , NavTimer(new QTimer(this))
{
    ShowWholeGlyphRows(vstNavBar);
    vstNavBar->setObjectName(u"vstNavBar"_s);
    vstNavBar->setFixedWidth(140); // the navigation bar keeps its width (widened to its captions)
    vstNavBar->setHeaderHidden(true);
    vstNavBar->setColumnCount(1);
    vstNavBar->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Key events arrive at the tree and mouse events at its viewport, so the filter has to sit on
    // both.
    vstNavBar->installEventFilter(this);
    vstNavBar->viewport()->installEventFilter(this);
    pnlClient->setObjectName(u"pnlClient"_s);
    pnlHeader->setObjectName(u"pnlHeader"_s);
    lblHeaderText->setObjectName(u"lblHeaderText"_s);
    pnlWorkingArea->setObjectName(u"pnlWorkingArea"_s);
    LayOutPagePanels(pnlHeader, lblHeaderText, pnlClient, pnlWorkingArea);

    auto b = CreateLayoutControl(ClientArea());
    b->BeginRowGroup().AlignHorzClient().AlignVertClient();
    b->AddItem(vstNavBar, {}).AlignVertClient();
    b->AddItem(pnlClient, {}).AlignHorzClient().AlignVertClient();
    b->EndGroup();
    b->FormSizeable();

    btnCancel->setText(u"&Abbruch"_s);

    NavTimer->setObjectName(u"NavTimer"_s);
    NavTimer->setInterval(50);
    connect(NavTimer, &QTimer::timeout, this, &TfrmCustomTreePaneDialog::NavTimerTick);
    connect(vstNavBar, &QTreeWidget::currentItemChanged, this,
        [this](QTreeWidgetItem *current, QTreeWidgetItem *previous) {
            // Without a previous node there is no page to leave, so PageChanging is not asked.
            if (previous && current != previous) {
                bool allow = true;
                if (!RunGuarded([&] { PageChanging(allow); }) || !allow) {
                    // A refusal and an exception both end here, before the timer or FSwitchTime is
                    // touched, so no switch is started.
                    keepNode(previous);
                    return;
                }
            }
            if (!NavTimer->isActive())
                NavTimer->start();
            // Keeps a later time set by a held key: a press at 1000 sets 3000, and the node change
            // it causes at 1005 must not pull that back to 1005.
            FSwitchTime = std::max(FSwitchTime, TickCount());
        });
}

TfrmCustomTreePaneDialog::~TfrmCustomTreePaneDialog()
{
    delete ModuleManager;
}

void TfrmCustomTreePaneDialog::AfterConstruction()
{
    TfrmCustomDialog::AfterConstruction();
    BuildNavTree();
    // wide enough for every caption, the scroll bar included
    const int captions = static_cast<QAbstractItemView *>(vstNavBar)->sizeHintForColumn(0)
        + 2 * vstNavBar->frameWidth() + vstNavBar->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    // 140 is the lower limit: a computed 120 gives 140, a computed 180 gives 180. The hint above
    // is called through QAbstractItemView because QTreeView declares it protected.
    vstNavBar->setFixedWidth(std::max(140, captions));
}

QTreeWidgetItem *TfrmCustomTreePaneDialog::AddNavNode(
    QTreeWidgetItem *parent, const QString &caption, TModuleInfo *module)
{
    auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(vstNavBar);
    node->setText(0, caption);
    node->setData(0, ModuleRole, QVariant::fromValue(static_cast<void *>(module)));
    return node;
}

TModuleInfo *TfrmCustomTreePaneDialog::NodeModule(const QTreeWidgetItem *node)
{
    return node ? static_cast<TModuleInfo *>(node->data(0, ModuleRole).value<void *>()) : nullptr;
}

void TfrmCustomTreePaneDialog::BuildNavTree()
{
    // Rebuilding must not look like a move by the user, which would ask PageChanging and start the
    // timer.
    const QSignalBlocker block(vstNavBar);
    vstNavBar->clear();
    vstNavBar->setUpdatesEnabled(false);
    for (int c = 0; c < ModuleManager->CategoryCount(); ++c) {
        TModuleCategory *category = ModuleManager->GetCategory(c);
        QTreeWidgetItem *root = AddNavNode(nullptr, category->Name(), nullptr);
        for (int m = 0; m < category->ModuleCount(); ++m)
            AddNavNode(root, category->GetModule(m)->Caption, category->GetModule(m));
    }
    vstNavBar->expandAll();
    vstNavBar->setUpdatesEnabled(true);
}

void TfrmCustomTreePaneDialog::keepNode(QTreeWidgetItem *node)
{
    // Otherwise the way back would enter the currentItemChanged handler again and ask PageChanging
    // a second time.
    const QSignalBlocker block(vstNavBar);
    vstNavBar->setCurrentItem(node);
    // A mouse press selects the clicked node after announcing it: select the kept one again.
    const QPersistentModelIndex kept = vstNavBar->currentIndex();
    // Runs after the current mouse event is finished. The persistent index turns invalid if the
    // node is deleted meanwhile, where an item pointer would dangle; with this as context, the
    // call is dropped when the dialog is gone.
    QTimer::singleShot(0, this, [this, kept] {
        const QSignalBlocker block(vstNavBar);
        if (kept.isValid())
            vstNavBar->setCurrentIndex(kept);
    });
}

void TfrmCustomTreePaneDialog::NavBarCanResize(int &, bool &accept)
{
    accept = false;
}

void TfrmCustomTreePaneDialog::OkClick()
{
    SetModalResult(mrOk);
}

void TfrmCustomTreePaneDialog::ShowModule(TModuleInfo *module)
{
    lblHeaderText->SetFullText(module ? module->HeaderText : QString());
    ShowModuleLocked(this, ModuleManager, module, pnlWorkingArea);
}

void TfrmCustomTreePaneDialog::ReserveWidestPage()
{
    int widest = 0;
    for (int c = 0; c < ModuleManager->CategoryCount(); ++c) {
        TModuleCategory *category = ModuleManager->GetCategory(c);
        for (int m = 0; m < category->ModuleCount(); ++m) {
            TModuleInfo *info = category->GetModule(m);
            // Declared inside the loop, so a temporary frame is destroyed before the next one is
            // made. A page that already exists is measured directly and left alone.
            std::unique_ptr<TfmCustomModule> measured;
            TfmCustomModule *frame = info->Frame;
            if (!frame) {
                measured.reset(info->FrameClass());
                measured->SetDataObject(info->DataObject);
                // Shown off screen: a frame never shown has its layouts unsettled and measures
                // a few pixels.
                measured->setAttribute(Qt::WA_DontShowOnScreen);
                measured->show();
                frame = measured.get();
            }
            widest = std::max(widest, frame->minimumSizeHint().width());
        }
    }
    pnlWorkingArea->setMinimumWidth(widest);
    // Applies the new minimum at once instead of at the next layout pass.
    if (layout())
        layout()->activate();
}

void TfrmCustomTreePaneDialog::SelectModule(const QString &moduleName)
{
    if (!ModuleManager->FindModule(moduleName))
        return;
    for (QTreeWidgetItemIterator it(vstNavBar); *it; ++it) {
        const TModuleInfo *module = NodeModule(*it);
        // Case is ignored, category nodes are passed over for want of a module, and the first
        // match in tree order wins.
        if (module && module->Caption.compare(moduleName, Qt::CaseInsensitive) == 0) {
            // This can run PageChanging. After a refusal the old node is current again, and the
            // next call shows that node's page.
            vstNavBar->setCurrentItem(*it);
            ShowFocusedModule();
            return;
        }
    }
}

void TfrmCustomTreePaneDialog::ShowReadOnlyButtons(bool readOnly)
{
    btnTake->setVisible(!readOnly);
    btnOk->setVisible(!readOnly);
    btnCancel->setText(readOnly ? u"&Schließen"_s : u"&Abbruch"_s);
}

void TfrmCustomTreePaneDialog::ShowFocusedModule()
{
    QTreeWidgetItem *node = vstNavBar->currentItem();
    if (!node)
        return;
    // Stopped before the page is shown: if ShowModule throws, the timer does not repeat the
    // failure every 50 ms.
    NavTimer->stop();
    ShowModule(NodeModule(node));
}

void TfrmCustomTreePaneDialog::NavTimerTick()
{
    // While a key is held the time lies ahead and the difference is negative. A release at 1200
    // sets 1200, so the first tick after 1450 shows the page.
    if (TickCount() - FSwitchTime > 250)
        RunGuarded([this] { ShowFocusedModule(); });
}

bool TfrmCustomTreePaneDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == vstNavBar && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        const int key = keyEvent->key();
        if (event->type() == QEvent::KeyPress && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            RunGuarded([this] { ShowFocusedModule(); });
            // Consumed, because QDialog would answer Enter by clicking its default button.
            return true;
        }
        // A held key repeats its press (and, on some systems, its release): only the
        // last release counts.
        if (isNavigationKey(key) && !(event->type() == QEvent::KeyRelease && keyEvent->isAutoRepeat()))
            FSwitchTime = TickCount() + (event->type() == QEvent::KeyPress ? 2000 : 0);
        // other keys are the dialog's (Escape closes it), not the tree's
        if (event->type() == QEvent::KeyPress && !treeHandlesKey(key)) {
            // Given to the dialog and then consumed, so that letters do not start the tree's
            // keyboard search.
            keyPressEvent(keyEvent);
            return true;
        }
    }
    if (watched == vstNavBar->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // After a refused change the mouse is over a node that is not current, so nothing is
        // shown. If both sides are null, ShowFocusedModule returns by itself.
        if (vstNavBar->itemAt(mouse->position().toPoint()) == vstNavBar->currentItem())
            RunGuarded([this] { ShowFocusedModule(); });
    }
    return TfrmCustomDialog::eventFilter(watched, event);
}
