/*
 * Answers with one count query how many JOURNAL rows carry a given client and ledger account.
 * GetAnzahl puts the two OIDs into a short-lived helper object, runs the visitor group on it and
 * returns the number the visitor left there. The registration has to run before the first count,
 * because the group name is what links the two.
 */
#include "Models/u_HelperMandantAnzahlKontobuchungen.h"

#include "Core/u_Utilities.h"

using namespace Qt::StringLiterals;

namespace {

constexpr auto SqlCount = "select count(*) as COUNT_RESULT from JOURNAL "
                          "where (MANDANT_OID = :MANDANT_OID) and (BUCHKONTO_OID = :BUCHKONTO_OID)";
const QString GroupName = u"MandantAnzahlKontobuchungen"_s;

class TVisHelperMandantAnzahlKontobuchungen : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override
    {
        const auto *h = qobject_cast<THelperMandantAnzahlKontobuchungen *>(Visited());
        // The cast gives null for an object of another class, so the OIDs are looked at only once
        // the type fits.
        return h && IsValidOID(h->MandantOID) && IsValidOID(h->BuchkontoOID);
    }
    void Init() override { SetSQL(SqlCount); }
    void SetupParams() override
    {
        const auto &h = Visited<THelperMandantAnzahlKontobuchungen>();
        Query().ParamAsString(u"MANDANT_OID"_s, h.MandantOID);
        Query().ParamAsString(u"BUCHKONTO_OID"_s, h.BuchkontoOID);
    }
    void MapRowToObject() override
    {
        auto &h = Visited<THelperMandantAnzahlKontobuchungen>();
        // A count without grouping yields one row even when nothing matches, so zero bookings also
        // arrive here as 0.
        h.Anzahl = static_cast<int>(Query().FieldAsInteger(u"COUNT_RESULT"_s));
        h.SetObjectState(posClean);
    }
};

} // namespace

THelperMandantAnzahlKontobuchungen::THelperMandantAnzahlKontobuchungen(
    const QString &mandantOID, const QString &buchkontoOID, QObject *owner)
    : TCustomDBObject(owner)
    , MandantOID(mandantOID)
    , BuchkontoOID(buchkontoOID)
{
}

int THelperMandantAnzahlKontobuchungen::GetAnzahl(const QString &mandantOID, const QString &buchkontoOID)
{
    if (!IsValidOID(mandantOID) || !IsValidOID(buchkontoOID))
        return 0; // nothing to count: the visitor would not accept the helper either
    THelperMandantAnzahlKontobuchungen helper(mandantOID, buchkontoOID);
    ExecuteVisitorGroup(GroupName, &helper);
    return helper.Anzahl;
}

void RegisterHelperMandantAnzahlKontobuchungenVisitors()
{
    RegisterVisitor<TVisHelperMandantAnzahlKontobuchungen>(GroupName);
}
