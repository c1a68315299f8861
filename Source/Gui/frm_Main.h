#pragma once
// The main window: menus whose items follow the rights of the logged-in user, the side
// bar with the seven main modules, the working area and the status bar. What happens at
// start-up, on the timer and at closing is decided by TMainController; the window shows it.
#include "Gui/u_MainController.h"
#include "Models/u_BVRechteBOM.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <vector>

class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QTimer;
class TfrmCustomMainModule;

/// How a menu item is enabled by the right of its row.
enum class TMenuEnable { Always, Never, NotNone, ReadWrite };

/// One item of the main menu.
struct TMainMenuItem
{
    const char16_t *Submenu;
    const char16_t *Caption;
    const char16_t *Component;
    /// The right: group (1 to 10) and index; group 0 for items without a right.
    int Gruppe;
    int Index;
    TMenuEnable Enable;
    /// A separator line stands before the item.
    bool SeparatorBefore;
    /// The function of the shell-function table it opens with Execute(nil, read-only from
    /// the right); nullptr for items with a handler of their own.
    const char16_t *Target;
    /// Opened editable whatever the right (print dialogs).
    bool NeverReadOnly = false;
};

/// Every item of the main menu, in menu order.
const std::vector<TMainMenuItem> &MainMenuItems();
/// The submenus in their order.
const QStringList &MainSubmenus();

/// The caption and right of each side-bar module, by tag.
struct TSideBarItem
{
    const char16_t *Caption;
    int ImageIndex;
};
const std::array<TSideBarItem, 7> &SideBarItems();
/// The icon of a side-bar module, by tag.
QIcon SideBarIcon(int tag);

class TWebUpdateManager;
class TFormStorage;
class QIcon;

class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    TMainController &Controller() { return FController; }
    bool IsLoggedIn() const;

    /// The enabling of every menu item, then the side bar, then status panel 2.
    void UpdateActions();
    /// The menu item of a component name ("btnStammdaten_Fahrlehrer"); nullptr when none.
    QAction *MenuAction(const QString &component) const;
    /// Runs the click handler of a menu item as a click would (its errors become the error box).
    void ClickMenuItem(const QString &component);

    /// The side bar's item click: creates the module on first use, parks the previous one.
    void SideBarItemClick(int tag);
    void CloseAllMainModules();
    TfrmCustomMainModule *CurrentModule() const { return FCurrentModule; }
    int CurrentModuleTag() const { return FCurrentModuleTag; }
    TfrmCustomMainModule *Module(int tag) const { return FModules.at(tag); }

    void UpdateLoginIndicator();
    void UpdateUserPanel();
    void UpdateAusbildungPanel();
    void UpdateClockPanel();
    void UpdateWorkingAreaCaption();
    /// The title: the program, its version and the caption of the own branch.
    void UpdateCaption();
    /// While a save of this thread waits for a record that another workstation is saving: the
    /// busy cursor and the hint in the status bar, painted at once (the event loop waits too).
    void ShowLockWait(bool waiting);
    /// The status bar's hint while a save waits.
    static QString LockWaitHint();

    /// Set by "Beenden" and at the end of the session: closing asks nothing.
    bool CloseWithoutAsking = false;

    QListWidget *SideBar;
    QWidget *pnlWorkingArea;
    QLabel *lblWorkingArea;
    /// Status panels 0 to 3: login indicator, user, training, clock.
    std::array<QLabel *, 4> StatusPanels {};

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    /// Coming back to the window brings the cached lists up to date.
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void createMenus();
    void menuClick(const TMainMenuItem &item);
    void runTarget(const TMainMenuItem &item);
    bool menuItemEnabled(const TMainMenuItem &item) const;
    void actLogInOutUpdate();
    void btnDatei_ImportClick();
    void btnStammdaten_NeueAusbildungClick();
    void btnLeitfaden_FormularClick();
    void btnLeitfaden_StandardClick();
    void btnHilfe_CheckNewLzrModulsAvailableClick();
    void openUrl(const QString &url, const QString &failure);
    void TimerTick();
    void layoutModule();
    /// No side-bar entry marked, also not when the side bar takes the focus later.
    void unmarkSideBar();
    TMainSteps steps();

    TMainController FController;
    std::vector<std::pair<const TMainMenuItem *, QAction *>> FMenuActions;
    QAction *FLogInOut = nullptr;
    TfrmCustomMainModule *FCurrentModule = nullptr;
    int FCurrentModuleTag = -1;
    std::array<TfrmCustomMainModule *, 7> FModules {};
    QTimer *FTimer;
    TWebUpdateManager *FWebUpdateManager;
    bool FShown = false;

public:
    /// The window's placement, in the section "Lenzora" of the window-state file.
    TFormStorage *FormStorage;
};

/// Opens an address with the desktop's program; replaceable (tests). False on failure.
void SetUrlOpener(std::function<bool(const QString &url)> opener);
/// The product homepage and the support mail address of the installation: the keys
/// "ProduktHomepage" and "SupportMailAdresse" of the settings file's section "Options".
QString ProduktHomepage();
QString SupportMailAdresse();
/// Says that no address of what is set up, and under which key of the settings file it goes.
QString NoAddressMessage(const QString &what, const QString &key);
