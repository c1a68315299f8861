#pragma once
// SQL visitors of the training guides and their done marks (tables LEITFADEN, LEITFADENPUNKT).

/// Registers the guide groups, the classes and the data module's cached guide list; called
/// once at start.
void RegisterLeitfadenVisitors();
