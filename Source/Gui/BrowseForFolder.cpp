/*
 * Shows a modal folder tree over a file system model and hands back the chosen path. The tree's
 * current index is the selection, and each change of it is copied into the edit box, whose text
 * takes precedence in SelectedFolder when the box is offered. accept and BrowseForFolder both ask
 * SelectedFolder, so the path that was checked is the path returned. Paths use forward slashes
 * internally and native separators in the edit box and in the result.
 */
#include "Gui/BrowseForFolder.h"

#include "Gui/Customs/u_LayoutBuilder.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/ItemRows.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

using namespace Qt::StringLiterals;

TfrmBrowseForFolder::TfrmBrowseForFolder(
    const QString &caption, const QString &root, int options, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , lblCaption(new QLabel(caption, this))
    , tvFolders(new QTreeView(this))
    , Model(new QFileSystemModel(this))
    , edtFolder(new QLineEdit(this))
    , btnNewFolder(new QPushButton(u"&Neuen Ordner erstellen"_s, this))
    , btnOk(new QPushButton(u"OK"_s, this))
    , btnCancel(new QPushButton(u"Abbrechen"_s, this))
    , FOptions(options)
{
    ShowWholeGlyphRows(tvFolders);
    setWindowTitle(u"Ordner suchen"_s);
    setObjectName(u"frmBrowseForFolder"_s);
    lblCaption->setWordWrap(true);
    tvFolders->setObjectName(u"tvFolders"_s);
    edtFolder->setObjectName(u"edtFolder"_s);

    QDir::Filters filters = QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives;
    if (options & bifIncludeFiles)
        filters |= QDir::Files;
    Model->setFilter(filters);
    // Renaming inside the tree needs a writable model, so the model is writable just when new
    // folders may be made.
    Model->setReadOnly(!(options & bifNewFolderButton));
    const QString rootPath = root.isEmpty() ? QDir::rootPath() : QDir::cleanPath(root);
    Model->setRootPath(rootPath);
    tvFolders->setModel(Model);
    tvFolders->setRootIndex(Model->index(rootPath));
    tvFolders->setHeaderHidden(true);
    // The model also has columns such as size and type; only column 0, the name, stays visible.
    for (int c = 1; c < Model->columnCount(); ++c)
        tvFolders->hideColumn(c);
    // Connected after setModel, because setModel gives the view a new selection model and a
    // connection to an earlier one would not see the selection.
    connect(tvFolders->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex &current) {
            edtFolder->setText(QDir::toNativeSeparators(Model->filePath(current)));
        });

    btnNewFolder->setVisible(options & bifNewFolderButton);
    auto b = CreateLayoutControl(this);
    b->BeginFrame().AlignHorzClient().AlignVertClient();
    b->AddItem(lblCaption, {}).AlignHorzClient();
    b->AddItem(tvFolders, {}).ControlHeight(240).AlignHorzClient().AlignVertClient();
    b->AddItem(edtFolder, {}).AlignHorzClient().Item()->SetVisible(options & bifEditBox);
    b->EndGroup();
    b->AddFormBar({ btnNewFolder }, { btnOk, btnCancel }, 0, 0).EndGroup();
    b->FormSizeable();
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnNewFolder, &QPushButton::clicked, this, [this] { CreateFolder(); });
    resize(380, 420);
    // Without the new style the dialog is frozen at the size it has just been given.
    if (!(options & bifNewDialogStyle))
        setFixedSize(size());
}

void TfrmBrowseForFolder::SelectFolder(const QString &folder)
{
    if (folder.isEmpty())
        return;
    // A path the model cannot resolve gives an invalid index and leaves the selection as it was.
    const QModelIndex index = Model->index(QDir::cleanPath(QDir::fromNativeSeparators(folder)));
    if (!index.isValid())
        return;
    tvFolders->setCurrentIndex(index);
    tvFolders->scrollTo(index);
}

QString TfrmBrowseForFolder::SelectedFolder() const
{
    // Text of blanks alone counts as nothing typed and falls through to the tree. On Windows a
    // typed "C:\Daten\" comes back as "C:/Daten".
    if ((FOptions & bifEditBox) && !edtFolder->text().trimmed().isEmpty())
        return QDir::cleanPath(QDir::fromNativeSeparators(edtFolder->text().trimmed()));
    const QModelIndex current = tvFolders->currentIndex();
    return current.isValid() ? Model->filePath(current) : QString();
}

bool TfrmBrowseForFolder::CreateFolder()
{
    QModelIndex parent = tvFolders->currentIndex();
    // With bifIncludeFiles the current entry can be a file, which cannot hold a new folder.
    if (!parent.isValid() || !Model->isDir(parent))
        return false;
    const QDir dir(Model->filePath(parent));
    QString name = u"Neuer Ordner"_s;
    // Numbering starts at 2: when "Neuer Ordner" is taken, "Neuer Ordner (2)" is tried, and so on
    // up to 999. If that is taken as well, mkdir fails and the method returns false.
    for (int i = 2; dir.exists(name) && i < 1000; ++i)
        name = u"Neuer Ordner (%1)"_s.arg(i);
    const QModelIndex created = Model->mkdir(parent, name);
    if (!created.isValid())
        return false;
    tvFolders->setCurrentIndex(created);
    tvFolders->edit(created);
    return true;
}

void TfrmBrowseForFolder::accept()
{
    const QString folder = SelectedFolder();
    // The test also covers an entry picked in the tree, so with bifIncludeFiles a selected file is
    // refused.
    if ((FOptions & bifValidate) && (FOptions & bifEditBox) && !QFileInfo(folder).isDir()) {
        ShowMessageDlg(u"\"%1\" ist ein ungültiger Pfad"_s.arg(edtFolder->text().trimmed()), mtError, mbOK);
        return;
    }
    if (folder.isEmpty())
        return; // nothing chosen yet
    QDialog::accept();
}

bool BrowseForFolder(
    const QString &caption, const QString &root, QString &directory, QWidget *owner, int options)
{
    // This clearing stands even when the user cancels; apart from it, directory is written only
    // after OK.
    if (!QFileInfo(directory).isDir())
        directory.clear();
    QWidget *form = owner ? owner->window() : MainForm();
    TfrmBrowseForFolder dialog(caption, root, options, form);
    ApplyFormPosition(&dialog, form ? poOwnerFormCenter : poScreenCenter);
    dialog.SelectFolder(directory);
    if (ShowModal(dialog) != mrOk)
        return false;
    directory = QDir::toNativeSeparators(dialog.SelectedFolder());
    return true;
}
