#pragma once
// "Rechteverwaltung": users, rights profiles and which user has which profile, one page
// each. The logged-in user cannot delete, deactivate or re-assign himself; profiles in
// use and the built-in administrator profile cannot be deleted.
#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Customs/frm_CustomOutBarDialog.h"

class TdmBerechtigung;

/// A page of the rights administration: a list sorted by its first column with banded
/// rows, whose column widths live in the section "Berechtigung" of the window-state file.
class TfmBerechtigungCustomList : public TfmCustomListFrame
{
    Q_OBJECT
public:
    TfmBerechtigungCustomList(QWidget *parent, const QString &widthPrefix);
    void InitModule() override;
    void DoneModule() override;
    /// Shows the data module's list as it is: the dialog reads its lists once.
    void SetDataObject(QObject *value) override;
    /// Inherited; the list view follows the flag.
    void SetReadOnly(bool value) override;
    /// The other pages may have changed the shared lists meanwhile.
    void RefreshModule(QObject *dataObject) override;

private:
    QString FWidthPrefix;
};

class TfmBerechtigungBenutzer : public TfmBerechtigungCustomList
{
    Q_OBJECT
public:
    explicit TfmBerechtigungBenutzer(QWidget *parent = nullptr);
};

class TfmBerechtigungBenutzerrechte : public TfmBerechtigungCustomList
{
    Q_OBJECT
public:
    explicit TfmBerechtigungBenutzerrechte(QWidget *parent = nullptr);
};

class TfmBerechtigungRechteuebersicht : public TfmBerechtigungCustomList
{
    Q_OBJECT
public:
    explicit TfmBerechtigungRechteuebersicht(QWidget *parent = nullptr);
    /// Inherited; adding stays hidden.
    void SetReadOnly(bool value) override;
};

class TfrmBerechtigung : public TfrmCustomOutBarDialog
{
    Q_OBJECT
public:
    explicit TfrmBerechtigung(QWidget *owner = nullptr);
    ~TfrmBerechtigung() override;

    /// Opens the administration (read-only with the user's right arRead).
    static void Execute(bool readOnly);

    TdmBerechtigung *Data() const { return FData; }

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;

private:
    TdmBerechtigung *FData = nullptr;
    bool FShown = false;
};
