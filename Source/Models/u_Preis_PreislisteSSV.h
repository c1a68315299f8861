#pragma once

/// Registers the visitors of price lists, their streamed classes and the cached list; called once at start.
void RegisterPreislisteVisitors();
