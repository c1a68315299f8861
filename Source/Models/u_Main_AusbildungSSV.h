#pragma once

/// Registers the visitors of trainings, the class and the cached list; called once at start.
void RegisterAusbildungVisitors();
