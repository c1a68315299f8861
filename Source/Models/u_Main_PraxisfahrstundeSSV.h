#pragma once

/// Registers the visitors of practical lessons and the class; called once at start.
void RegisterPraxisfahrstundeVisitors();
