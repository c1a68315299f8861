#pragma once

/// Registers the visitors of authority applications and the class; called once at start.
void RegisterLandratsamtsantragVisitors();
