#pragma once
// The SQL visitor of the statistic Fahrstundennachweis.

/// Registers the statistic's read group and its result classes; called once at start.
void RegisterRDOStatistikFahrstundennachweisVisitors();
