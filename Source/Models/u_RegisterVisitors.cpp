#include "Models/u_RegisterVisitors.h"

#include "Models/u_AusbildungsartSSV.h"
#include "Models/u_DBHelperSSV.h"
#include "Models/u_DBItemStateBOM.h"
#include "Models/u_DBItemStateSSV.h"
#include "Models/u_HelperAusbildungSummeZahlungen.h"
#include "Models/u_HelperFahrschuelerAnzahlAusbildungen.h"
#include "Models/u_LandratsamtsantragSSV.h"
#include "Models/u_Main_AusbildungSSV.h"
#include "Models/u_Main_FahrschuelerSSV.h"
#include "Models/u_Main_KostenpostenSSV.h"
#include "Models/u_Main_PraxisfahrstundeSSV.h"
#include "Models/u_Main_PruefungsterminSSV.h"
#include "Models/u_Main_RechnungSSV.h"
#include "Models/u_Main_TheorieunterrichtSSV.h"
#include "Models/u_Preis_PreislisteSSV.h"
#include "Models/u_PruefungsvorschlagSSV.h"
#include "Models/u_RDOPruefungAusbildungsabschlussSSV.h"
#include "Models/u_RDOPruefungsvorschlagSSV.h"
#include "Models/u_ViewFahrschuelerAusbildungenSSV.h"
#include "Models/u_ViewSucheFahrschuelerSSV.h"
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
    RegisterFahrschuelerVisitors();
    RegisterSucheFahrschuelerVisitors();
    RegisterHelperFahrschuelerAnzahlAusbildungenVisitors();
    RegisterTheorieunterrichtVisitors();
    RegisterPraxisfahrstundeVisitors();
    RegisterPruefungsterminVisitors();
    RegisterKostenpostenVisitors();
    RegisterRechnungVisitors();
    RegisterAusbildungVisitors();   // after the details: its delete ends the run that deletes them
    RegisterViewFahrschuelerAusbildungenVisitors();
    RegisterHelperAusbildungSummeZahlungenVisitors();
    RegisterLandratsamtsantragVisitors();
    RegisterPruefungsvorschlagVisitors();
    RegisterRDOPruefungsvorschlagVisitors();
    RegisterRDOPruefungAusbildungsabschlussVisitors();
}
