#pragma once

/// Registers the branch visitors, the classes TFahrschule and TFahrschuleList and the cached branch list.
void RegisterFahrschuleVisitors();
