#pragma once

/// Registers the instructor visitors, the class TFahrlehrer and the cached instructor list.
void RegisterFahrlehrerVisitors();
