/*
 * Tests the rules by which a planner manager accepts or refuses lessons: overlap in time,
 * conflicts of new entries, moves and changes of length, together with the sun times, the position
 * maps and the reading of stored entries. Helpers put entries straight into a manager's item list,
 * and info records describe a proposed time that the manager compares with that list. Most tests
 * start from the small plan below and run a table of cases. The length rule also depends on global
 * settings and a static Ctrl hook, which a guard puts back. The last test goes through the
 * database: one manager saves, a second one reads a single day and then checks against what it
 * read.
 */
#include "DatabaseFixture.h"

#include "Core/u_Options.h"
#include "Models/u_CustomObjects.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_TPlanFahrlehrerManager.h"
#include "Models/u_WPlanFahrlehrerManager.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// The OIDs contain letters on purpose of the case tests: lower-casing one must give a different
// string. Each has 16 characters, the same length as the blank OID used below.
const QString Filiale = u"FFFFFFFFFFFF0001"_s;
const QString LehrerA = u"AAAAAAAAAAAA0001"_s;
const QString LehrerB = u"BBBBBBBBBBBB0001"_s;
const QString LehrerC = u"CCCCCCCCCCCC0001"_s;
const QString Ausbildung1 = u"DDDDDDDDDDDD0001"_s;
const QString Ausbildung2 = u"DDDDDDDDDDDD0002"_s;
const QString Fahrzeug1 = u"EEEEEEEEEEEE0001"_s;
const QString Fahrzeug2 = u"EEEEEEEEEEEE0002"_s;
const QString Thema1 = u"GGGGGGGGGGGG0001"_s;
const QString Thema2 = u"GGGGGGGGGGGG0002"_s;

const TDateTime Montag = EncodeDate(2024, 3, 4);
const TDateTime Dienstag = EncodeDate(2024, 3, 5);

// A time of day is a fraction of a day, so it can be added to a date: Dienstag + at(10, 0) is
// Tuesday at 10:00, and at(10, 0) + 0.5 is 22:00.
TDateTime at(int hour, int minute, int second = 0)
{
    return EncodeTime(hour, minute, second);
}

// Adds the entry to the manager's list without any conflict check, so a test can also set up
// lessons that already overlap. The returned pointer is for later use in the test; the entry stays
// in the list and must not be deleted by the caller.
TPlanungFahrstundeItem *fahrstunde(TCustomPlannerManager &m, const QString &lehrer, const QString &ausbildung,
    const QString &fahrzeug, TDateTime datum, TDateTime start, int dauer, const QString &fahrtart = u"U"_s)
{
    auto *item = new TPlanungFahrstundeItem;
    item->SetFahrschuleOID(Filiale);
    item->SetFahrlehrerOID(lehrer);
    item->SetAusbildungOID(ausbildung);
    item->SetFahrzeugOID(fahrzeug);
    item->SetFahrtart(fahrtart);
    item->SetKlasse(5);
    item->SetDatum(datum);
    item->SetStart(start);
    item->SetDauer(dauer);
    m.PlanungItems()->Add(item);
    return item;
}

TPlanungUnterrichtItem *unterricht(TCustomPlannerManager &m, const QString &lehrer, const QString &thema,
    TDateTime datum, TDateTime start, int dauer)
{
    auto *item = new TPlanungUnterrichtItem;
    item->SetFahrschuleOID(Filiale);
    item->SetFahrlehrerOID(lehrer);
    item->SetTheoriethemaOID(thema);
    item->SetDatum(datum);
    item->SetStart(start);
    item->SetDauer(dauer);
    m.PlanungItems()->Add(item);
    return item;
}

// Describes where an existing lesson should go. Instructor, training, vehicle and kind of drive
// come from the item, while date, start and length come from the arguments, so the item itself
// stays unchanged. With a null item the OIDs stay unset, which is the "no item" case. The date
// defaults to Monday even if the item lies on another day.
TPlanFahrstundeInfo fahrstundeInfo(
    TPlanungFahrstundeItem *item, TDateTime start, int dauer, TDateTime datum = Montag)
{
    TPlanFahrstundeInfo info;
    info.Item = item;
    if (item) {
        info.FahrlehrerOID = item->FahrlehrerOID();
        info.AusbildungOID = item->AusbildungOID();
        info.FahrzeugOID = item->FahrzeugOID();
        info.Fahrtart = item->Fahrtart();
    }
    info.Datum = datum;
    info.Start = start;
    info.Dauer = dauer;
    return info;
}

// The counterpart for theory, which carries a topic in place of training and vehicle.
TPlanUnterrichtInfo unterrichtInfo(
    TPlanungUnterrichtItem *item, TDateTime start, int dauer, TDateTime datum = Montag)
{
    TPlanUnterrichtInfo info;
    info.Item = item;
    if (item) {
        info.FahrlehrerOID = item->FahrlehrerOID();
        info.TheoriethemaOID = item->TheoriethemaOID();
    }
    info.Datum = datum;
    info.Start = start;
    info.Dauer = dauer;
    return info;
}

// Monday: A teaches training 1 in vehicle 1 from 10:00 to 10:45, B gives theory on topic 1
// from 14:00 to 15:30. Tuesday: C drives training 2 in vehicle 2 at 10:00.
struct Plan
{
    // Must stay the first member: members are initialised in the order of their declaration, and
    // the ones below add their entries to this manager.
    TTPlanFahrlehrerManager manager;
    TPlanungFahrstundeItem *lesson
        = fahrstunde(manager, LehrerA, Ausbildung1, Fahrzeug1, Montag, at(10, 0), 45);
    TPlanungUnterrichtItem *theory = unterricht(manager, LehrerB, Thema1, Montag, at(14, 0), 90);
    TPlanungFahrstundeItem *tuesday
        = fahrstunde(manager, LehrerC, Ausbildung2, Fahrzeug2, Dienstag, at(10, 0), 45);
};

/// Restores the planning settings and the Ctrl key after a test changes them.
class SettingsGuard
{
public:
    // Sets fixed values, not the ones found before the test, so they have to agree with the
    // defaults that other tests rely on. The Ctrl hook is static and would otherwise carry over
    // into later tests. As a destructor it also runs when a failed ASSERT leaves the test early.
    ~SettingsGuard()
    {
        TPlanungSettings &p = *GetOptions().Planung();
        p.SetDefaultFahrstundendauer(90);
        p.SetNurMultNormalFahrstundendauer(true);
        TCustomPlannerManager::ControlKeyPressed = [] { return false; };
    }
};

} // namespace

TEST(PlannerManager, OverlapAllowsTouchingSpansAndFiveSeconds)
{
    Plan plan; // the lesson runs from 10:00 to 10:45
    // An overlap of up to about five seconds is tolerated at either end. A start at 10:44:56
    // leaves four seconds before 10:45 and passes, while 10:44:54 leaves six and does not. At the
    // other end, 9:15:04 plus 45 minutes ends at 10:00:04, four seconds into the lesson. The long
    // case runs 900 minutes, from 6:00 to 21:00, and encloses the lesson completely.
    const struct
    {
        const char *name;
        TDateTime start;
        int dauer;
        bool overlaps;
    } cases[] = {
        { "same span", at(10, 0), 45, true },
        { "starts when it ends", at(10, 45), 45, false },
        { "ends when it starts", at(9, 15), 45, false },
        { "four seconds of overlap at its end", at(10, 44, 56), 45, false },
        { "six seconds of overlap at its end", at(10, 44, 54), 45, true },
        { "four seconds of overlap at its start", at(9, 15, 4), 45, false },
        { "six seconds of overlap at its start", at(9, 15, 6), 45, true },
        { "inside it", at(10, 15), 15, true },
        { "around it", at(8, 0), 240, true },
        { "long lesson from the early morning", at(6, 0), 900, true },
        { "in the afternoon", at(15, 0), 90, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TPlanBaseInfo span;
        span.Start = c.start;
        span.Dauer = c.dauer;
        EXPECT_EQ(plan.manager.IsOverlapping(plan.lesson, span), c.overlaps);
    }
    TPlanBaseInfo other;
    other.Start = Dienstag + at(10, 0); // a date part does not count: only times of day are compared
    other.Dauer = 45;
    // The lesson is on Monday and the span carries Tuesday, yet they overlap. Matching the day is
    // therefore not part of this function; the conflict checks have to do it themselves.
    EXPECT_TRUE(plan.manager.IsOverlapping(plan.lesson, other));
}

TEST(PlannerManager, NewPracticalLessonConflicts)
{
    Plan plan;
    // Shares no instructor and no training with the last two cases, so a conflict there could come
    // only from treating two missing vehicles as the same one.
    fahrstunde(plan.manager, LehrerC, Ausbildung2, QString(), Montag, at(16, 0), 45); // no vehicle
    // A conflict needs the same day, an overlap beyond the tolerance and one thing in common:
    // instructor, training or vehicle. The lesson at 10:30 overlaps the one from 10:00 to 10:45 by
    // 15 minutes, so each shared OID is tried there alone. On Tuesday at 10:15 the vehicle is the
    // shared part. OIDs are compared exactly, so lower-case ones match nothing.
    const struct
    {
        const char *name;
        QString lehrer, ausbildung, fahrzeug;
        TDateTime datum, start;
        bool conflict;
    } cases[] = {
        { "other instructor, training and vehicle at the same time", LehrerC, Ausbildung2, Fahrzeug2, Montag,
            at(10, 0), false },
        { "same vehicle with another instructor", LehrerC, Ausbildung2, Fahrzeug1, Montag, at(10, 30), true },
        { "same training with another instructor", LehrerC, Ausbildung1, Fahrzeug2, Montag, at(10, 30),
            true },
        { "same instructor", LehrerA, Ausbildung2, Fahrzeug2, Montag, at(10, 30), true },
        { "same training from 10:45", LehrerC, Ausbildung1, Fahrzeug2, Montag, at(10, 45), false },
        { "same training from 10:44:56", LehrerC, Ausbildung1, Fahrzeug2, Montag, at(10, 44, 56), false },
        { "same training from 10:44:54", LehrerC, Ausbildung1, Fahrzeug2, Montag, at(10, 44, 54), true },
        { "theory of the same instructor", LehrerB, Ausbildung2, Fahrzeug2, Montag, at(14, 30), true },
        { "theory of another instructor", LehrerA, Ausbildung2, Fahrzeug2, Montag, at(14, 30), false },
        { "same everything on another day", LehrerA, Ausbildung1, Fahrzeug1, Dienstag, at(10, 0) + 0.5,
            false },
        { "Tuesday's lesson, found by its day", LehrerA, Ausbildung1, Fahrzeug2, Dienstag, at(10, 15), true },
        { "OIDs differ in letter case", LehrerA.toLower(), Ausbildung1.toLower(), Fahrzeug1.toLower(), Montag,
            at(10, 0), false },
        { "no vehicle on either lesson", LehrerB, Ausbildung1, QString(), Montag, at(16, 0), false },
        { "blank vehicle on the new lesson", LehrerB, Ausbildung1, QString(16, u' '), Montag, at(16, 0),
            false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The item is left unset, since a new lesson has no entry in the list yet.
        TPlanFahrstundeInfo info;
        info.FahrlehrerOID = c.lehrer;
        info.AusbildungOID = c.ausbildung;
        info.FahrzeugOID = c.fahrzeug;
        info.Datum = c.datum;
        info.Start = c.start;
        info.Dauer = 45;
        EXPECT_EQ(plan.manager.HasFahrstundeConflict(info), c.conflict);
    }
}

TEST(PlannerManager, NewTheoryLessonConflicts)
{
    Plan plan;
    // For theory, the shared part is the topic or the instructor, and the instructor's practical
    // lessons count too. A start at 15:00 overlaps the theory from 14:00 to 15:30 by half an hour,
    // while 15:30 only touches it. The Tuesday case has the same time, topic and instructor as
    // Monday's theory, so the day alone keeps it free.
    const struct
    {
        const char *name;
        QString lehrer, thema;
        TDateTime datum, start;
        bool conflict;
    } cases[] = {
        { "same topic with another instructor", LehrerC, Thema1, Montag, at(15, 0), true },
        { "other topic, other instructor", LehrerC, Thema2, Montag, at(14, 0), false },
        { "same instructor as the theory", LehrerB, Thema2, Montag, at(15, 0), true },
        { "during a practical lesson of the instructor", LehrerA, Thema2, Montag, at(10, 30), true },
        { "practical lesson of another instructor", LehrerB, Thema2, Montag, at(10, 30), false },
        { "same topic right after it", LehrerC, Thema1, Montag, at(15, 30), false },
        { "same topic on another day", LehrerB, Thema1, Dienstag, at(14, 0), false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TPlanUnterrichtInfo info;
        info.FahrlehrerOID = c.lehrer;
        info.TheoriethemaOID = c.thema;
        info.Datum = c.datum;
        info.Start = c.start;
        info.Dauer = 90;
        EXPECT_EQ(plan.manager.HasUnterrichtConflict(info), c.conflict);
    }
}

TEST(PlannerManager, MovesAreCheckedAcrossPositionsOnly)
{
    Plan plan;
    // Shares training and vehicle with Tuesday's lesson, but neither with the Monday lesson at
    // 10:00, so the same new time is refused on one day and allowed on the other.
    auto *moved = fahrstunde(plan.manager, LehrerC, Ausbildung2, Fahrzeug2, Montag, at(8, 0), 45);
    auto *sameVehicle = fahrstunde(plan.manager, LehrerC, Ausbildung2, Fahrzeug1, Montag, at(12, 0), 45);
    unterricht(plan.manager, LehrerC, Thema2, Montag, at(9, 0), 90);
    // A move is checked for training and vehicle, not for the instructor: 9:00 is allowed although
    // instructor C gives theory from 9:00 to 10:30. The moved entry does not block itself, so 8:15
    // is free despite its old place from 8:00 to 8:45. The plan's lesson at 11:45 would run to
    // 12:30 and meet the noon lesson of vehicle 1; at 11:15 it ends exactly at 12:00.
    const struct
    {
        const char *name;
        TPlanungFahrstundeItem *item;
        TDateTime start, datum;
        bool allowed;
    } cases[] = {
        { "no item", nullptr, at(8, 0), Montag, false },
        { "no candidate at the new time", moved, at(7, 0), Montag, true },
        { "over its own old place", moved, at(8, 15), Montag, true },
        { "over the instructor's own theory: the grid decides", moved, at(9, 0), Montag, true },
        { "onto Tuesday's lesson of its training and vehicle", moved, at(10, 0), Dienstag, false },
        { "10:00 on Monday, beside lessons of other trainings and vehicles", moved, at(10, 0), Montag, true },
        { "the lesson onto its vehicle's noon lesson", plan.lesson, at(11, 45), Montag, false },
        { "the lesson right before it", plan.lesson, at(11, 15), Montag, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plan.manager.CanMoveFahrstunde(fahrstundeInfo(c.item, c.start, 45, c.datum)), c.allowed);
    }
    // The item's own training and vehicle count, not the strings of the record.
    TPlanFahrstundeInfo info = fahrstundeInfo(plan.lesson, at(11, 45), 45);
    info.FahrzeugOID = Fahrzeug2;
    info.AusbildungOID = Ausbildung2;
    EXPECT_FALSE(plan.manager.CanMoveFahrstunde(info));
    EXPECT_EQ(sameVehicle->Start(), at(12, 0)) << "a check changes no item";

    // Runs from 16:00 to 17:30 on the topic that is also taught from 14:00 to 15:30. A move to
    // 15:00 overlaps that by half an hour, and one to 15:30 merely touches it.
    auto *other = unterricht(plan.manager, LehrerC, Thema1, Montag, at(16, 0), 90);
    EXPECT_FALSE(plan.manager.CanMoveUnterricht(unterrichtInfo(nullptr, at(16, 0), 90)));
    EXPECT_FALSE(plan.manager.CanMoveUnterricht(unterrichtInfo(other, at(15, 0), 90)))
        << "same topic at 14:00";
    EXPECT_TRUE(plan.manager.CanMoveUnterricht(unterrichtInfo(other, at(15, 30), 90)));
    // From 10:00 to 11:30 this also overlaps instructor C's own theory on the other topic, which
    // ends at 10:30. As with practical lessons, a shared instructor does not stop a move.
    EXPECT_TRUE(plan.manager.CanMoveUnterricht(unterrichtInfo(other, at(10, 0), 90)))
        << "practical lessons do not count";
}

TEST(PlannerManager, ResizingFollowsTheLengthRule)
{
    // Declared before the plan and the changes below, so the settings are put back last, however
    // the test ends.
    SettingsGuard guard;
    Plan plan;
    // Its kind of drive exempts it from the length rule: 40 minutes is accepted here although it
    // is no multiple of 45.
    auto *exam = fahrstunde(plan.manager, LehrerB, Ausbildung2, Fahrzeug2, Montag, at(8, 0), 30, u"P"_s);
    TPlanungSettings &settings = *GetOptions().Planung();
    // The expected results follow multiples of 45 minutes: 90 and 135 pass, 60 and 105 do not.
    // Ctrl lifts the rule, and so does a default length that is itself no multiple, such as 100,
    // where 50 minutes passes. With the rule off or not applicable a lower bound remains: 45 is
    // accepted and 30 is refused. The lengths are chosen so that no other lesson gets in the way.
    const struct
    {
        const char *name;
        int standard;
        bool multiplesOnly, ctrl;
        TPlanungFahrstundeItem *item;
        int dauer;
        bool allowed;
    } cases[] = {
        { "defaults: 90 minutes", 90, true, false, plan.lesson, 90, true },
        { "defaults: 135 minutes", 90, true, false, plan.lesson, 135, true },
        { "defaults: 60 minutes", 90, true, false, plan.lesson, 60, false },
        { "defaults: 105 minutes", 90, true, false, plan.lesson, 105, false },
        { "defaults with Ctrl: 60 minutes", 90, true, true, plan.lesson, 60, true },
        { "exam drive: 40 minutes", 90, true, false, exam, 40, true },
        { "rule off: 45 minutes", 90, false, false, plan.lesson, 45, true },
        { "rule off: 60 minutes", 90, false, false, plan.lesson, 60, true },
        { "rule off: 30 minutes", 90, false, false, plan.lesson, 30, false },
        { "default not a multiple: 50 minutes", 100, true, false, plan.lesson, 50, true },
        { "default not a multiple: 30 minutes", 100, true, false, plan.lesson, 30, false },
        { "no item", 90, true, false, nullptr, 90, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The settings are global, so each case sets both values before it asks the manager.
        settings.SetDefaultFahrstundendauer(c.standard);
        settings.SetNurMultNormalFahrstundendauer(c.multiplesOnly);
        const bool ctrl = c.ctrl;
        // Captures a copy of the flag, because the hook outlives this pass of the loop and a
        // reference would dangle.
        TCustomPlannerManager::ControlKeyPressed = [ctrl] { return ctrl; };
        // Keeping the item's own start means that only the end moves. The case without an item
        // needs some start, and its value does not decide the result.
        const TDateTime start = c.item ? c.item->Start() : at(10, 0);
        EXPECT_EQ(plan.manager.CanResizeFahrstunde(fahrstundeInfo(c.item, start, c.dauer)), c.allowed);
    }
}

TEST(PlannerManager, OnlyAGrowingLessonIsCheckedForConflicts)
{
    SettingsGuard guard;
    // Fixes the key state so that the real keyboard has no influence. The practical lengths tried
    // below, 45, 90 and 225 minutes, are multiples of 45, so the length rule lets them pass and a
    // refusal comes from the conflict check.
    TCustomPlannerManager::ControlKeyPressed = [] { return false; };
    Plan plan;
    // Overlaps the plan's lesson on vehicle 1 from the beginning, which shows whether a check runs
    // at all: a resize that does not lengthen a lesson must pass despite this existing conflict.
    // Growing from 180 to 225 minutes moves the end from 11:30 to 12:15 and is refused.
    auto *long_
        = fahrstunde(plan.manager, LehrerC, Ausbildung2, Fahrzeug1, Montag, at(8, 30), 180); // to 11:30
    EXPECT_TRUE(plan.manager.CanResizeFahrstunde(fahrstundeInfo(plan.lesson, at(10, 0), 45)))
        << "keeping its length needs no check, though it overlaps the long lesson of its vehicle";
    EXPECT_TRUE(plan.manager.CanResizeFahrstunde(fahrstundeInfo(long_, at(8, 30), 90))) << "shrinking";
    EXPECT_FALSE(plan.manager.CanResizeFahrstunde(fahrstundeInfo(plan.lesson, at(10, 0), 90))) << "growing";
    EXPECT_FALSE(plan.manager.CanResizeFahrstunde(fahrstundeInfo(long_, at(8, 30), 225)))
        << "the long lesson grows, and its vehicle drives the lesson at 10:00";

    // Starts exactly when the theory on the same topic ends. Growing from 45 to 90 minutes
    // therefore runs the check, to 17:00, and finds nothing. With its start moved to 14:30 the
    // same length covers 14:30 to 16:00 and overlaps the earlier lesson by an hour.
    auto *second = unterricht(plan.manager, LehrerC, Thema1, Montag, at(15, 30), 45);
    EXPECT_FALSE(plan.manager.CanResizeUnterricht(unterrichtInfo(nullptr, at(15, 30), 90)));
    EXPECT_TRUE(plan.manager.CanResizeUnterricht(unterrichtInfo(second, at(15, 30), 30))) << "shrinking";
    EXPECT_TRUE(plan.manager.CanResizeUnterricht(unterrichtInfo(second, at(15, 30), 90)))
        << "no other lesson later";
    EXPECT_FALSE(plan.manager.CanResizeUnterricht(unterrichtInfo(second, at(14, 30), 90)))
        << "its start moved up into the same topic at 14:00";
    EXPECT_TRUE(plan.manager.CanResizeUnterricht(unterrichtInfo(second, at(15, 30), 1)))
        << "no length rule for theory";
}

TEST(PlannerManager, SunriseAndSunsetUseTheOffsetOfThePlannedDate)
{
    // The zone is passed in explicitly, so the expected clock times hold on a machine in any zone.
    // Without zone data every comparison below would be meaningless, hence the ASSERT.
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid()) << "time-zone data (tzdata) is missing";
    // The two October days test the offset: the sun rises about two minutes later on the 27th, but
    // the clock has gone back 60, so 7:52 is followed by 6:54. The last case adds 0.9 of a day,
    // which is 21:36, to the date and must give the same result as the bare date.
    const struct
    {
        const char *name;
        double latitude, longitude;
        TDateTime datum;
        int riseHour, riseMinute, setHour, setMinute;
    } cases[] = {
        // Published times of the almanacs, to the minute.
        { "Berlin, summer solstice (CEST)", 52.52, 13.405, EncodeDate(2024, 6, 21), 4, 43, 21, 33 },
        { "Berlin, winter solstice (CET)", 52.52, 13.405, EncodeDate(2024, 12, 21), 8, 15, 15, 54 },
        { "München, summer solstice (CEST)", 48.137, 11.575, EncodeDate(2024, 6, 21), 5, 12, 21, 17 },
        { "München, winter solstice (CET)", 48.137, 11.575, EncodeDate(2024, 12, 21), 8, 1, 16, 22 },
        // The last day of summer time and the first of winter time: the clock goes back an hour.
        { "Berlin, 26 October (CEST)", 52.52, 13.405, EncodeDate(2024, 10, 26), 7, 52, 17, 47 },
        { "Berlin, 27 October (CET)", 52.52, 13.405, EncodeDate(2024, 10, 27), 6, 54, 16, 45 },
        { "with a time of day in the date", 52.52, 13.405, EncodeDate(2024, 10, 27) + 0.9, 6, 54, 16, 45 },
    };
    // Turns a fraction of a day into minutes, so that 0.25 becomes 360.
    const auto minutes = [](TDateTime time) { return time * 24 * 60; };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TDateTime rise = TCustomPlannerManager::GetSunRiseAt(c.datum, c.latitude, c.longitude, berlin);
        const TDateTime set = TCustomPlannerManager::GetSunSetAt(c.datum, c.latitude, c.longitude, berlin);
        // Both sides are minutes since midnight: 4:43 is 4 * 60 + 43 = 283. Two minutes of
        // tolerance cover the rounding of the table and the calculation.
        EXPECT_NEAR(minutes(rise), c.riseHour * 60 + c.riseMinute, 2.0);
        EXPECT_NEAR(minutes(set), c.setHour * 60 + c.setMinute, 2.0);
        // The result is a bare time of day from 0 up to but not including 1; the planned date must
        // not be left in it.
        EXPECT_LT(rise, 1.0);
        EXPECT_GE(rise, 0.0);
    }
    // Polar night and midnight sun in Tromsø: no sunrise or sunset gives midnight.
    const QTimeZone oslo("Europe/Oslo");
    EXPECT_EQ(TCustomPlannerManager::GetSunRiseAt(EncodeDate(2024, 12, 21), 69.65, 18.96, oslo), 0.0);
    EXPECT_EQ(TCustomPlannerManager::GetSunSetAt(EncodeDate(2024, 6, 21), 69.65, 18.96, oslo), 0.0);

    // The class operations take the school's location from the settings and the machine's zone.
    const TDateTime day = EncodeDate(2024, 6, 21);
    // Exact equality of floating-point values is fine here, because both sides are expected to run
    // the same calculation with the same inputs. Comparing the two functions keeps the test
    // independent of the configured location.
    EXPECT_EQ(TCustomPlannerManager::GetSunRise(day),
        TCustomPlannerManager::GetSunRiseAt(
            day, GetOptions().StandortBreite(), GetOptions().StandortLaenge(), QTimeZone::systemTimeZone()));
    EXPECT_EQ(TCustomPlannerManager::GetSunSet(day),
        TCustomPlannerManager::GetSunSetAt(
            day, GetOptions().StandortBreite(), GetOptions().StandortLaenge(), QTimeZone::systemTimeZone()));
}

TEST(PlannerManager, PositionMaps)
{
    // The map items hold plain pointers to these objects, which are declared before the manager
    // and so outlive it.
    TFahrlehrer a, b, ohneOID;
    a.SetOIDAsString(LehrerA);
    b.SetOIDAsString(LehrerB);
    TTPlanFahrlehrerManager tag;
    TFahrlehrerMap &map = tag.FahrlehrerMap();
    for (TFahrlehrer *f : { &a, &b }) {
        TFahrlehrerMapItem *item = map.Add();
        EXPECT_FALSE(item->Drucken);
        item->Fahrlehrer = f;
        // Add has already counted the new item, so Count() - 1 gives positions 0 and 1 in the
        // order of adding.
        item->Position = map.Count() - 1;
    }
    map.Add(); // an item without instructor is skipped by the searches
    EXPECT_EQ(map.Count(), 3);
    EXPECT_EQ(map.FindByFahrlehrer(&b), map.Items(1));
    EXPECT_EQ(map.FindByFahrlehrer(nullptr), nullptr);
    // An instructor without an OID must not be matched with the item that has no instructor, nor
    // must an empty or blank OID below.
    EXPECT_EQ(map.FindByFahrlehrer(&ohneOID), nullptr);
    EXPECT_EQ(map.FindByFahrlehrerOID(LehrerA), map.Items(0));
    EXPECT_EQ(map.FindByFahrlehrerOID(LehrerA.toLower()), nullptr) << "compared exactly";
    EXPECT_EQ(map.FindByFahrlehrerOID(QString()), nullptr);
    EXPECT_EQ(map.FindByFahrlehrerOID(QString(16, u' ')), nullptr);
    EXPECT_EQ(map.FindByPosition(1), map.Items(1));
    EXPECT_EQ(map.FindByPosition(1)->Fahrlehrer, &b);
    EXPECT_EQ(map.FindByPosition(7), nullptr);

    TWPlanFahrlehrerManager woche;
    TDatumMap &tage = woche.DatumMap();
    // Monday to Saturday get positions 0 to 5, which leaves Montag + 6, the Sunday, without an
    // item.
    for (int i = 0; i < 6; ++i) {
        TDatumMapItem *item = tage.Add();
        item->Datum = Montag + i;
        item->Position = i;
    }
    TDatumMapItem *first = tage.Items(0);
    EXPECT_EQ(tage.FindByDatum(Dienstag + at(17, 30)), tage.Items(1)) << "by the calendar day";
    EXPECT_EQ(tage.FindByDatum(Montag + 6), nullptr) << "the Sunday has no position";
    EXPECT_EQ(tage.FindByPosition(5)->Datum, Montag + 5);
    EXPECT_EQ(tage.Items(0), first) << "items stay in place while the map grows";
    tage.Clear();
    EXPECT_EQ(tage.Count(), 0);
    EXPECT_EQ(tage.FindByPosition(0), nullptr);
}

TEST(PlannerManager, OwnsItsItemList)
{
    // A QPointer becomes null when its object is destroyed, so it can be asked after the manager's
    // scope has closed, where a plain pointer would dangle.
    QPointer<TPlanungItemList> list;
    {
        TTPlanFahrlehrerManager manager;
        manager.SetFahrschuleOID(Filiale);
        list = manager.PlanungItems();
        ASSERT_TRUE(list);
        EXPECT_EQ(list->Count(), 0);
        // Reads the value by name through Qt's property system, so it fails if the property is
        // renamed or no longer declared.
        EXPECT_EQ(manager.property("FahrschuleOID").toString(), Filiale);
    }
    EXPECT_TRUE(list.isNull()) << "freed with the manager";
}

class PlannerManagerDB : public DatabaseFixture
{
};

TEST_F(PlannerManagerDB, EntriesReadForTheDayBlockNewLessons)
{
    // the rows the entries name
    InsertRows(u"AUSBILDUNG"_s, { Ausbildung1, Ausbildung2 });
    InsertRows(u"FAHRSCHULE"_s, { Filiale });
    InsertRows(u"FAHRLEHRER"_s, { LehrerA, LehrerB, LehrerC });
    InsertRows(u"FAHRZEUG"_s, { Fahrzeug1, Fahrzeug2 });
    InsertRows(u"THEORIETHEMA"_s, { Thema1, Thema2 });
    {
        // Saved by another workstation: a lesson of an instructor who has no column in the
        // plan (inactive), and a theory lesson.
        TTPlanFahrlehrerManager other;
        // Runs from 10:00 to 11:30. Instructor C gets no column in the second manager below, yet
        // this lesson must still block its training and vehicle there.
        fahrstunde(other, LehrerC, Ausbildung1, Fahrzeug1, Montag, at(10, 0), 90);
        unterricht(other, LehrerB, Thema1, Montag, at(14, 0), 90);
        fahrstunde(other, LehrerA, Ausbildung2, Fahrzeug2, Dienstag, at(10, 0), 45);
        // The saved rows are the only link between the two managers: this one is gone before the
        // next one reads.
        other.PlanungItems()->Save();
    }
    TTPlanFahrlehrerManager manager;
    TFahrlehrer a;
    a.SetOIDAsString(LehrerA);
    manager.FahrlehrerMap().Add()->Fahrlehrer = &a;
    TPlanungItemList &list = *manager.PlanungItems();
    // The branch and the date range have to be set before the read, which takes them from the
    // list. Both dates are Monday, so two of the three saved entries arrive and Tuesday's stays
    // out.
    list.FahrschuleOID = Filiale;
    list.DatumVon = Montag;
    list.DatumBis = Montag;
    ExecuteVisitorGroup(u"TPlanFahrlehrer_ReadList"_s, &list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(manager.FahrlehrerMap().FindByFahrlehrerOID(LehrerC), nullptr) << "no column for C";

    // New lessons of instructor A, 45 minutes each. At 11:00 vehicle 1 is still in use until
    // 11:30, at 10:30 training 1 is still being taught, and at 11:30 the lesson only touches. The
    // last case has training and vehicle in common with Tuesday's entry alone, which was not read.
    const struct
    {
        const char *name;
        QString ausbildung, fahrzeug;
        TDateTime start;
        bool conflict;
    } cases[] = {
        { "the vehicle C drives", Ausbildung2, Fahrzeug1, at(11, 0), true },
        { "the training C teaches", Ausbildung1, Fahrzeug2, at(10, 30), true },
        { "after C's lesson", Ausbildung1, Fahrzeug1, at(11, 30), false },
        { "Tuesday's time of A, read for another day", Ausbildung2, Fahrzeug2, at(10, 0), false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TPlanFahrstundeInfo info;
        info.FahrlehrerOID = LehrerA;
        info.AusbildungOID = c.ausbildung;
        info.FahrzeugOID = c.fahrzeug;
        info.Datum = Montag;
        info.Start = c.start;
        info.Dauer = 45;
        EXPECT_EQ(manager.HasFahrstundeConflict(info), c.conflict);
    }
    // Instructor A is not the one who gives the stored theory, so the conflict from 15:00 to 15:30
    // can come from the topic alone.
    TPlanUnterrichtInfo theory;
    theory.FahrlehrerOID = LehrerA;
    theory.TheoriethemaOID = Thema1;
    theory.Datum = Montag;
    theory.Start = at(15, 0);
    theory.Dauer = 90;
    EXPECT_TRUE(manager.HasUnterrichtConflict(theory))
        << "the topic is taught from 14:00, read from the database";
}
