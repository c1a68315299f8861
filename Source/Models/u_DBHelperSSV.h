#pragma once
// SQL visitors of the database helpers.

/// Registers the helper groups; called once at start.
void RegisterDBHelperVisitors();
