#pragma once

/// Registers "RDOPruefungsvorschlag_Read" and the row class; called once at start.
void RegisterRDOPruefungsvorschlagVisitors();
