#include "Models/u_RegisterVisitors.h"

#include "Models/u_AusbildungsartSSV.h"
#include "Models/u_DBHelperSSV.h"
#include "Models/u_DBItemStateBOM.h"
#include "Models/u_DBItemStateSSV.h"
#include "Models/u_Preis_PreislisteSSV.h"
#include "Platform/Persistence/ClassRegistry.h"
#include "u_StaticLookups.h"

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
    // Ausbildung: learners, trainings and what belongs to them
    RegisterAusbildungsartVisitors();
    RegisterPreislisteVisitors();
}
