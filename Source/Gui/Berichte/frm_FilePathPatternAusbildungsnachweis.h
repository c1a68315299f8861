#pragma once
// The editor of the print-copy pattern "Vorlage Verzeichnis Ausbildungsnachweis".
#include "Gui/Berichte/u_CustomEnvPattern.h"

#include <memory>

class TfrmFilePathPatternAusbildungsnachweis : public TCustomEnvPatternForm
{
    Q_OBJECT
public:
    using TCustomEnvPatternForm::TCustomEnvPatternForm;
    /// The editor with the default pattern of its pattern class and its test.
    static std::unique_ptr<TfrmFilePathPatternAusbildungsnachweis> CreateEditor();
};
