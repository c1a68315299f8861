#pragma once

/// Registers the visitors of exams and the class; called once at start.
void RegisterPruefungsterminVisitors();
