#pragma once
// SQL visitors of the appointments (table TERMIN).

/// Registers the groups, the class TTermin and the data module's cached list; called once at start.
void RegisterTerminVisitors();
