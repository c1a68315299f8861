#pragma once
// The words a date editor takes in place of a date: "heute", "gestern", "morgen", "jetzt",
// "adm" (first day of the month), "edm" (last day of the month), a weekday ("Montag": the
// next Monday, today when it is one), an ordinal before a weekday ("zweiter Montag": the
// Monday after that, "erster" to "siebter"), each optionally followed by "+n" or "-n" days
// ("heute+3", "adm - 1"). Case and blanks between the parts do not matter.
#include "Platform/Rtl/DateTime.h"

#include <QString>

/// The day (with now's time for "jetzt" when withTime) that text names, counted from now;
/// false when text is none of the words.
bool SmartTextToDate(const QString &text, TDateTime now, bool withTime, TDateTime &value);
