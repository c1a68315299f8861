#pragma once
// The list dialog with a row of first-letter buttons above the list (the learner and the
// account lists).
#include "Core/u_LetterFilterManager.h"
#include "Gui/Customs/frm_CustomListDialog.h"

#include <memory>

class TfrmCustomFilteredListDialog : public TfrmCustomListDialog
{
    Q_OBJECT
public:
    using TLetterFilterClass
        = std::function<TVLVLetterFilterManager *(QToolBar *toolbar, TtiVTListView *list)>;

    explicit TfrmCustomFilteredListDialog(QWidget *owner = nullptr);
    ~TfrmCustomFilteredListDialog() override;
    /// Creates the letter filter of the class GetLetterFilterClass gives.
    void AfterConstruction() override;

    /// Inherited, then the filter reloads with every letter collected and all selected.
    void SetDataObject(QObject *value) override;
    /// Inherited, then the filter reloads in its default mode.
    void DeleteSelectedItems(bool &handled) override;

    // The virtual operations added here, in their order.
    /// TVLVLetterFilterManager in the base.
    virtual TLetterFilterClass GetLetterFilterClass() const;
    /// For a letter button: the focused row stays focused when it is still shown.
    virtual void LetterChanged(QAction *sender);

    QToolBar *tbLettersFilter;
    TVLVLetterFilterManager *LetterFilter() const { return FLetterFilter.get(); }

private:
    std::unique_ptr<TVLVLetterFilterManager> FLetterFilter;
};
