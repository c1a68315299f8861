/*
 * Sets up the pattern editor for the folder of the training records, offering the full report
 * path, the two base folders and the subfolder as placeholders.
 */
#include "Gui/Berichte/frm_FilePathPatternAusbildungsnachweis.h"

#include "Core/u_PatternEngineBerichte.h"

using namespace Qt::StringLiterals;

std::unique_ptr<TfrmFilePathPatternAusbildungsnachweis> TfrmFilePathPatternAusbildungsnachweis::CreateEditor()
{
    // The description width of 0 keeps the form's preset, as only positive widths are taken over;
    // 250 sets the label column for these long names.
    auto form = std::make_unique<TfrmFilePathPatternAusbildungsnachweis>(nullptr,
        TFilePathPatternAusbildungsnachweis::GetDefaultPattern(),
        EvaluatingTestHandler<TFilePathPatternAusbildungsnachweis>(), 0, 250);
    form->setWindowTitle(u"Vorlage Verzeichnis Ausbildungsnachweis"_s);
    form->AddEnvVariable(u"BV-Ausbildungsnachweise"_s, {},
        u"Berichtverzeichnis Ausbildungsnachweise (vollständiger Pfad)"_s, 0);
    form->AddEnvVariable(u"BerichtBVZ"_s, {}, u"Basisverzeichnis der Berichte (lokaler Benutzers)"_s, 0);
    form->AddEnvVariable(u"BerichtAlleBVZ"_s, {}, u"Basisverzeichnis der Berichte (alle Benutzer)"_s, 0);
    form->AddEnvVariable(
        u"BerichtUVZAusbildungsnachweise"_s, {}, u"Unterverzeichnis für Ausbildungsnachweise"_s, 0);
    form->AfterConstruction();
    return form;
}
