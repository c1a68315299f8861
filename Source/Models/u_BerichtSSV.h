#pragma once
// SQL visitors of the report definitions (table BERICHT and its two procedures).

/// Registers the report groups and the class TBericht; called once at start.
void RegisterBerichtVisitors();
