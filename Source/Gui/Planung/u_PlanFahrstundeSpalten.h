#pragma once
// The columns in which the lesson booking shows planned and held practical lessons, and
// the period choices of its lists.
#include "Platform/Rtl/DateTime.h"
#include "Platform/Widgets/ObjectListView.h"

#include <QStringList>
#include <functional>

class QLabel;
class QWidget;
class TFahrschuelerCaptions;
class TPerObjAbs;
class TtiVTListView;

/// The bold header line of a list.
QLabel *NewHeaderLabel(const QString &text, QWidget *parent);

/// "Zeitraum", "Fahrschüler", "Klasse", "Art" and "Fahrzeug", read from the properties
/// Start, Dauer, AusbildungOID, Klasse, Fahrtart and FahrzeugOID of the rows; the learners'
/// names come from fahrschueler, which must outlive the list.
void AddPlanFahrstundeColumns(TtiVTListView *list, TFahrschuelerCaptions &fahrschueler);

/// The period choices: "letzte Woche", "letzten 2 Wochen", "letzten 4 Wochen", "letzten 8
/// Wochen" and "-- Alle ab Startdatum --", after "Startdatum" when mitStartdatum.
QStringList PlanZeitraeume(bool mitStartdatum);
/// The days of the choice at index from the start date, both ends included.
void PlanZeitraum(bool mitStartdatum, int index, TDateTime startdatum, TDateTime &von, TDateTime &bis);
