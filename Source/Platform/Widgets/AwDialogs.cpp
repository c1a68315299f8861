/*
 * Places dialogs over an owner window and turns message box flags into a request for the message
 * presenter. Both ways of showing something fall back on GetDialogOwnerWindow when the caller
 * names no owner. The position arithmetic is kept apart from the widgets, so it depends only on
 * the rectangles passed in. File dialogs can also get a proxy model that rewrites two columns of
 * their list.
 */
#include "Platform/Widgets/AwDialogs.h"

#include "Platform/Widgets/u_MessageWindow.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QScopeGuard>
#include <QScreen>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

QList<int> messageBoxButtons(unsigned flags)
{
    // The low four bits choose the set, and an unknown value gives a lone OK. The order matters,
    // because ShowAwMessageBox picks the default button by its index here.
    QList<int> buttons;
    switch (flags & 0xF) {
    case MB_OKCANCEL:
        buttons = { mrOk, mrCancel };
        break;
    case MB_ABORTRETRYIGNORE:
        buttons = { mrAbort, mrRetry, mrIgnore };
        break;
    case MB_YESNOCANCEL:
        buttons = { mrYes, mrNo, mrCancel };
        break;
    case MB_YESNO:
        buttons = { mrYes, mrNo };
        break;
    case MB_RETRYCANCEL:
        buttons = { mrRetry, mrCancel };
        break;
    case MB_CANCELTRYCONTINUE:
        buttons = { mrCancel, mrTryAgain, mrContinue };
        break;
    default:
        buttons = { mrOk };
        break;
    }
    if (flags & MB_HELP)
        buttons << mrHelp;
    return buttons;
}

TMsgDlgType messageBoxIcon(unsigned flags)
{
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        return mtError;
    case MB_ICONQUESTION:
        return mtConfirmation;
    case MB_ICONWARNING:
        return mtWarning;
    case MB_ICONINFORMATION:
        return mtInformation;
    default:
        return mtCustom;
    }
}

} // namespace

QPoint CenteredWindowPosition(const QRect &refRect, const QSize &size, const QRect &workArea)
{
    // With refRect at left 100 and 800 wide, a window 300 wide goes to 100 + 500 / 2 = 350.
    int left = refRect.left() + (refRect.width() - size.width()) / 2;
    int top = refRect.top() + (refRect.height() - size.height()) / 2;
    if (!workArea.isValid())
        return { left, top };
    // For a work area from 0 with width 1920, a window 300 wide at 1800 moves back to 1620. One
    // 2000 wide gets -80 here, which the later max raises to 0.
    if (left + size.width() > workArea.left() + workArea.width())
        left = workArea.left() + workArea.width() - size.width();
    if (top + size.height() > workArea.top() + workArea.height())
        top = workArea.top() + workArea.height() - size.height();
    left = std::max(left, workArea.left());
    top = std::max(top, workArea.top());
    return { left, top };
}

void CenterWindowOver(QWidget *refWnd, QWidget *wnd)
{
    if (!refWnd || !wnd)
        return;
    QWidget *ref = refWnd->window();
    const QScreen *screen = ref->screen();
    const QRect workArea = screen ? screen->availableGeometry() : QRect();
    QSize size = wnd->frameGeometry().size();
    // The position given to move includes the frame, so centring needs the outer size. An owner of
    // 800 x 600 with a frame of 816 x 639 adds 16 x 39.
    if (size == wnd->size()) // frame not known before the first show: assume the owner's
        size += ref->frameGeometry().size() - ref->size();
    wnd->move(CenteredWindowPosition(ref->frameGeometry(), size, workArea));
}

QWidget *GetDialogOwnerWindow()
{
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    return QApplication::activeWindow();
}

namespace {

// The details of the file list in German: the change date and the size.
class GermanFileDetails : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        auto *files = qobject_cast<QFileSystemModel *>(sourceModel());
        // In QFileSystemModel column 1 is the size and column 3 the change date; other columns and
        // roles pass through unchanged.
        if (role != Qt::DisplayRole || !files || (index.column() != 1 && index.column() != 3))
            return QIdentityProxyModel::data(index, role);
        // The file model understands only its own indexes, not those of the proxy.
        const QModelIndex source = mapToSource(index);
        const QLocale german(QLocale::German, QLocale::Germany);
        if (index.column() == 3)
            return german.toString(files->lastModified(source), u"dd.MM.yyyy HH:mm"_s);
        // A folder keeps the model's own text instead of a formatted byte count.
        if (files->isDir(source))
            return QIdentityProxyModel::data(index, role);
        return german.formattedDataSize(files->size(source));
    }
};

} // namespace

void UseGermanFileDialog(QFileDialog &dialog)
{
    // Set before the proxy, since only Qt's own dialog has a file list that can use one. The
    // dialog owns the proxy as its parent.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new GermanFileDetails(&dialog));
}

bool ExecuteDialogCentered(QDialog *dialog, QWidget *ownerWnd, bool useLatest)
{
    if (!dialog)
        return false;
    auto *fileDialog = qobject_cast<QFileDialog *>(dialog);
    const bool wasQtDialog = fileDialog && fileDialog->testOption(QFileDialog::DontUseNativeDialog);
    // Passing useLatest as false keeps the option that UseGermanFileDialog sets; true lifts it for
    // this call.
    if (fileDialog)
        fileDialog->setOption(QFileDialog::DontUseNativeDialog, !useLatest);
    // Restores the option on every way out, also by an exception, so the dialog must still exist
    // when exec returns.
    const auto restore = qScopeGuard([&] {
        if (fileDialog)
            fileDialog->setOption(QFileDialog::DontUseNativeDialog, wasQtDialog);
    });
    QWidget *owner = ownerWnd ? ownerWnd : GetDialogOwnerWindow();
    // The dialog may itself be the active window and cannot be centred over itself. Its size is
    // settled first because the position is computed from it.
    if (owner && owner != dialog) {
        dialog->adjustSize();
        CenterWindowOver(owner, dialog);
    }
    return dialog->exec() == QDialog::Accepted;
}

int ShowAwMessageBox(const QString &msg, unsigned flags, const QString &caption, QWidget *ownerWnd)
{
    try {
        MessageRequest request;
        request.Owner = ownerWnd ? ownerWnd : GetDialogOwnerWindow();
        request.Caption = caption == u"Application.Title"_s ? MessageCaption(mtCustom) : caption;
        request.Text = msg;
        request.Icon = messageBoxIcon(flags);
        request.Buttons = messageBoxButtons(flags);
        // Bits 8 to 11 hold the index of the default button: 0x100 gives 1, which is mrNo for
        // MB_YESNO. An index past the last button falls back to the first.
        const auto defaultIndex = static_cast<qsizetype>((flags >> 8) & 0xF);
        request.DefaultButton = request.Buttons.value(defaultIndex, request.Buttons.first());
        // Escape means cancel where there is such a button, or OK when that is the only one. Other
        // sets, such as yes and no, leave EscapeButton as the request initialised it.
        if (request.Buttons.contains(mrCancel))
            request.EscapeButton = mrCancel;
        else if (request.Buttons == QList<int> { mrOk })
            request.EscapeButton = mrOk;
        return messagePresenter().Execute(request);
    } catch (...) {
        // No exception leaves this function, whether from building the request or from showing it;
        // callers must expect 0 besides the button ids.
        return 0;
    }
}
