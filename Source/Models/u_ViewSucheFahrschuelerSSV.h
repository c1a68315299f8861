#pragma once

/// Registers "SucheFahrschueler_Read" and the hit class; called once at start.
void RegisterSucheFahrschuelerVisitors();
