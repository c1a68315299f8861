#pragma once

#include <QString>

/// The refusal of a price list's delete when another workstation saved a training with the
/// price list since the decision.
QString PreislisteUsedMeanwhileMessage();

/// Registers the visitors of price lists, their streamed classes and the cached list; called once at start.
void RegisterPreislisteVisitors();
