#pragma once

/// Registers "ViewFahrschuelerAusbildungen_Read" and the row class; called once at start.
void RegisterViewFahrschuelerAusbildungenVisitors();
