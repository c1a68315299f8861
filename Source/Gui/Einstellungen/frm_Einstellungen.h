#pragma once
// "Einstellungen": the settings page by page in a tree. Every page edits a clone of one
// settings section; "Ü&bernehmen" and OK apply the page shown (only values that really
// differ mark their section changed) and write the changed sections to the settings
// file at once.
//
//     TfrmEinstellungen::Execute(IsAccessReadOnly(right));
#include "Gui/Customs/frm_CustomTreePaneDialog.h"

class TCustomSettings;
class TfmCustomOptionFrame;
class TOptions;

class TfrmEinstellungen : public TfrmCustomTreePaneDialog
{
    Q_OBJECT
public:
    explicit TfrmEinstellungen(QWidget *owner = nullptr);

    /// Shows the dialog modally on the program's settings (read-only: only "&Abbruch").
    /// True when it was closed with OK.
    static bool Execute(bool readOnly);

    /// For every category a top node for its first page, the others as its children.
    void BuildNavTree() override;
    /// The page shown: validated, BeforeApply, its values into the settings, the file
    /// written. Nothing for a page without settings. A file that cannot be written raises
    /// and leaves the settings as they were.
    void ApplyChanges() override;
    /// Validates and applies the page shown when it holds changes, then OK.
    void OkClick() override;
    /// Asks whether to apply the changes of the page that is left; invalid input or a
    /// failed write keeps the page.
    void PageChanging(bool &allowChange) override;
    void SetReadOnly(bool value) override;
    void ShowModule(TModuleInfo *module) override;

    /// The page shown holds values that differ from its settings.
    bool IsModified() const;
    /// The option page shown; nullptr when none.
    TfmCustomOptionFrame *ActiveOptionFrame() const;
    /// The settings the dialog edits.
    TOptions &Options() const;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;

private:
    /// ApplyChanges; false for invalid input (shown).
    bool applyPage();
    bool FPagesMeasured = false;
};
