#pragma once

/// Registers the account visitors, the class TKonto and the cached account list.
void RegisterKontoVisitors();
