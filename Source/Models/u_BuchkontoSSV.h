#pragma once

/// Registers the ledger-account visitors, the class TBuchkonto and the cached ledger-account list.
void RegisterBuchkontoVisitors();
