#pragma once

/// Registers "READ_LOOKUP_DYNAMIC", the save and full-replication groups of nationalities and
/// occupations, their classes and cached lists.
void RegisterDynamicLookupsVisitors();
