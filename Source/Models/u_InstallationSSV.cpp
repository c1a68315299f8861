/*
 * Maps the installation identity to its row in INSTALLATION, with one visitor for reading, one for
 * inserting and one for updating. The object's state picks the visitor: posEmpty is read,
 * posCreate inserted, posUpdate updated, and an object in another state is passed over by all
 * three. Insert and update bind their values through a common base, so a new column has to be
 * added to the three statements, to the row mapping and to that base. RegisterInstallationVisitors
 * has to run before the first read or save.
 */
#include "Models/u_InstallationSSV.h"

#include "Models/u_InstallationBOM.h"
#include "Models/u_VisCustomSSV.h"

using namespace Qt::StringLiterals;

namespace {

// Ordering by OID before taking the first row makes the choice repeatable: with rows A1 and B2 it
// is A1 each time.
constexpr auto SqlInstallationRead
    = "select first 1 OID, FAHRSCHULE_OID, FAHRSCHULE_NAME, FAHRSCHULE_CAPTION, "
      "INSTALLATIONSDATUM, MASTERPASSWORT, ORGANISATION_STAND, FILIALE, ORGANISATION_VERLAUF "
      ", RDB$RECORD_VERSION from INSTALLATION order by OID";
constexpr auto SqlInstallationCreate
    = "insert into INSTALLATION (OID, FAHRSCHULE_OID, FAHRSCHULE_NAME, "
      "FAHRSCHULE_CAPTION, INSTALLATIONSDATUM, "
      "MASTERPASSWORT, ORGANISATION_STAND, FILIALE, ORGANISATION_VERLAUF) "
      "values (:OID, :FAHRSCHULE_OID, :FAHRSCHULE_NAME, :FAHRSCHULE_CAPTION, "
      ":INSTALLATIONSDATUM, :MASTERPASSWORT, :ORGANISATION_STAND, :FILIALE, "
      ":ORGANISATION_VERLAUF)";
// The OID only finds the row and is not rewritten, so the main OID stays the same through an
// update.
constexpr auto SqlInstallationUpdate
    = "update INSTALLATION set FAHRSCHULE_OID = :FAHRSCHULE_OID, FAHRSCHULE_NAME = :FAHRSCHULE_NAME, "
      "FAHRSCHULE_CAPTION = :FAHRSCHULE_CAPTION, INSTALLATIONSDATUM = :INSTALLATIONSDATUM, "
      "MASTERPASSWORT = :MASTERPASSWORT, ORGANISATION_STAND = :ORGANISATION_STAND, FILIALE = :FILIALE, "
      "ORGANISATION_VERLAUF = :ORGANISATION_VERLAUF where OID = :OID";

// The one row; none leaves the object empty.
class TVisInstallation_Read : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TInstallation>(posEmpty); }
    void Init() override { SetSQL(SqlInstallationRead); }
    void MapRowToObject() override
    {
        auto &i = Visited<TInstallation>();
        i.OID().AssignFromQuery(u"OID"_s, Query());
        i.SetFahrschuleOID(Query().FieldAsString(u"FAHRSCHULE_OID"_s));
        i.SetFahrschuleName(Query().FieldAsString(u"FAHRSCHULE_NAME"_s));
        i.SetFahrschuleCaption(Query().FieldAsString(u"FAHRSCHULE_CAPTION"_s));
        // A null date becomes 0, the value a new object starts with.
        i.SetInstallationsDatum(Query().FieldIsNull(u"INSTALLATIONSDATUM"_s)
                ? 0
                : Query().FieldAsDateTime(u"INSTALLATIONSDATUM"_s));
        i.SetMasterPasswortHash(Query().FieldAsString(u"MASTERPASSWORT"_s));
        i.SetOrganisationStand(Query().FieldIsNull(u"ORGANISATION_STAND"_s)
                ? 0
                : static_cast<int>(Query().FieldAsInteger(u"ORGANISATION_STAND"_s)));
        // Only the text T marks a branch; any other text reads as false.
        i.SetFiliale(Query().FieldAsString(u"FILIALE"_s) == u"T"_s);
        i.SetOrganisationVerlauf(Query().FieldAsString(u"ORGANISATION_VERLAUF"_s));
        // Comes last, because the setters above go through SetDirtyField: the object just read has
        // to end as clean, not in a state that a save visitor accepts.
        i.SetObjectState(posClean);
    }
};

class TVisInstallation_Write : public TVisOwnedQryUpdate
{
public:
    // Both statements name the same nine parameters, so one binding serves insert and update.
    void SetupParams() override
    {
        const auto &i = Visited<TInstallation>();
        Query().ParamAsString(u"OID"_s, i.OIDAsString());
        Query().ParamAsString(u"FAHRSCHULE_OID"_s, i.FahrschuleOID());
        Query().ParamAsString(u"FAHRSCHULE_NAME"_s, i.FahrschuleName());
        Query().ParamAsString(u"FAHRSCHULE_CAPTION"_s, i.FahrschuleCaption());
        Query().ParamAsDateTime(u"INSTALLATIONSDATUM"_s, i.InstallationsDatum());
        Query().ParamAsString(u"MASTERPASSWORT"_s, i.MasterPasswortHash());
        Query().ParamAsInteger(u"ORGANISATION_STAND"_s, i.OrganisationStand());
        Query().ParamAsBoolTF(u"FILIALE"_s, i.Filiale());
        Query().ParamAsString(u"ORGANISATION_VERLAUF"_s, i.OrganisationVerlauf());
    }
};

class TVisInstallation_Create : public TVisInstallation_Write
{
public:
    bool AcceptVisitor() override { return VisitedIs<TInstallation>(posCreate); }
    void Init() override { SetSQL(SqlInstallationCreate); }
};

class TVisInstallation_Update : public TVisInstallation_Write
{
public:
    bool AcceptVisitor() override { return VisitedIs<TInstallation>(posUpdate); }
    void Init() override { SetSQL(SqlInstallationUpdate); }
};

} // namespace

void RegisterInstallationVisitors()
{
    RegisterReadVisitor<TInstallation, TVisInstallation_Read>();
    RegisterSaveVisitor<TInstallation, TVisInstallation_Create>();
    RegisterSaveVisitor<TInstallation, TVisInstallation_Update>();
}
