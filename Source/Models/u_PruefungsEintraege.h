#pragma once
// Registering many learners for one exam and recording the results of those registered,
// written together.
#include <QList>
#include <QString>

class TAusbildung;
class TPruefungstermin;

/// One line of a collective exam entry: a stored exam whose result changes (Bestand), or
/// a new exam of the training (no Bestand).
struct TPruefungsEintrag
{
    TAusbildung *Ausbildung = nullptr;
    TPruefungstermin *Bestand = nullptr;
    QString Ergebnis;
};

/// Writes the entries in one transaction: a stored exam takes its new result; a new exam
/// takes date, examiner, class and kind of vorlage and the entry's result, gets its fee
/// (when the price list prices it) and joins the training's exams. A failed run raises and
/// leaves exams, fees and lists as they were. Returns the number of new exams.
int SavePruefungsEintraege(const TPruefungstermin &vorlage, const QList<TPruefungsEintrag> &eintraege);
