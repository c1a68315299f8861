#pragma once

/// Registers "RDOPruefungAusbildungsabschluss_Read" and the row class; called once at start.
void RegisterRDOPruefungAusbildungsabschlussVisitors();
