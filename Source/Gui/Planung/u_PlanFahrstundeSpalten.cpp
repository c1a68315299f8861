/*
 * Provides what lists of planned driving lessons share: bold header labels, the columns, and the
 * period entries with their date ranges. The columns read each row by property name, so they suit
 * any object class that has these properties. PlanZeitraeume and PlanZeitraum must be given the
 * same mitStartdatum, because the extra first entry shifts the index by one.
 */
#include "Gui/Planung/u_PlanFahrstundeSpalten.h"

#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Models/u_AusbildungKlassen.h"
#include "Models/u_PlanFahrstundeBuchen.h"
#include "Platform/Widgets/ObjectListView.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

QString text(const TPerObjAbs *obj, const char *property)
{
    return obj ? obj->property(property).toString() : QString();
}

} // namespace

QLabel *NewHeaderLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// The name column keeps a reference to fahrschueler, so that object must outlive the list's
// columns.
void AddPlanFahrstundeColumns(TtiVTListView *list, TFahrschuelerCaptions &fahrschueler)
{
    list->AddColumn(DerivedColumn(u"Zeitraum"_s, 125, [](const TPerObjAbs *obj) {
        const TDateTime start = obj->property("Start").value<TDateTime>();
        const int dauer = obj->property("Dauer").toInt();
        // A start at 10:00 with 90 minutes shows as 10:00 - 11:30.
        return u"%1 - %2"_s.arg(
            FormatTimeValue(u"hh:nn"_s, start), FormatTimeValue(u"hh:nn"_s, IncTimeMinutes(dauer, start)));
    }));
    const int name = list->AddColumn(DerivedColumn(u"Fahrschüler"_s, 160,
        [&fahrschueler](const TPerObjAbs *obj) { return fahrschueler.Caption(text(obj, "AusbildungOID")); }));
    list->AddColumn(DerivedColumn(u"Klasse"_s, 50, [](const TPerObjAbs *obj) {
        return AusbildungKlassen::GetKlasseName(obj->property("Klasse").toInt());
    }));
    list->AddColumn(DerivedColumn(u"Art"_s, 50, [](const TPerObjAbs *obj) {
        QString name;
        if (const TdmDataBase *dm = TdmDataBase::Instance())
            dm->GetPraxisFahrtartShortName(text(obj, "Fahrtart"), name);
        return name;
    }));
    list->AddColumn(DerivedColumn(u"Fahrzeug"_s, 120, [](const TPerObjAbs *obj) {
        QString name;
        if (const TdmDataBase *dm = TdmDataBase::Instance())
            dm->GetFahrzeugCaption(text(obj, "FahrzeugOID"), name);
        return name;
    }));
    list->SetAutoSizeColumn(name); // also behind columns of the list's own
}

QStringList PlanZeitraeume(bool mitStartdatum)
{
    QStringList entries { u"letzte Woche"_s, u"letzten 2 Wochen"_s, u"letzten 4 Wochen"_s,
        u"letzten 8 Wochen"_s, u"-- Alle ab Startdatum --"_s };
    if (mitStartdatum)
        entries.prepend(u"Startdatum"_s);
    return entries;
}

// With mitStartdatum, index 2 is entry 1: two weeks, so von lies 14 days before the start date and
// bis is that date. Without it, index 2 means four weeks, 28 days. The last entry runs forward
// instead, 99 years from the start date; an index outside the entries gives the start date alone.
void PlanZeitraum(bool mitStartdatum, int index, TDateTime startdatum, TDateTime &von, TDateTime &bis)
{
    const TDateTime s = DateOf(startdatum);
    const int entry = mitStartdatum ? index - 1 : index; // -1: the start date alone
    static constexpr int Wochen[] = { 1, 2, 4, 8 };
    von = s;
    bis = s;
    if (entry >= 0 && entry < 4)
        von = s - 7 * Wochen[entry];
    else if (entry == 4)
        bis = FromQDate(ToQDate(s).addYears(99));
}
