#pragma once

class QString;
class TFbQuery;
class TPraxisfahrstunde;

/// The nine lesson columns of a row into lesson, which ends posClean; views of lessons share it.
void MapPraxisfahrstundeRow(const TFbQuery &query, TPraxisfahrstunde &lesson);

/// The refusal of lesson, which overlaps a stored lesson of its learner, naming its day and start.
QString PraxisfahrstundeUeberschneidungMessage(const TPraxisfahrstunde &lesson);
/// Whether a lesson stored of the learner of lesson's training (any of the learner's trainings;
/// the training's own when it names no learner), other than lesson by its OID, overlaps lesson
/// on its day; reads the database. A lesson without a start time (0) overlaps none. A failed
/// read raises. The saves of lessons refuse such a lesson in their transaction
/// (PraxisfahrstundeUeberschneidungMessage), whatever was read here.
bool PraxisfahrstundeUeberschneidetGespeicherte(const TPraxisfahrstunde &lesson);

/// Registers the visitors of practical lessons and the class; called once at start.
void RegisterPraxisfahrstundeVisitors();
