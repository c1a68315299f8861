#pragma once

/// Registers the postcode visitors, the postcode classes and the cached postcode list.
void RegisterLkpPostleitzahlVisitors();
