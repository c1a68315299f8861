#pragma once

/// Registers the client visitors, the class TMandant and the cached client list.
void RegisterMandantVisitors();
