#pragma once
// The SQL visitor of the statistic FahrstundennachweisFahrzeugIdx.

/// Registers the statistic's read group and its result classes; called once at start.
void RegisterRDOStatistikFahrstundennachweisFahrzeugIdxVisitors();
