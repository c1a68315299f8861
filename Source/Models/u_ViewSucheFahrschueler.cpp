/*
 * Builds a hit's caption from its first name, last name and nickname.
 */
#include "Models/u_ViewSucheFahrschueler.h"

#include "Core/u_Utilities.h"

QString TTreffer::Caption() const
{
    return FormatNameCaption(FVorname, FNachname, FSpitzname);
}
