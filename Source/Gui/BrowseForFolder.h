#pragma once
// The folder selection dialog: a tree of the file system's folders with the caller's text
// above it, centred over the calling form and kept on top.
//
//     QString folder = edtFolder->Text();
//     if (BrowseForFolder(u"Verzeichnis wählen"_s, {}, folder, this, bifNewDialogStyle))
//         edtFolder->SetText(folder);
#include <QDialog>

class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

/// Options of BrowseForFolder (bits).
enum TBrowseForFolderOption {
    bifNewFolderButton = 1, // offer a button for a new folder
    bifEditBox = 2, // an edit box for typing a path
    bifShowShares = 4, // network shares (only without bifNewDialogStyle; none here)
    bifNewDialogStyle = 8, // the sizeable dialog
    bifIncludeFiles = 16, // list files too
    bifValidate = 32, // a typed path must name an existing folder
};

class TfrmBrowseForFolder : public QDialog
{
    Q_OBJECT
public:
    TfrmBrowseForFolder(const QString &caption, const QString &root, int options, QWidget *owner = nullptr);

    /// Selects folder and scrolls it into view; nothing for an empty text.
    void SelectFolder(const QString &folder);
    /// The typed path when the edit box holds one, else the selected folder; empty when none.
    QString SelectedFolder() const;
    /// A new folder "Neuer Ordner" (numbered when taken) in the selected folder, selected
    /// and opened for renaming; false when it cannot be made.
    bool CreateFolder();
    /// With bifValidate a typed path that names no folder is refused with a message and
    /// the dialog stays open.
    void accept() override;

    QLabel *lblCaption;
    QTreeView *tvFolders;
    QFileSystemModel *Model;
    QLineEdit *edtFolder;
    QPushButton *btnNewFolder;
    QPushButton *btnOk;
    QPushButton *btnCancel;

private:
    int FOptions;
};

/// Shows the folder selection dialog. caption: the text above the tree; root: the folder
/// the tree starts at (empty: the file system's root); directory: in the start folder
/// (cleared when it names no existing folder), out the chosen folder; owner: the control
/// over whose form the dialog is centred (nullptr: the main window); options: the
/// TBrowseForFolderOption bits. False when the user cancelled.
bool BrowseForFolder(const QString &caption, const QString &root, QString &directory,
    QWidget *owner = nullptr, int options = 0);
