#pragma once
// SQL visitors of the tasks (table AUFGABE).

/// Registers the groups, the class TAufgabe and the data module's cached list; called once at start.
void RegisterAufgabeVisitors();
