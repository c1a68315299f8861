#include "Models/u_RDOFinanzenKontenstatus.h"

#include "Models/u_CustomObjects.h"

void TRDOFinanzenKontenstatusList::Read()
{
    try {
        ExecuteVisitorGroup(QString::fromLatin1(RDOFinanzenKontenstatusForderungenGroup), this);
        ExecuteVisitorGroup(QString::fromLatin1(RDOFinanzenKontenstatusZahlungenGroup), this);
    } catch (...) {
        Clear();
        SetObjectState(posEmpty);
        throw;
    }
}
