/*
 * Builds the planning page and its colour page. The constructor first creates editors tied to
 * settings properties by name, then registers dependencies that read the current editor values,
 * colour a length that does not fit the normal lesson and switch dependent controls on or off. The
 * dependencies use the member pointers, so the editors have to exist first. The warning here
 * changes only a colour, not the value.
 */
#include "Gui/Einstellungen/fm_EnPlanung.h"

#include <QDoubleSpinBox>
#include <QPalette>
#include <QStyle>

using namespace Qt::StringLiterals;

void MarkEditWarning(TcxCustomEdit *edit, bool warn)
{
    // The colour goes to the inner control. Its palette is copied and only Base replaced, so its
    // other colours survive; without a warning Base returns to the style's standard, not to a
    // remembered earlier colour.
    QWidget *inner = edit->InnerControl();
    QPalette palette = inner->palette();
    palette.setColor(QPalette::Base,
        warn ? ColorToQColor(GetOptions().Farben()->InfoFarbeGelb())
             : edit->style()->standardPalette().color(QPalette::Base));
    inner->setPalette(palette);
}

namespace {

bool isMultipleOf(int value, int unit)
{
    // The first test also prevents a division by zero. With a unit of 45, 90 is a multiple and 60
    // is not; a value of 0 counts as one for any positive unit.
    return unit > 0 && value % unit == 0;
}

} // namespace

TfmEnPlanung::TfmEnPlanung(QWidget *parent)
    : TfmCustomOptionFrame(parent)
{
    edtDefaultFahrstundendauer
        = addLength(u"edtDefaultFahrstundendauer"_s, u"Fahrstundendauer:"_s, u"DefaultFahrstundendauer"_s);
    edtDefaultUnterrichtsdauer
        = addLength(u"edtDefaultUnterrichtsdauer"_s, u"Unterrichtsdauer:"_s, u"DefaultUnterrichtsdauer"_s);
    edtDefaultPruefungsdauer
        = addLength(u"edtDefaultPruefungsdauer"_s, u"Prüfungsdauer:"_s, u"DefaultPruefungsdauer"_s);
    icbEinteilungBeginn
        = addHalfHours(u"icbEinteilungBeginn"_s, u"Einteilung Start:"_s, u"EinteilungBeginn"_s);
    icbEinteilungEnde = addHalfHours(u"icbEinteilungEnde"_s, u"Einteilung Ende:"_s, u"EinteilungEnde"_s);
    chkMarkierungAktivSRSS = AddCheckBox(u"chkMarkierungAktivSRSS"_s, u" (automatisch)"_s,
        u"MarkierungAktivSRSS"_s, u"Aktive Einteilung SA/SU:"_s);
    icbMarkierungAktivBeginn = addHalfHours(
        u"icbMarkierungAktivBeginn"_s, u"Aktive Einteilung Start:"_s, u"MarkierungAktivBeginn"_s);
    icbMarkierungAktivEnde
        = addHalfHours(u"icbMarkierungAktivEnde"_s, u"Aktive Einteilung Ende:"_s, u"MarkierungAktivEnde"_s);
    chkNurMultNormalFahrstundendauer = AddCheckBox(u"chkNurMultNormalFahrstundendauer"_s,
        u"Nur Vielfache der normalen Fahrstundendauer zulassen"_s, u"NurMultNormalFahrstundendauer"_s);

    AddDependency([this] {
        // With a normal length of 45 minutes, 90 leaves the box enabled, while 60 colours the edit
        // and disables the box. Disabling does not change its tick.
        const bool multiple = isMultipleOf(
            static_cast<int>(edtDefaultFahrstundendauer->Value()), GetOptions().NormalFahrstundendauer);
        MarkEditWarning(edtDefaultFahrstundendauer, !multiple);
        chkNurMultNormalFahrstundendauer->setEnabled(multiple);
    });
    AddDependency([this] {
        const int value = static_cast<int>(edtDefaultUnterrichtsdauer->Value());
        MarkEditWarning(
            edtDefaultUnterrichtsdauer, !isMultipleOf(value, GetOptions().NormalUnterrichtsdauer));
    });
    AddDependency([this] {
        // The sun decides the active hours while the box is ticked.
        icbMarkierungAktivBeginn->setEnabled(!chkMarkierungAktivSRSS->Checked());
        icbMarkierungAktivEnde->setEnabled(!chkMarkierungAktivSRSS->Checked());
    });
}

TcxTISpinEdit *TfmEnPlanung::addLength(const QString &name, const QString &caption, const QString &property)
{
    // 900 minutes are 15 hours; three small steps make one large step.
    TcxTISpinEdit *edit = AddSpinEdit(name, caption, property, 0, 900, u"[min]"_s);
    edit->SetIncrement(15);
    edit->SetLargeIncrement(45);
    return edit;
}

TcxTIImageComboBox *TfmEnPlanung::addHalfHours(
    const QString &name, const QString &caption, const QString &property)
{
    auto *combo = new TcxTIImageComboBox(this);
    combo->setObjectName(name);
    // Both ends are included, which gives 49 entries from 00:00 to 24:00, so the end of the day
    // can be chosen. Entry 17 reads 08:30 and carries 510 minutes.
    for (int i = 0; i <= 48; ++i)
        combo->AddItem(QString::asprintf("%02d:%02d", i / 2, i % 2 * 30), i, i * 30);
    AddBinding(combo, property);
    AddRow(caption, combo);
    return combo;
}

TfmEnPlanungFarben::TfmEnPlanungFarben(QWidget *parent)
    : TfmCustomOptionFrame(parent)
{
    AddCheckBox(u"chkBandFarbe"_s, u" (anzeigen)"_s, u"BandFarbe"_s, u"Bandfarbe:"_s);
    AddColorCombo({}, u"Bandfarbe aktiv (1):"_s, u"BandFarbeAktiv1"_s);
    AddColorCombo({}, u"Bandfarbe aktiv (2):"_s, u"BandFarbeAktiv2"_s);
    AddColorCombo({}, u"Bandfarbe nicht aktiv (1):"_s, u"BandFarbeNichtAktiv1"_s);
    AddColorCombo({}, u"Bandfarbe nicht aktiv (2):"_s, u"BandFarbeNichtAktiv2"_s);
    AddColorCombo({}, u"Eintrag:"_s, u"EintragFarbe"_s);
    AddColorCombo({}, u"Eintrag-Kopffarbe:"_s, u"EintragKopfFarbe"_s);
    AddColorCombo({}, u"Eintrag-Gruppenfarbe:"_s, u"EintragGruppenFarbe"_s);
}
