#pragma once

/// Registers "DBItemState_Read"; called once at start.
void RegisterDBItemStateVisitors();
