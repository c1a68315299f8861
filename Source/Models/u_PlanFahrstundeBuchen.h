#pragma once
// Booking one instructor's day: the planned lessons marked done become booked, and the
// lessons held that are not recorded yet become practical lessons of their trainings with
// their cost items, all in one transaction.
class TPlanungItemList;
class TViewPlanFahrstundeBuchenKladdeList;

/// Writes the changed statuses of plan (marked ones become booked), and for every row of
/// kladde that is not recorded yet and whose training is cached a new lesson of the training
/// and its cost item. Rows whose training is not found are skipped. One transaction: a
/// failed run raises and leaves the statuses, the trainings' lessons and cost items and the
/// rows as they were. Returns the number of lessons written.
int VerbucheFahrstunden(TPlanungItemList &plan, TViewPlanFahrstundeBuchenKladdeList &kladde);
