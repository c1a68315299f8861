#pragma once
// SQL visitors of the users (table BENUTZER).

/// Registers the user groups and the class TBenutzer; called once at start.
void RegisterBVBenutzerVisitors();
