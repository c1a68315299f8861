#pragma once
// The page frame of the tree-pane dialogs that apply one page at a time (the settings
// dialog, the price manager): the dialog asks the page whether its edits differ from the
// data object and lets it write them.
#include "Gui/Customs/fm_CustomModule.h"

#include <functional>

class TfmCustomTreePaneFrame : public TfmCustomModule
{
    Q_OBJECT
public:
    using TfmCustomModule::TfmCustomModule;

    /// Writes the page's edited values into the data object; unset: the dialog copies the
    /// page's whole working copy.
    std::function<void(QObject *dataObject)> OnApplyData;
    /// Sets equal when the page's edited values equal the data object's; unset: the dialog
    /// compares the whole working copy. A handler that leaves equal alone reports a change.
    std::function<void(QObject *dataObject, bool &equal)> OnCompareData;

    /// Called by the dialog on the page right before it applies it; empty here.
    virtual void BeforeApply() { }
};
