#pragma once

/// Registers the visitors of training types, the class and the cached list; called once at start.
void RegisterAusbildungsartVisitors();
