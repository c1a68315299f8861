#pragma once
// SQL visitors of the notes (table NOTIZ).

/// Registers the groups, the class TNotiz and the data module's cached list; called once at start.
void RegisterNotizVisitors();
