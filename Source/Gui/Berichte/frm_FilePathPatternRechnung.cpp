/*
 * Sets up the pattern editor for the invoice folder, with the full report path, the two base
 * folders and the subfolder as placeholders.
 */
#include "Gui/Berichte/frm_FilePathPatternRechnung.h"

#include "Core/u_PatternEngineBerichte.h"

using namespace Qt::StringLiterals;

std::unique_ptr<TfrmFilePathPatternRechnung> TfrmFilePathPatternRechnung::CreateEditor()
{
    auto form = std::make_unique<TfrmFilePathPatternRechnung>(nullptr,
        TFilePathPatternRechnung::GetDefaultPattern(), EvaluatingTestHandler<TFilePathPatternRechnung>());
    form->setWindowTitle(u"Vorlage Verzeichnis Rechnung"_s);
    // The hyphen stays in the inserted placeholder; only the label's object name drops it. Group 0
    // gives each variable its own row and its own lock.
    form->AddEnvVariable(u"BV-Rechnungen"_s, {}, u"Berichtverzeichnis Rechnungen (vollständiger Pfad)"_s, 0);
    form->AddEnvVariable(u"BerichtBVZ"_s, {}, u"Basisverzeichnis der Berichte (lokaler Benutzers)"_s, 0);
    form->AddEnvVariable(u"BerichtAlleBVZ"_s, {}, u"Basisverzeichnis der Berichte (alle Benutzer)"_s, 0);
    form->AddEnvVariable(u"BerichtUVZRechnungen"_s, {}, u"Unterverzeichnis für Rechnungen"_s, 0);
    form->AfterConstruction();
    return form;
}
