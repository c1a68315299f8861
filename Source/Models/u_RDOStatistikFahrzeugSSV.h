#pragma once
// The SQL visitor of the statistic Fahrzeug.

/// Registers the statistic's read group and its result classes; called once at start.
void RegisterRDOStatistikFahrzeugVisitors();
