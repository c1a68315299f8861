#pragma once

/// Registers the vehicle visitors, the class TFahrzeug and the cached vehicle list.
void RegisterFahrzeugVisitors();
