#pragma once
// The report functions that need the program's catalogues; the others belong to the
// report layer (Platform/Report/ReportFunctions.h).
//
//   KlasseToString(klasse)    the name of a licence class ordinal ("" for none, S and
//                             ordinals outside the catalogue)
//   KlassenToString(klassen)  the names of a class set in catalogue order, joined by ", "

/// Adds the functions to the report layer's registry; once at start, before templates load.
void RegisterReportFunctions();
