#pragma once

/// Registers "Pruefungsvorschlag_ReadList" and the class; called once at start.
void RegisterPruefungsvorschlagVisitors();
