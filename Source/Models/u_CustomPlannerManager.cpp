/*
 * Decides whether planned entries may be placed, moved or lengthened, and works out local sunrise
 * and sunset times. The conflict and move checks go through AnyOverlap, which walks FPlanungItems
 * and takes from its caller a predicate saying which entries compete for the same resource. The
 * resize checks apply their own length rules first and then reuse the move checks. The sun times
 * are computed apart from the entries, from a date, a position in degrees and a time zone.
 */
#include "Models/u_CustomPlannerManager.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"

#include <QGuiApplication>
#include <cmath>

namespace {

constexpr qint64 MsPerDay = 86400000;
constexpr qint64 MsPerMinute = 60000;
// Spans that overlap by this much or less do not count as overlapping.
constexpr qint64 OverlapTolerance = 5000;

// Rounds to whole milliseconds so that spans compare as integers, free of floating-point noise:
// 0.375 gives 32400000, which is 09:00. The modulo turns a fraction that rounds up to a full day
// into 0, keeping the result below MsPerDay.
qint64 timeOfDayMs(TDateTime value)
{
    return std::llround(TimeOf(value) * MsPerDay) % MsPerDay;
}

// An OID that names nothing (empty or blanks) never makes two items candidates of
// each other: two lessons without a vehicle share no vehicle.
bool sameOID(const QString &a, const QString &b)
{
    return !a.trimmed().isEmpty() && EqualStr(a, b);
}

// --- sunrise and sunset ---------------------------------------------------------------
// The solar position of the NOAA calculator (after Meeus), with the standard altitude of
// -0.833 degrees for refraction and the sun's radius.

double rad(double deg)
{
    return deg * M_PI / 180.0;
}

double deg(double rad)
{
    return rad * 180.0 / M_PI;
}

/// Minutes after midnight UT of sunrise (rise) or sunset on the day; NaN when there is none.
double sunEventUT(const QDate &date, double latitude, double longitude, bool rise)
{
    // Julian days begin at noon, so midnight UT lies half a day before the date's number. For
    // 2000-01-01 this is 2451544.5; the first pass adds 720 minutes and gets t = 0.
    const double julianDay0 = double(date.toJulianDay()) - 0.5;
    double minutes = 720.0;
    // Starts from noon; each pass then takes the sun's position at the moment the previous pass
    // found, since declination and equation of time shift during the day.
    for (int pass = 0; pass < 3; ++pass) {
        const double t = (julianDay0 + minutes / 1440.0 - 2451545.0) / 36525.0;
        const double l0 = std::fmod(280.46646 + t * (36000.76983 + t * 0.0003032), 360.0);
        const double m = 357.52911 + t * (35999.05029 - 0.0001537 * t);
        const double e = 0.016708634 - t * (0.000042037 + 0.0000001267 * t);
        const double c = std::sin(rad(m)) * (1.914602 - t * (0.004817 + 0.000014 * t))
            + std::sin(rad(2 * m)) * (0.019993 - 0.000101 * t) + std::sin(rad(3 * m)) * 0.000289;
        const double omega = 125.04 - 1934.136 * t;
        const double lambda = l0 + c - 0.00569 - 0.00478 * std::sin(rad(omega));
        const double eps0
            = 23.0 + (26.0 + (21.448 - t * (46.815 + t * (0.00059 - t * 0.001813))) / 60.0) / 60.0;
        const double eps = eps0 + 0.00256 * std::cos(rad(omega));
        const double declination = std::asin(std::sin(rad(eps)) * std::sin(rad(lambda)));
        const double y = std::pow(std::tan(rad(eps) / 2), 2);
        const double equationOfTime = 4
            * deg(y * std::sin(2 * rad(l0)) - 2 * e * std::sin(rad(m))
                + 4 * e * y * std::sin(rad(m)) * std::cos(2 * rad(l0)) - 0.5 * y * y * std::sin(4 * rad(l0))
                - 1.25 * e * e * std::sin(2 * rad(m)));
        const double cosHourAngle = std::cos(rad(90.833)) / (std::cos(rad(latitude)) * std::cos(declination))
            - std::tan(rad(latitude)) * std::tan(declination);
        // Above 1 the sun stays below the horizon all day, below -1 it stays above it; acos has no
        // result for either.
        if (std::abs(cosHourAngle) > 1.0)
            return std::nan("");
        const double hourAngle = deg(std::acos(cosHourAngle));
        // The earth turns one degree in 4 minutes and longitude counts positive to the east. With
        // longitude 15, hour angle 90 and no equation of time, sunrise is 720 - 4 * 105 = 300
        // (05:00 UT) and sunset 720 + 4 * 75 = 1020 (17:00 UT). Far from Greenwich the value can
        // fall outside 0 to 1440.
        minutes = 720.0 - 4.0 * (longitude + (rise ? hourAngle : -hourAngle)) - equationOfTime;
    }
    return minutes;
}

// Gives only a time of day, as a fraction of a day without the date; 0 stands for an invalid date
// or a day without the event.
TDateTime sunEventLocal(TDateTime date, double latitude, double longitude, const QTimeZone &zone, bool rise)
{
    const QDate day = ToQDate(DateOf(date));
    const double minutes = sunEventUT(day, latitude, longitude, rise);
    if (!day.isValid() || std::isnan(minutes))
        return 0;
    // The offset of the moment itself: summer time on a summer date, whatever today is.
    const qint64 seconds = std::llround(minutes * 60.0);
    // Added as seconds because the event can lie on the neighbouring UT day, which a QTime could
    // not hold.
    const QDateTime utc = QDateTime(day, QTime(0, 0), QTimeZone::utc()).addSecs(seconds);
    const qint64 local = seconds + zone.offsetFromUtc(utc);
    // Adding a day before the second modulo brings negative values into range: -1800 becomes
    // 84600, which is 23:30.
    return double(((local % 86400) + 86400) % 86400) / 86400.0;
}

} // namespace

// Shared by all managers and replaceable; CanResizeFahrstunde treats an empty function as key not
// pressed.
std::function<bool()> TCustomPlannerManager::ControlKeyPressed
    = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier); };

TCustomPlannerManager::TCustomPlannerManager(QObject *owner)
    : TPerObjAbs(owner)
    , FPlanungItems(new TPlanungItemList(this))
{
}

TCustomPlannerManager::~TCustomPlannerManager() = default;

// Compares times of day only, so the caller must have matched the dates, as AnyOverlap does. The
// ends are not wrapped at midnight: 23:30 plus 60 minutes ends at 88200000, still after its start.
bool TCustomPlannerManager::IsOverlapping(const TCustomPlanungItem *item, const TPlanBaseInfo &info) const
{
    const qint64 infoStart = timeOfDayMs(info.Start);
    const qint64 infoEnd = infoStart + qint64(info.Dauer) * MsPerMinute;
    const qint64 itemStart = timeOfDayMs(item->Start());
    const qint64 itemEnd = itemStart + qint64(item->Dauer()) * MsPerMinute;
    return infoEnd - OverlapTolerance > itemStart && infoStart + OverlapTolerance < itemEnd;
}

// FahrlehrerOID is compared with entries of every kind, the other two OIDs only with other
// TPlanungFahrstundeItem entries. No entry is left out, unlike in CanMoveFahrstunde, so one
// already in the list also meets itself.
bool TCustomPlannerManager::HasFahrstundeConflict(const TPlanFahrstundeInfo &info) const
{
    return AnyOverlap(info.Datum, info.Start, info.Dauer, [&info](const TCustomPlanungItem *entry) {
        const auto *f = qobject_cast<const TPlanungFahrstundeItem *>(entry);
        return sameOID(entry->FahrlehrerOID(), info.FahrlehrerOID)
            || (f
                && (sameOID(f->AusbildungOID(), info.AusbildungOID)
                    || sameOID(f->FahrzeugOID(), info.FahrzeugOID)));
    });
}

bool TCustomPlannerManager::HasUnterrichtConflict(const TPlanUnterrichtInfo &info) const
{
    return AnyOverlap(info.Datum, info.Start, info.Dauer, [&info](const TCustomPlanungItem *entry) {
        const auto *u = qobject_cast<const TPlanungUnterrichtItem *>(entry);
        return sameOID(entry->FahrlehrerOID(), info.FahrlehrerOID)
            || (u && sameOID(u->TheoriethemaOID(), info.TheoriethemaOID));
    });
}

// Leaves Item unassigned, which HasFahrstundeConflict does not use but the move and resize checks
// require.
TPlanFahrstundeInfo TCustomPlannerManager::InfoOf(const TPlanungFahrstundeItem &item)
{
    TPlanFahrstundeInfo info;
    info.FahrlehrerOID = item.FahrlehrerOID();
    info.AusbildungOID = item.AusbildungOID();
    info.FahrzeugOID = item.FahrzeugOID();
    info.Fahrtart = item.Fahrtart();
    info.Datum = item.Datum();
    info.Start = item.Start();
    info.Dauer = item.Dauer();
    return info;
}

// Picks the check by the entry's runtime class; an entry of neither class never conflicts.
bool TCustomPlannerManager::HasConflict(const TCustomPlanungItem &entry) const
{
    if (const auto *f = qobject_cast<const TPlanungFahrstundeItem *>(&entry))
        return HasFahrstundeConflict(InfoOf(*f));
    const auto *u = qobject_cast<const TPlanungUnterrichtItem *>(&entry);
    if (!u)
        return false;
    TPlanUnterrichtInfo info;
    info.FahrlehrerOID = u->FahrlehrerOID();
    info.TheoriethemaOID = u->TheoriethemaOID();
    info.Datum = u->Datum();
    info.Start = u->Start();
    info.Dauer = u->Dauer();
    return HasUnterrichtConflict(info);
}

// Takes only date, start and length from info; the OIDs come from the moved item itself, which is
// skipped so that its old position does not block the new one. FahrlehrerOID plays no part here.
// Without an Item the answer is false.
bool TCustomPlannerManager::CanMoveFahrstunde(const TPlanFahrstundeInfo &info) const
{
    const TPlanungFahrstundeItem *moved = info.Item;
    return moved && !AnyOverlap(info.Datum, info.Start, info.Dauer, [moved](const TCustomPlanungItem *entry) {
        const auto *f = qobject_cast<const TPlanungFahrstundeItem *>(entry);
        return f && f != moved
            && (sameOID(f->AusbildungOID(), moved->AusbildungOID())
                || sameOID(f->FahrzeugOID(), moved->FahrzeugOID()));
    });
}

bool TCustomPlannerManager::CanMoveUnterricht(const TPlanUnterrichtInfo &info) const
{
    const TPlanungUnterrichtItem *moved = info.Item;
    return moved && !AnyOverlap(info.Datum, info.Start, info.Dauer, [moved](const TCustomPlanungItem *entry) {
        const auto *u = qobject_cast<const TPlanungUnterrichtItem *>(entry);
        return u && u != moved && sameOID(u->TheoriethemaOID(), moved->TheoriethemaOID());
    });
}

// Day and predicate are tested before the time arithmetic, null entries are skipped, and the first
// hit ends the search.
bool TCustomPlannerManager::AnyOverlap(TDateTime datum, TDateTime start, int dauer,
    const std::function<bool(const TCustomPlanungItem *)> &isCandidate) const
{
    TPlanBaseInfo span;
    span.Start = start;
    span.Dauer = dauer;
    for (int i = 0; i < FPlanungItems->Count(); ++i) {
        const TCustomPlanungItem *entry = FPlanungItems->GetItems(i);
        if (entry && IsSameCalendarDay(entry->Datum(), datum) && isCandidate(entry)
            && IsOverlapping(entry, span))
            return true;
    }
    return false;
}

bool TCustomPlannerManager::CanResizeFahrstunde(const TPlanFahrstundeInfo &info) const
{
    if (!info.Item)
        return false;
    // The length rule is skipped for Fahrtart "P" and while Control is held; the overlap check
    // below still applies.
    if (info.Item->Fahrtart() != QLatin1String("P") && !(ControlKeyPressed && ControlKeyPressed())) {
        const int normal = GetOptions().NormalFahrstundendauer;
        const int standard = GetOptions().Planung()->DefaultFahrstundendauer();
        // Multiples are demanded only if the default length is itself one; testing normal > 0
        // first prevents a modulo by zero. With normal 45 and default 90, 60 minutes are refused
        // and 90 accepted; with default 80 the rule falls back to a minimum, so 60 pass and 30 do
        // not.
        const bool multiplesOnly
            = normal > 0 && standard % normal == 0 && GetOptions().Planung()->NurMultNormalFahrstundendauer();
        if (multiplesOnly ? info.Dauer % normal != 0 : info.Dauer < normal)
            return false;
    }
    // Only a longer span is checked against the other entries; an equal or shorter one is accepted
    // without a search.
    return info.Dauer > info.Item->Dauer() ? CanMoveFahrstunde(info) : true;
}

bool TCustomPlannerManager::CanResizeUnterricht(const TPlanUnterrichtInfo &info) const
{
    if (!info.Item)
        return false;
    return info.Dauer > info.Item->Dauer() ? CanMoveUnterricht(info) : true;
}

TDateTime TCustomPlannerManager::GetSunRise(TDateTime date)
{
    return GetSunRiseAt(
        date, GetOptions().StandortBreite(), GetOptions().StandortLaenge(), QTimeZone::systemTimeZone());
}

TDateTime TCustomPlannerManager::GetSunSet(TDateTime date)
{
    return GetSunSetAt(
        date, GetOptions().StandortBreite(), GetOptions().StandortLaenge(), QTimeZone::systemTimeZone());
}

TDateTime TCustomPlannerManager::GetSunRiseAt(
    TDateTime date, double latitude, double longitude, const QTimeZone &zone)
{
    return sunEventLocal(date, latitude, longitude, zone, true);
}

TDateTime TCustomPlannerManager::GetSunSetAt(
    TDateTime date, double latitude, double longitude, const QTimeZone &zone)
{
    return sunEventLocal(date, latitude, longitude, zone, false);
}
