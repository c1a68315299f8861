#pragma once
// SQL visitors of the planning items (table PLANUNG).

/// Registers the planning reads, the list save, the status update and the item classes;
/// called once at start.
void RegisterPlanungVisitors();
