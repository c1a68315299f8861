#pragma once

/// Registers the visitors of theory lessons and their overview, and the class; called once at start.
void RegisterTheorieunterrichtVisitors();
