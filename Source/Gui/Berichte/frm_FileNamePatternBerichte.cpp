/*
 * Sets up the pattern editor for file names with placeholders for the learner's name and birth
 * date and for the current date and time. The default pattern and the test handler come from the
 * same pattern class, so the test evaluates by the rules the default belongs to.
 */
#include "Gui/Berichte/frm_FileNamePatternBerichte.h"

#include "Core/u_PatternEngineBerichte.h"

using namespace Qt::StringLiterals;

std::unique_ptr<TfrmFileNamePatternBerichte> TfrmFileNamePatternBerichte::CreateEditor()
{
    auto form = std::make_unique<TfrmFileNamePatternBerichte>(nullptr,
        TFileNamePatternBerichte::GetDefaultPattern(), EvaluatingTestHandler<TFileNamePatternBerichte>());
    form->setWindowTitle(u"Vorlage Dateiname"_s);
    form->AddEnvVariable(u"FSVorname"_s, {}, u"Vorname des Fahrschülers"_s, 0);
    form->AddEnvVariable(u"FSNachname"_s, {}, u"Nachname des Fahrschülers"_s, 0);
    form->AddEnvVariable(u"FSGeburtsdatum"_s, {}, u"Geburtsdatum des Fahrschülers"_s, 0);
    // Group 1 puts both year formats in one row, and using either disables both. The description
    // stands on the second entry and covers the pair.
    form->AddEnvVariable(u"FSGeburtJahrFmt2"_s, {}, {}, 1);
    form->AddEnvVariable(u"FSGeburtJahrFmt4"_s, {}, u"Geburtsjahr (2/4-stellig) des Fahrschülers"_s, 1);
    form->AddEnvVariable(u"FSGeburtMonatFmt2"_s, {}, u"Geburtsmonat (2-stellig) des Fahrschülers"_s, 0);
    form->AddEnvVariable(u"FSGeburtTagFmt2"_s, {}, u"Geburtstag (2-stellig) des Fahrschülers"_s, 0);
    form->AddEnvVariable(u"DatumZeit"_s, {}, u"Aktuelles Datum/Zeit im Format \"D2020-01-01-Z12-34\""_s, 0);
    form->AddEnvVariable(u"Datum"_s, {}, u"Aktuelles Datum im Format \"2020-01-01\""_s, 0);
    // A group number of its own keeps this pair independent of the birth year: using one leaves
    // the other available.
    form->AddEnvVariable(u"DatumJahrFmt2"_s, {}, {}, 2);
    form->AddEnvVariable(u"DatumJahrFmt4"_s, {}, u"Aktuelles Jahr (2/4-stellig)"_s, 2);
    form->AddEnvVariable(u"DatumMonatFmt2"_s, {}, u"Aktueller Monat (2-stellig)"_s, 0);
    form->AddEnvVariable(u"DatumTagFmt2"_s, {}, u"Aktueller Tag (2-stellig)"_s, 0);
    form->AddEnvVariable(u"Zeit"_s, {}, u"Aktuelle Zeit im Format \"12-34\""_s, 0);
    form->AddEnvVariable(u"ZeitStundeFmt2"_s, {}, u"Aktuelle Stunde (2-stellig)"_s, 0);
    form->AddEnvVariable(u"ZeitMinuteFmt2"_s, {}, u"Aktuelle Minute (2-stellig)"_s, 0);
    form->AddEnvVariable(u"ZeitSekundeFmt2"_s, {}, u"Aktuelle Sekunde (2-stellig)"_s, 0);
    // Follows the last AddEnvVariable, since BuildLayout makes labels only for variables already
    // in the list.
    form->AfterConstruction();
    return form;
}
