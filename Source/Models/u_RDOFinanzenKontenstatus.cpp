/*
 * Reads claims before payments, because payments only fill rows that already exist; the guard
 * stays armed until both groups are through.
 */
#include "Models/u_RDOFinanzenKontenstatus.h"

#include "Models/u_CustomObjects.h"

#include <QScopeGuard>

void TRDOFinanzenKontenstatusList::Read()
{
    auto clear = qScopeGuard([&] {
        Clear();
        SetObjectState(posEmpty);
    });
    ExecuteVisitorGroup(QString::fromLatin1(RDOFinanzenKontenstatusForderungenGroup), this);
    ExecuteVisitorGroup(QString::fromLatin1(RDOFinanzenKontenstatusZahlungenGroup), this);
    clear.dismiss();
}
