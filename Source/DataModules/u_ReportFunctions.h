#pragma once
// The report functions that need the program's catalogues; the others belong to the
// report layer (Platform/Report/ReportFunctions.h).
//
//   KlasseToString(klasse)    the name of a licence class ordinal ("" for none, S and
//                             ordinals outside the catalogue)
//   KlassenToString(klassen)  the names of a class set in catalogue order, joined by ", "
//   Briefkopfanschrift(strasse, plz, ort, telefon, email)
//                             the school's address as every letterhead prints it: street,
//                             postcode and town on one line, telephone and e-mail on the
//                             next, each part only when given

/// Adds the functions to the report layer's registry; once at start, before templates load.
void RegisterReportFunctions();
