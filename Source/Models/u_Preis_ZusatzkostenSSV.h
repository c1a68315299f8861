#pragma once

/// Registers the extra-cost visitors, the class TZusatzkosten and the cached extra-cost list.
void RegisterZusatzkostenVisitors();
