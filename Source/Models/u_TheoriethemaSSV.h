#pragma once

/// Registers the theory-topic visitors, the class TTheoriethema and the cached topic list.
void RegisterTheoriethemaVisitors();
