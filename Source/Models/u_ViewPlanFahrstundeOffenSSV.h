#pragma once
// The SQL visitor of the plan view ViewPlanFahrstundeOffen.

/// Registers the view's read group; called once at start.
void RegisterViewPlanFahrstundeOffenVisitors();
