#pragma once

class TFbQuery;
class TPraxisfahrstunde;

/// The nine lesson columns of a row into lesson, which ends posClean; views of lessons share it.
void MapPraxisfahrstundeRow(const TFbQuery &query, TPraxisfahrstunde &lesson);

/// Registers the visitors of practical lessons and the class; called once at start.
void RegisterPraxisfahrstundeVisitors();
