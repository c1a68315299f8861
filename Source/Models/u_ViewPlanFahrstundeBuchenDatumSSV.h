#pragma once
// The SQL visitor of the plan view ViewPlanFahrstundeBuchenDatum.

/// Registers the view's read group; called once at start.
void RegisterViewPlanFahrstundeBuchenDatumVisitors();
