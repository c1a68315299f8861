#pragma once
// The editor of the print-copy pattern "Vorlage Dateiname".
#include "Gui/Berichte/u_CustomEnvPattern.h"

#include <memory>

class TfrmFileNamePatternBerichte : public TCustomEnvPatternForm
{
    Q_OBJECT
public:
    using TCustomEnvPatternForm::TCustomEnvPatternForm;
    /// The editor with the default pattern of its pattern class and its test.
    static std::unique_ptr<TfrmFileNamePatternBerichte> CreateEditor();
};
