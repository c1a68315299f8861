/*
 * Fills the program's registries at start with persistent classes and with the visitor groups that
 * read and save them. After a one-time guard it sets the order of row locks and then calls the
 * registration functions of the models, grouped by area. Fixing the lock order for FAHRSCHUELER,
 * AUSBILDUNG and RECHNUNG in one place matters because two saves that lock the same rows in
 * opposite orders can end up waiting for each other. The calls pass nothing to one another, so
 * they are linked just by their sequence and by the registries they fill.
 */
#include "Models/u_RegisterVisitors.h"

#include "Core/u_StaticLookups.h"
#include "Models/u_AusbildungsartSSV.h"
#include "Models/u_DBHelperSSV.h"
#include "Models/u_DBItemStateBOM.h"
#include "Models/u_DBItemStateSSV.h"
#include "Models/u_FahrlehrerZuordnungen.h"
#include "Models/u_HelperAusbildungSummeZahlungen.h"
#include "Models/u_HelperFahrschuelerAnzahlAusbildungen.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_LandratsamtsantragSSV.h"
#include "Models/u_Main_AusbildungSSV.h"
#include "Models/u_Main_FahrschuelerSSV.h"
#include "Models/u_Main_KostenpostenSSV.h"
#include "Models/u_Main_PraxisfahrstundeSSV.h"
#include "Models/u_Main_PruefungsterminSSV.h"
#include "Models/u_Main_RechnungSSV.h"
#include "Models/u_Main_TheorieunterrichtSSV.h"
#include "Models/u_MasterRowUses.h"
#include "Models/u_Preis_PreislisteSSV.h"
#include "Models/u_PruefungsvorschlagSSV.h"
#include "Models/u_RDOPruefungAusbildungsabschlussSSV.h"
#include "Models/u_RDOPruefungsvorschlagSSV.h"
#include "Models/u_ViewFahrschuelerAusbildungenSSV.h"
#include "Models/u_ViewSucheFahrschuelerSSV.h"
#include "Platform/Persistence/ClassRegistry.h"
#include "Platform/Persistence/RowLockSet.h"

// Installation identity
#include "Models/u_InstallationSSV.h"

// Verwaltung
#include "Models/u_AufgabeSSV.h"
#include "Models/u_BVBenutzerSSV.h"
#include "Models/u_BVBenutzerrechtSSV.h"
#include "Models/u_BerichtSSV.h"
#include "Models/u_DruckausrichtungSSV.h"
#include "Models/u_LeitfadenSSV.h"
#include "Models/u_NotizSSV.h"
#include "Models/u_PlanungSSV.h"
#include "Models/u_RDOStatistikAusbildungSSV.h"
#include "Models/u_RDOStatistikFahrlehrerFahrstundeSSV.h"
#include "Models/u_RDOStatistikFahrlehrerSchulungSSV.h"
#include "Models/u_RDOStatistikFahrlehrerUnterrichtSSV.h"
#include "Models/u_RDOStatistikFahrstundennachweisFahrzeugIdxSSV.h"
#include "Models/u_RDOStatistikFahrstundennachweisSSV.h"
#include "Models/u_RDOStatistikFahrzeugSSV.h"
#include "Models/u_RDOStatistikPrueferSSV.h"
#include "Models/u_RDOStatistikUebersichtAusbildungSSV.h"
#include "Models/u_RDOStatistikUmsatzSSV.h"
#include "Models/u_TerminSSV.h"
#include "Models/u_ViewPlanFahrlehrerEinteilungenSSV.h"
#include "Models/u_ViewPlanFahrlehrerFahrstundenSSV.h"
#include "Models/u_ViewPlanFahrstundeBuchenDatumSSV.h"
#include "Models/u_ViewPlanFahrstundeBuchenKladdeSSV.h"
#include "Models/u_ViewPlanFahrstundeOffenSSV.h"
// Stammdaten
#include "Core/u_StaticLookups.h"
#include "DataModules/dm_ReportData.h"
#include "Models/u_BuchkontoSSV.h"
#include "Models/u_BuchungSSV.h"
#include "Models/u_BuchungskreisBOM.h"
#include "Models/u_DynamicLookupsSSV.h"
#include "Models/u_FahrlehrerSSV.h"
#include "Models/u_FahrprueferSSV.h"
#include "Models/u_FahrschuleSSV.h"
#include "Models/u_FahrzeugSSV.h"
#include "Models/u_HelperMandantAnzahlKontobuchungen.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_KontoSSV.h"
#include "Models/u_LkpPostleitzahlSSV.h"
#include "Models/u_MandantSSV.h"
#include "Models/u_MwStSatzBOM.h"
#include "Models/u_Preis_ZusatzkostenSSV.h"
#include "Models/u_RDOFinanzenKontenstatusSSV.h"
#include "Models/u_TheoriethemaSSV.h"
#include "Platform/Persistence/ClassRegistry.h"

// Runs from top to bottom on the calling thread and reports no result. To add a model, include its
// header above and call its registration function in the block of its area; nothing in this
// function finds a new model by itself.
void RegisterAllVisitors()
{
    // Keeps its value between calls: the first call sees false and goes on, a second one sees true
    // and returns before anything is registered again. A visitor registered twice could run its
    // statement twice in one save.
    static bool done = false;
    if (done)
        return;
    // Set before the work starts, so a call made from within a registration returns at once
    // instead of starting over. It also means that a first run ended by an exception is not
    // repeated by a later call.
    done = true;
    RegisterReferences();
    // one order of every save's row locks: learner, then training, then invoice, then the rest
    TRowLockSet::SetTableOrder(
        { QStringLiteral("FAHRSCHUELER"), QStringLiteral("AUSBILDUNG"), QStringLiteral("RECHNUNG") });
    RegisterDBHelperVisitors();
    RegisterDBItemStateVisitors();
    // Registered through its static meta-object, which carries the class name and the properties,
    // so no instance is needed here.
    RegisterPerObjClass(&TDBItemState::staticMetaObject);
    RegisterStaticLookupClasses();
    RegisterKlassenClasses();

    // Verwaltung: users and rights, reports, planning, guides, office items, statistics
    RegisterBVBenutzerVisitors();
    RegisterBVBenutzerrechtVisitors();
    RegisterBerichtVisitors();
    RegisterDruckausrichtungVisitors();
    RegisterNotizVisitors();
    // Adds the class TTermin, one visitor that reads the list, three that save (create, update,
    // delete), one for full replication, and TTerminList as a cached list of the data module.
    RegisterTerminVisitors();
    RegisterAufgabeVisitors();
    RegisterPlanungVisitors();
    RegisterLeitfadenVisitors();
    RegisterViewPlanFahrlehrerFahrstundenVisitors();
    RegisterViewPlanFahrstundeBuchenDatumVisitors();
    RegisterViewPlanFahrstundeBuchenKladdeVisitors();
    RegisterViewPlanFahrstundeOffenVisitors();
    RegisterViewPlanFahrlehrerEinteilungenVisitors();
    RegisterRDOStatistikPrueferVisitors();
    RegisterRDOStatistikUmsatzVisitors();
    RegisterRDOStatistikFahrzeugVisitors();
    RegisterRDOStatistikFahrlehrerSchulungVisitors();
    RegisterRDOStatistikFahrlehrerFahrstundeVisitors();
    RegisterRDOStatistikFahrlehrerUnterrichtVisitors();
    RegisterRDOStatistikAusbildungVisitors();
    RegisterRDOStatistikUebersichtAusbildungVisitors();
    RegisterRDOStatistikFahrstundennachweisVisitors();
    RegisterRDOStatistikFahrstundennachweisFahrzeugIdxVisitors();
    // Ausbildung: learners, trainings and what belongs to them
    RegisterAusbildungsartVisitors();
    RegisterPreislisteVisitors();
    RegisterFahrschuelerVisitors();
    RegisterSucheFahrschuelerVisitors();
    RegisterHelperFahrschuelerAnzahlAusbildungenVisitors();
    RegisterFahrlehrerZuordnungenVisitors();
    // The calls from here down to the invoices have to stay above RegisterAusbildungVisitors,
    // because the registration order decides which delete runs first. With the training registered
    // earlier, its delete would come before those of its lessons, exam dates, cost items and
    // invoices. A new kind of detail belongs in this stretch too.
    RegisterTheorieunterrichtVisitors();
    RegisterPraxisfahrstundeVisitors();
    RegisterPruefungsterminVisitors();
    RegisterKostenpostenVisitors();
    RegisterRechnungVisitors();
    RegisterAusbildungVisitors(); // after the details: its delete ends the run that deletes them
    RegisterViewFahrschuelerAusbildungenVisitors();
    RegisterHelperAusbildungSummeZahlungenVisitors();
    RegisterLandratsamtsantragVisitors();
    RegisterPruefungsvorschlagVisitors();
    RegisterRDOPruefungsvorschlagVisitors();
    RegisterRDOPruefungAusbildungsabschlussVisitors();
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

    // Reports: report data objects and the program's report functions
    RegisterReportDataClasses();

    // Installation identity
    RegisterInstallationVisitors();
}
