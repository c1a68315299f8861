/*
 * Builds two settings pages, one with a check box for showing remarks and one with four band
 * colours; the base class does the binding, change reports and validation.
 */
#include "Gui/Einstellungen/fm_EnAusbildung.h"

using namespace Qt::StringLiterals;

TfmEnAusbildung::TfmEnAusbildung(QWidget *parent)
    : TfmCustomOptionFrame(parent)
{
    chkBemerkungInUebersichtAnzeigen = AddCheckBox(u"chkBemerkungInUebersichtAnzeigen"_s,
        u"Das Feld Bemerkung in der Übersicht (Kategorie \"Allgemeine Daten\") anzeigen"_s,
        u"BemerkungInUebersichtAnzeigen"_s);
}

TfmEnAusbildungPraxisFarben::TfmEnAusbildungPraxisFarben(QWidget *parent)
    : TfmCustomOptionFrame(parent)
{
    // The empty names let AddColorCombo derive the object names, here "cbxBandUebungsfahrt".
    AddColorCombo({}, u"Bandfarbe Übungsfahrt:"_s, u"BandUebungsfahrt"_s);
    AddColorCombo({}, u"Bandfarbe Autobahnfahrt:"_s, u"BandAutobahnfahrt"_s);
    AddColorCombo({}, u"Bandfarbe Überlandfahrt:"_s, u"BandUeberlandfahrt"_s);
    AddColorCombo({}, u"Bandfarbe Nachtfahrt:"_s, u"BandNachtfahrt"_s);
}
