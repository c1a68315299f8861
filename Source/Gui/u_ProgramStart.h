#pragma once
// The part of the program's start between the guards and the main window: the database
// connection, the refusals of a database this program cannot work with, the installation
// identity, and the settings that editors and lists take from the settings object.
#include <QString>

class TdmDataBase;

/// Connects dm and loads what the main window needs before it is first shown. A failure
/// is shown as the German error message; then false, and the program ends.
bool PrepareProgram(TdmDataBase &dm);

/// Writes the settings at the program's end when they exist (they were read at the start;
/// before that there is nothing to write). A file that cannot be written is entered in the
/// bug report and, when the user is there to read it (tellUser), shown as an error.
void SaveSettingsAtEnd(bool tellUser);
