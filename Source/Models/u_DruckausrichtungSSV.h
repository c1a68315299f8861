#pragma once
// SQL visitors of the print alignments (table DRUCKAUSRICHTUNG).

/// Registers the alignment groups and the class TDruckausrichtung; called once at start.
void RegisterDruckausrichtungVisitors();
