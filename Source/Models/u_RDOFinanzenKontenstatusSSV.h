#pragma once

/// Registers the two groups of the account-status report data and its classes.
void RegisterRDOFinanzenKontenstatusVisitors();
