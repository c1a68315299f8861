#pragma once
// The SQL visitor of the plan view ViewPlanFahrlehrerEinteilungen.

/// Registers the view's read group; called once at start.
void RegisterViewPlanFahrlehrerEinteilungenVisitors();
