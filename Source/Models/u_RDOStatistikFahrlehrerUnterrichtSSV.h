#pragma once
// The SQL visitor of the statistic FahrlehrerUnterricht.

/// Registers the statistic's read group and its result classes; called once at start.
void RegisterRDOStatistikFahrlehrerUnterrichtVisitors();
