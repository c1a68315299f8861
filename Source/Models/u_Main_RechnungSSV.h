#pragma once

/// Registers the visitors of invoices and the class; called once at start.
void RegisterRechnungVisitors();
