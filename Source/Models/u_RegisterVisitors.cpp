#include "Models/u_RegisterVisitors.h"

#include "Models/u_AufgabeSSV.h"
#include "Models/u_BVBenutzerSSV.h"
#include "Models/u_BVBenutzerrechtSSV.h"
#include "Models/u_BerichtSSV.h"
#include "Models/u_DBHelperSSV.h"
#include "Models/u_DBItemStateBOM.h"
#include "Models/u_DBItemStateSSV.h"
#include "Models/u_DruckausrichtungSSV.h"
#include "Models/u_NotizSSV.h"
#include "Models/u_PlanungSSV.h"
#include "Models/u_TerminSSV.h"
#include "Models/u_ViewPlanFahrlehrerEinteilungenSSV.h"
#include "Models/u_ViewPlanFahrlehrerFahrstundenSSV.h"
#include "Models/u_ViewPlanFahrstundeBuchenDatumSSV.h"
#include "Models/u_ViewPlanFahrstundeOffenSSV.h"
#include "Platform/Persistence/ClassRegistry.h"
#include "dm_ReportData.h"
#include "u_KlassenManager.h"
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
    RegisterKlassenClasses();

    // Verwaltung: users and rights, reports, planning, guides, office items, statistics
    RegisterBVBenutzerVisitors();
    RegisterBVBenutzerrechtVisitors();
    RegisterBerichtVisitors();
    RegisterDruckausrichtungVisitors();
    RegisterNotizVisitors();
    RegisterTerminVisitors();
    RegisterAufgabeVisitors();
    RegisterPlanungVisitors();
    RegisterViewPlanFahrlehrerFahrstundenVisitors();
    RegisterViewPlanFahrstundeBuchenDatumVisitors();
    RegisterViewPlanFahrstundeOffenVisitors();
    RegisterViewPlanFahrlehrerEinteilungenVisitors();

    // Reports: report data objects and the program's report functions
    RegisterReportDataClasses();
}
