#pragma once
// SQL visitors of the rights profiles (table BENUTZERRECHT).

/// Registers the profile groups and the class TBenutzerrecht; called once at start.
void RegisterBVBenutzerrechtVisitors();
