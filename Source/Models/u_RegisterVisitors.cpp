#include "Models/u_RegisterVisitors.h"

#include "Models/u_DBHelperSSV.h"
#include "Models/u_DBItemStateBOM.h"
#include "Models/u_DBItemStateSSV.h"
#include "Platform/Persistence/ClassRegistry.h"
#include "u_StaticLookups.h"

// Stammdaten
#include "Models/u_BuchkontoSSV.h"
#include "Models/u_BuchungSSV.h"
#include "Models/u_BuchungskreisBOM.h"
#include "Models/u_DynamicLookupsSSV.h"
#include "Models/u_FahrlehrerSSV.h"
#include "Models/u_FahrprueferSSV.h"
#include "Models/u_FahrschuleSSV.h"
#include "Models/u_FahrzeugSSV.h"
#include "Models/u_HelperMandantAnzahlKontobuchungen.h"
#include "Models/u_KontoSSV.h"
#include "Models/u_LkpPostleitzahlSSV.h"
#include "Models/u_MandantSSV.h"
#include "Models/u_MwStSatzBOM.h"
#include "Models/u_Preis_ZusatzkostenSSV.h"
#include "Models/u_RDOFinanzenKontenstatusSSV.h"
#include "Models/u_TheoriethemaSSV.h"

void RegisterAllVisitors()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterDBHelperVisitors();
    RegisterDBItemStateVisitors();
    RegisterPerObjClass(&TDBItemState::staticMetaObject);
    RegisterStaticLookupClasses();
    // Stammdaten: instructors, vehicles, examiners, branches, theory topics, accounting lists, lookups
    RegisterFahrzeugVisitors();
    RegisterFahrlehrerVisitors();
    RegisterFahrschuleVisitors();
    RegisterFahrprueferVisitors();
    RegisterTheoriethemaVisitors();
    RegisterZusatzkostenVisitors();
    RegisterKontoVisitors();
    RegisterBuchungVisitors();
    RegisterMandantVisitors();
    RegisterBuchkontoVisitors();
    RegisterHelperMandantAnzahlKontobuchungenVisitors();
    RegisterBuchungskreisClasses();
    RegisterMwStSatzClasses();
    RegisterLkpPostleitzahlVisitors();
    RegisterDynamicLookupsVisitors();
    RegisterRDOFinanzenKontenstatusVisitors();
}
