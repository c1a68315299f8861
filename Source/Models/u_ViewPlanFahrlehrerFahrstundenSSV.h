#pragma once
// The SQL visitor of the plan view ViewPlanFahrlehrerFahrstunden.

/// Registers the view's read group; called once at start.
void RegisterViewPlanFahrlehrerFahrstundenVisitors();
