/*
 * Builds two settings pages in their constructors alone: each call creates an editor and names the
 * settings property it edits, and the inherited frame carries the values.
 */
#include "Gui/Einstellungen/fm_EnFuehrerscheinklasse.h"

using namespace Qt::StringLiterals;

TfmEnFuehrerscheinklasse::TfmEnFuehrerscheinklasse(QWidget *parent)
    : TfmCustomOptionFrame(parent)
{
    chkAutomatischePruefung = AddCheckBox(u"chkAutomatischePruefung"_s,
        u"Automatische Prüfung der Klassenabhängigkeiten"_s, u"AutomatischePruefung"_s);
}

TfmEnFuehrerscheinklasseFarben::TfmEnFuehrerscheinklasseFarben(QWidget *parent)
    : TfmCustomOptionFrame(parent)
{
    // No pointers are kept here; the property name is the only tie to the settings.
    AddColorCombo({}, u"Klasse beantragt:"_s, u"Beantragt"_s);
    AddColorCombo({}, u"Klasse vorhanden:"_s, u"Vorhanden"_s);
    AddColorCombo({}, u"Klasse mit eingeschlossen:"_s, u"Einschluss"_s);
}
