#pragma once
// SQL visitors of the planning items (table PLANUNG).
#include "Platform/Persistence/RowLockSet.h"
#include "Platform/Rtl/DateTime.h"

/// The lock row (PLANUNGSSPERRE) of an instructor, training, vehicle or topic (oid, trimmed)
/// on a day: saves that could clash on that object and day take it and follow each other.
TRowLock PlanungssperreLock(const QString &oid, TDateTime day);

/// Registers the planning reads, the list save, the status update and the item classes;
/// called once at start.
void RegisterPlanungVisitors();
