#pragma once
// The SQL visitor of the plan view ViewPlanFahrstundeBuchenKladde.

/// Registers the view's read group and its row class; called once at start.
void RegisterViewPlanFahrstundeBuchenKladdeVisitors();
