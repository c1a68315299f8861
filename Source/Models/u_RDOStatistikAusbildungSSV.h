#pragma once
// The SQL visitor of the statistic Ausbildung.

/// Registers the statistic's read group and its result classes; called once at start.
void RegisterRDOStatistikAusbildungVisitors();
