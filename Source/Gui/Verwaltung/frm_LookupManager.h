#pragma once
// "Nachschlagelisten": the three lookup lists that users extend themselves (occupations,
// postcodes with their towns, nationalities), one page each. Changes stay in the cached
// lists until "Ü&bernehmen" or OK saves them.
#include "Gui/Customs/frm_CustomTreePaneDialog.h"

class TPerObjList;

class TfrmLookupManager : public TfrmCustomTreePaneDialog
{
    Q_OBJECT
public:
    explicit TfrmLookupManager(QWidget *owner = nullptr);

    /// One root node per page.
    void BuildNavTree() override;
    /// Saves the active page's list.
    void ApplyChanges() override;
    /// Saves every dirty list, then OK.
    void OkClick() override;
    /// With unsaved changes, asks whether to save them; a failed save keeps the page.
    void PageChanging(bool &allowChange) override;
    /// Inherited; the pages follow the flag; neither OK nor "Ü&bernehmen" while read-only.
    void SetReadOnly(bool value) override;
    void ShowModule(TModuleInfo *module) override;

    /// The active page's list has unsaved changes.
    bool Modified() const;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;
    /// The cached list of that class from the database module; nullptr without one.
    virtual TPerObjList *LookupList(const QString &listClassName) const;
};
