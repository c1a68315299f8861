#pragma once

/// Registers the visitors of learners, their classes and the cached list; called once at start.
void RegisterFahrschuelerVisitors();
