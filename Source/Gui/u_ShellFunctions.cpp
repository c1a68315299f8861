/*
 * Resolves names and tags to the program's dialogs, actions and side-bar modules through two
 * tables. RunShellFunction looks up a name, passes the TShellCall to the function found and
 * returns its answer; an empty or unknown entry leads to a notice and false. MainModuleClass does
 * the same for tags but hands the factory to the caller. The Scoped classes replace a table entry
 * for their lifetime and put the old one back. The tables have no lock, so lookups and
 * replacements belong on one thread.
 */
#include "Gui/u_ShellFunctions.h"

#include "Core/u_ViewManager.h"
#include "DataModules/dm_Report.h"
#include "Gui/Backup/frm_DBBackupsicherung.h"
#include "Gui/Backup/frm_DBBackupverwaltung.h"
#include "Gui/Backup/frm_IBBackup.h"
#include "Gui/Backup/frm_IBBackupProgress.h"
#include "Gui/Berechtigung/frm_Berechtigung.h"
#include "Gui/Berechtigung/frm_MasterPasswort.h"
#include "Gui/Berichte/frm_DruckABBescheinigung.h"
#include "Gui/Berichte/frm_DruckAusbildungList.h"
#include "Gui/Berichte/frm_DruckAusbildungsnachweis.h"
#include "Gui/Berichte/frm_DruckBestaetigung.h"
#include "Gui/Berichte/frm_DruckTeilnahmebescheinigung.h"
#include "Gui/Berichte/frm_DruckausrichtungList.h"
#include "Gui/Buchhaltung/frm_Buchhaltung.h"
#include "Gui/Buchhaltung/frm_BuchkontoList.h"
#include "Gui/Buchhaltung/frm_KontoList.h"
#include "Gui/Customs/frm_CustomDialog.h"
#include "Gui/DBExport/frm_DBExport.h"
#include "Gui/DBImport/frm_DBImport.h"
#include "Gui/Einstellungen/frm_Einstellungen.h"
#include "Gui/Ersteinrichtung/frm_Ersteinrichtung.h"
#include "Gui/Ersteinrichtung/frm_FahrschuleEinrichten.h"
#include "Gui/Leitfaden/frm_LeitfadenErledigt.h"
#include "Gui/Leitfaden/frm_LeitfadenVorlageList.h"
#include "Gui/Notizen/frm_Notizen.h"
#include "Gui/Planung/frm_PlanFahrstundeBuchenList.h"
#include "Gui/Planung/frm_PlanFahrstundeOffenList.h"
#include "Gui/Planung/frm_TPlanFahrlehrer.h"
#include "Gui/Planung/frm_TagesnachweisList.h"
#include "Gui/Planung/frm_TheorieunterrichtList.h"
#include "Gui/Planung/frm_WPlanFahrlehrer.h"
#include "Gui/Stammdaten/frm_Ausbildung.h"
#include "Gui/Stammdaten/frm_AusbildungsartList.h"
#include "Gui/Stammdaten/frm_FahrlehrerList.h"
#include "Gui/Stammdaten/frm_FahrprueferList.h"
#include "Gui/Stammdaten/frm_FahrschuelerKontaktliste.h"
#include "Gui/Stammdaten/frm_FahrschuelerList.h"
#include "Gui/Stammdaten/frm_FahrschuleList.h"
#include "Gui/Stammdaten/frm_FahrzeugList.h"
#include "Gui/Stammdaten/frm_MandantList.h"
#include "Gui/Stammdaten/frm_TheoriethemaList.h"
#include "Gui/Statistik/frm_Statistik.h"
#include "Gui/Termine/frm_Aufgaben.h"
#include "Gui/Termine/frm_Termine.h"
#include "Gui/Termine/frm_Terminuebersicht.h"
#include "Gui/Uebersicht/frm_Uebersicht.h"
#include "Gui/Verwaltung/Landratsamtsantrag/frm_DruckLandratsamtsantrag.h"
#include "Gui/Verwaltung/Landratsamtsantrag/frm_LandratsamtsantragList.h"
#include "Gui/Verwaltung/Preisliste/frm_PreislisteList.h"
#include "Gui/Verwaltung/Preisliste/frm_ZusatzkostenList.h"
#include "Gui/Verwaltung/Pruefungstermin/frm_PruefungsterminList.h"
#include "Gui/Verwaltung/frm_LookupManager.h"
#include "Gui/frm_About.h"
#include "Gui/frm_CustomMainModule.h"
#include "Gui/u_WebUpdate.h"
#include "Models/u_ExportManager.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QFileInfo>
#include <QHash>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// Gives a dialog class the signature of TShellFunction, so that the table can name the
// instantiation directly instead of holding a lambda per dialog. Selected is left alone; an entry
// that returns an object needs its own lambda.
template <class D> bool dialog(TShellCall &call)
{
    return TfrmCustomDialog::Execute<D>(call.Data, call.ReadOnly);
}

// The counterpart of dialog for the side bar: each instantiation is a factory that creates its
// module in the given working area.
template <class M> TfrmCustomMainModule *mainModule(QWidget *workingArea)
{
    return TfrmCustomMainModule::Create<M>(workingArea);
}

// An empty function: not available yet.
QHash<QString, TShellFunction> &functions()
{
    // Built on the first call, so it is ready even for a caller that runs during static
    // initialisation. A name entered twice would keep only the later function. The table is not
    // const because ScopedShellFunction writes to it.
    static QHash<QString, TShellFunction> table = {
        // First-run wizard: shows itself only on an empty database.
        { u"TfrmErsteinrichtung"_s, [](TShellCall &) { return TfrmErsteinrichtung::Execute(); } },
        // Asks only while the installation's school has no name.
        { u"TfrmFahrschuleEinrichten"_s, [](TShellCall &) { return TfrmFahrschuleEinrichten::Execute(); } },
        { u"TfrmBerechtigung"_s,
            [](TShellCall &call) {
                TfrmBerechtigung::Execute(call.ReadOnly);
                // True says only that the dialog was run, not that anything was changed in it.
                return true;
            } },
        { u"TfrmMasterPasswort"_s, [](TShellCall &) { return TfrmMasterPasswort::Execute(); } },
        { u"TfrmEinstellungen"_s,
            [](TShellCall &call) {
                // A cancelled dialog ends here, so editors and lists are refreshed only after the
                // settings were accepted.
                if (!TfrmEinstellungen::Execute(call.ReadOnly))
                    return false;
                // The same call that TDatabaseStart::Finish makes at the start, so changed
                // settings take effect without a restart.
                ApplyOptionsToUserInterface(nullptr);
                return true;
            } },
        // Interactive update check: true when a new version exists.
        { u"WebUpdate.Check"_s, [](TShellCall &) { return TWebUpdateManager().CheckForNewVersion(); } },
        { u"WebUpdate.NewVersionNotice"_s,
            [](TShellCall &) {
                ShowNewVersionNotice();
                return true;
            } },

        // Backup and data exchange.
        // backup with progress window: true when a backup file was written
        { u"TBackupManager"_s, [](TShellCall &) { return RunAutomaticBackup(); } },
        { u"TfrmIBBackup"_s, [](TShellCall &call) { return TfrmIBBackup::Execute({}, call.ReadOnly); } },
        { u"TfrmDBBackupverwaltung"_s, dialog<TfrmDBBackupverwaltung> },
        { u"TfrmDBBackupsicherung"_s, dialog<TfrmDBBackupsicherung> },
        { u"TfrmDBExport"_s, dialog<TfrmDBExport> },
        { u"TfrmDBImport"_s, dialog<TfrmDBImport> },
        // Imports the standard-report package beside the program (without one: installs the
        // templates packed into the program): true when completed.
        { u"StandardBerichte.Import"_s,
            [](TShellCall &) {
                const QString package = GetStandardBerichteFileName();
                // The fallback reports true without looking at a result, so false can come only
                // from a package that exists.
                if (!QFileInfo::exists(package)) {
                    InstallStandardBerichte();
                    return true;
                }
                // Any outcome other than irDone becomes false; a caller that announces success on
                // true then stays silent.
                return ImportStandardBerichtePackage(package) == TExportManager::irDone;
            } },

        // Learner drivers and master data.
        { u"TfrmFahrlehrerList"_s, dialog<TfrmFahrlehrerList> },
        { u"TfrmFahrzeugList"_s, dialog<TfrmFahrzeugList> },
        { u"TfrmFahrschuelerList"_s, dialog<TfrmFahrschuelerList> },
        { u"TfrmFahrschuleList"_s, dialog<TfrmFahrschuleList> },
        { u"TfrmFahrprueferList"_s, dialog<TfrmFahrprueferList> },
        { u"TfrmAusbildung"_s, dialog<TfrmAusbildung> },
        { u"TfrmMandantList"_s, dialog<TfrmMandantList> },
        { u"TfrmAusbildungsartList"_s, dialog<TfrmAusbildungsartList> },
        { u"TfrmFahrschuelerKontaktliste"_s, dialog<TfrmFahrschuelerKontaktliste> },

        // Lessons, exams and planning.
        { u"TfrmTheorieunterrichtList"_s, dialog<TfrmTheorieunterrichtList> },
        { u"TfrmPruefungsterminList"_s, dialog<TfrmPruefungsterminList> },
        { u"TfrmLandratsamtsantragList"_s, dialog<TfrmLandratsamtsantragList> },
        { u"TfrmTheoriethemaList"_s, dialog<TfrmTheoriethemaList> },
        { u"TfrmLeitfadenVorlageList"_s, dialog<TfrmLeitfadenVorlageList> },
        // sets Selected on OK
        { u"TfrmLeitfadenSelection"_s,
            [](TShellCall &call) {
                // Preset to null, so that a dialog that accepts without setting an item is
                // recognised below.
                TPerObjAbs *selected = nullptr;
                if (!TfrmCustomSelectionDialog::SelectItem<TfrmLeitfadenSelection>(call.Data, selected))
                    return false;
                // Reached only after the dialog was accepted; on cancel Selected keeps what the
                // caller had put there. An accepted dialog without an item sets it to null and
                // still returns false, so true guarantees a usable pointer.
                call.Selected = selected;
                return selected != nullptr;
            } },
        { u"TfrmLeitfadenErledigt"_s, dialog<TfrmLeitfadenErledigt> },
        { u"TfrmTPlanFahrlehrer"_s, dialog<TfrmTPlanFahrlehrer> },
        { u"TfrmWPlanFahrlehrer"_s, dialog<TfrmWPlanFahrlehrer> },
        { u"TfrmPlanFahrstundeOffenList"_s, dialog<TfrmPlanFahrstundeOffenList> },
        { u"TfrmPlanFahrstundeBuchenList"_s, dialog<TfrmPlanFahrstundeBuchenList> },
        { u"TfrmTagesnachweisList"_s, dialog<TfrmTagesnachweisList> },

        // Accounting and prices.
        { u"TfrmPreislisteList"_s, dialog<TfrmPreislisteList> },
        { u"TfrmZusatzkostenList"_s, dialog<TfrmZusatzkostenList> },
        { u"TfrmKontoList"_s, dialog<TfrmKontoList> },
        { u"TfrmBuchkontoList"_s, dialog<TfrmBuchkontoList> },

        // Reports and printing.
        { u"TfrmDruckAusbildungList"_s, dialog<TfrmDruckAusbildungList> },
        { u"TfrmDruckABBescheinigungMofa"_s, dialog<TfrmDruckABBescheinigungMofa> },
        { u"TfrmDruckABBescheinigungPraxis"_s, dialog<TfrmDruckABBescheinigungPraxis> },
        { u"TfrmDruckABBescheinigungPraxisBus"_s, dialog<TfrmDruckABBescheinigungPraxisBus> },
        { u"TfrmDruckABBescheinigungTheorie"_s, dialog<TfrmDruckABBescheinigungTheorie> },
        { u"TfrmDruckABBescheinigungKompakt"_s, dialog<TfrmDruckABBescheinigungKompakt> },
        { u"TfrmDruckTeilnahmebescheinigungFSB96"_s, dialog<TfrmDruckTeilnahmebescheinigungFSB96> },
        { u"TfrmDruckTeilnahmebescheinigungFSB196"_s, dialog<TfrmDruckTeilnahmebescheinigungFSB196> },
        { u"TfrmDruckTeilnahmebescheinigungFSB197"_s, dialog<TfrmDruckTeilnahmebescheinigungFSB197> },
        { u"TfrmDruckTeilnahmebescheinigungLSM"_s, dialog<TfrmDruckTeilnahmebescheinigungLSM> },
        { u"TfrmDruckTeilnahmebescheinigungEH"_s, dialog<TfrmDruckTeilnahmebescheinigungEH> },
        { u"TfrmDruckAusbildungsnachweis"_s, dialog<TfrmDruckAusbildungsnachweis> },
        { u"TfrmDruckLandratsamtsantrag"_s, dialog<TfrmDruckLandratsamtsantrag> },
        { u"TfrmDruckBestaetigung"_s, dialog<TfrmDruckBestaetigung> },
        { u"TfrmDruckausrichtungList"_s,
            [](TShellCall &call) {
                // Has an entry point of its own that takes no data object, so call.Data is ignored
                // here.
                TfrmDruckausrichtungList::ExecuteFromMenu(call.ReadOnly);
                return true;
            } },

        // Help.
        { u"Hilfe.Inhalt"_s, {} },
        { u"Hilfe.Direkthilfe"_s, {} },

        // The shell's own.
        { u"TfrmLookupManager"_s, dialog<TfrmLookupManager> },
        { u"TfrmAbout"_s, dialog<TfrmAbout> },
    };
    return table;
}

// The side-bar modules by tag; an empty class is not available yet.
struct ModuleEntry
{
    // Points to a string literal, which lives as long as the program, so nothing has to own or
    // free it.
    const char16_t *Name;
    // The factory for the module. ScopedMainModuleClass can replace it, while Name stays as it is.
    TMainModuleClass Class;
};

// The position in the table is the tag: 0 is TfrmTerminuebersicht, 6 is TfrmStatistik. Reordering
// the lines therefore changes which module a side-bar tag opens. The size 7 is repeated as the
// limit in MainModuleClass and MainModuleClassName, so a new entry needs all three places changed.
std::array<ModuleEntry, 7> &modules()
{
    static std::array<ModuleEntry, 7> table = { {
        { u"TfrmTerminuebersicht", mainModule<TfrmTerminuebersicht> },
        { u"TfrmUebersicht", mainModule<TfrmUebersicht> },
        { u"TfrmBuchhaltung", mainModule<TfrmBuchhaltung> },
        { u"TfrmTermine", mainModule<TfrmTermine> },
        { u"TfrmAufgaben", mainModule<TfrmAufgaben> },
        { u"TfrmNotizen", mainModule<TfrmNotizen> },
        { u"TfrmStatistik", mainModule<TfrmStatistik> },
    } };
    return table;
}

// Tells the user why nothing opened. RunShellFunction uses it for placeholders and unknown names
// alike.
void notAvailable()
{
    ShowMessageDlg(QString::fromUtf16(MsgNotAvailable), mtInformation, mbOK);
}

} // namespace

bool IsShellFunctionAvailable(const QString &name)
{
    // value() gives an empty function for an unknown name and, unlike operator[], adds no entry. A
    // placeholder such as "Hilfe.Inhalt" and a misspelt name therefore both give false.
    return bool(functions().value(name));
}

bool RunShellFunction(const QString &name, TShellCall &call)
{
    // Works on a copy, so the function stays intact while it runs even if a ScopedShellFunction
    // changes the table in the meantime.
    const TShellFunction function = functions().value(name);
    if (!function) {
        notAvailable();
        return false;
    }
    // The meaning of the result depends on the entry: accepted, completed, a new version found, or
    // simply run. The call is passed by reference, so the caller can read Selected afterwards.
    return function(call);
}

// A shortcut for callers that need only the answer. The TShellCall is local and is lost on return,
// so an object chosen in "TfrmLeitfadenSelection" can be fetched only through the other overload.
bool RunShellFunction(const QString &name, QObject *data, bool readOnly)
{
    TShellCall call { data, readOnly, nullptr };
    return RunShellFunction(name, call);
}

TMainModuleClass MainModuleClass(int tag)
{
    // The limits are tested before the array is indexed: -1 and 7 give an empty class, just like a
    // module that is not available. Callers must test the result before calling it.
    return tag >= 0 && tag < 7 ? modules()[tag].Class : TMainModuleClass();
}

QString MainModuleClassName(int tag)
{
    // Gives the name even when the entry's class is empty or replaced, so a name is no proof that
    // the module can be opened. Outside 0 to 6 the string is empty.
    return tag >= 0 && tag < 7 ? QString::fromUtf16(modules()[tag].Name) : QString();
}

// The previous function is copied in the initialiser list, before the body overwrites the entry.
// For a name that was not in the table, that copy is empty.
ScopedShellFunction::ScopedShellFunction(const QString &name, TShellFunction function)
    : FName(name)
    , FPrevious(functions().value(name))
{
    functions()[name] = std::move(function);
}

ScopedShellFunction::~ScopedShellFunction()
{
    // Objects for the same name must end in reverse order. If A replaces the original and B then
    // replaces A, ending A first restores the original, and B afterwards puts A's function back. A
    // name that was new stays in the table with an empty function, which the lookups treat like an
    // unknown name.
    functions()[FName] = std::move(FPrevious);
}

// The tag must be from 0 to 6, because the body uses it as an index without a test.
// MainModuleClass returns a copy of the factory, so the saved one does not change when the entry
// is overwritten.
ScopedMainModuleClass::ScopedMainModuleClass(int tag, TMainModuleClass moduleClass)
    : FTag(tag)
    , FPrevious(MainModuleClass(tag))
{
    modules()[tag].Class = std::move(moduleClass);
}

ScopedMainModuleClass::~ScopedMainModuleClass()
{
    // Restores the class under the same tag. As with ScopedShellFunction, nested replacements of
    // one tag have to be undone in reverse order.
    modules()[FTag].Class = std::move(FPrevious);
}
