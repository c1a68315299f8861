/*
 * Checks the double-booking functions for practical lessons against lists built in memory, without
 * a database. A helper builds a lesson from a date, a start time, a length in minutes and an
 * optional OID, and the tests fill lists with such lessons and run tables of candidates against
 * them. KladdeDoppelbelegung takes one list and optionally the row being edited;
 * PraxisstundenDoppelbelegung takes the lists of several trainings, which are picked by learner
 * first.
 */
#include "Models/u_MainBOM.h"
#include "Models/u_PlanFahrstundeBuchen.h"
#include "Platform/Rtl/DateTime.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const TDateTime Tag = EncodeDate(2024, 2, 29);

// The caller takes over the returned object: the tests either add it to a list or wrap it in a
// unique_ptr. Without an OID argument the lesson stays without one, as a new row is.
TPraxisfahrstunde *stunde(TDateTime datum, int h, int m, int dauer, const QString &oid = {})
{
    auto *s = new TPraxisfahrstunde;
    if (!oid.isEmpty())
        s->SetOIDAsString(oid);
    s->SetDatum(datum);
    s->SetStart(EncodeTime(h, m));
    s->SetDauer(dauer);
    return s;
}

} // namespace

TEST(KladdeOverlap, NewRowAgainstTheHeldLessons)
{
    TPraxisfahrstundeList kladde;
    kladde.Add(stunde(Tag, 8, 0, 90));
    kladde.Add(stunde(Tag, 14, 0, 45));
    // The held lessons run from 8:00 to 9:30 and from 14:00 to 14:45. Spans that merely touch are
    // free: 7:15 plus 45 minutes ends at 8:00, and 10:00 plus 240 minutes ends at 14:00.
    const struct
    {
        const char *name;
        TDateTime datum;
        int h, m, dauer;
        bool overlap;
    } cases[] = {
        { "inside the first", Tag, 8, 30, 45, true },
        { "ends as the first begins", Tag, 7, 15, 45, false },
        { "begins as the first ends", Tag, 9, 30, 45, false },
        { "covers the second", Tag, 13, 0, 180, true },
        { "same time on the next day", Tag + 1, 8, 0, 90, false },
        { "free gap between", Tag, 10, 0, 240, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TPraxisfahrstunde> neu(stunde(c.datum, c.h, c.m, c.dauer));
        // Null as the third argument means that no held row is being edited, so both lessons
        // count.
        EXPECT_EQ(KladdeDoppelbelegung(kladde, *neu, nullptr), c.overlap);
    }
}

TEST(KladdeOverlap, EditedRowIsNotCheckedAgainstItself)
{
    const struct
    {
        const char *name;
        QString oid; // new rows have none
    } kinds[] = { { "new row without OID", {} }, { "row with OID", u"A000000000000001"_s } };
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.name);
        TPraxisfahrstundeList kladde;
        // The pointer is kept because it tells the check which held row to leave out. An OID could
        // not do that for the first kind, where neither the row nor its copy has one.
        TPraxisfahrstunde *row = stunde(Tag, 8, 0, 90, k.oid);
        kladde.Add(row);
        kladde.Add(stunde(Tag, 11, 0, 45));
        // The copy at 8:15 overlaps its own original, which ends at 9:30, and is still free. With
        // 200 minutes it runs to 11:20 and so meets the other row at 11:00.
        const struct
        {
            const char *name;
            int h, m, dauer;
            bool overlap;
        } cases[] = {
            { "unchanged", 8, 0, 90, false },
            { "moved by a quarter", 8, 15, 90, false },
            { "longer into the other row", 8, 0, 200, true },
            { "moved onto the other row", 11, 0, 45, true },
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            std::unique_ptr<TPraxisfahrstunde> copy(stunde(Tag, c.h, c.m, c.dauer, k.oid));
            EXPECT_EQ(KladdeDoppelbelegung(kladde, *copy, row), c.overlap);
        }
    }
}

TEST(KladdeOverlap, RecordedLessonsOfAllActiveTrainings)
{
    TAusbildungList trainings;
    const struct
    {
        const char *oid;
        const char *schueler;
        bool aktiv;
        int h; // a recorded lesson at h:00 for 90 minutes
    } rows[] = {
        { "B000000000000001", "S000000000000001", true, 8 },
        { "B000000000000002", "S000000000000001", true, 12 },
        { "B000000000000003", "S000000000000001", false, 16 },
        { "B000000000000004", "S000000000000002", true, 18 },
    };
    for (const auto &r : rows) {
        auto *a = new TAusbildung;
        a->SetOIDAsString(QString::fromLatin1(r.oid));
        a->SetFahrschuelerOID(QString::fromLatin1(r.schueler));
        a->SetAktiv(r.aktiv);
        a->Praxisfahrstunden().Add(stunde(Tag, r.h, 0, 90));
        trainings.Add(a);
    }
    const QList<TAusbildung *> aktive = AktiveAusbildungenDesFahrschuelers(trainings, u"S000000000000001"_s);
    ASSERT_EQ(aktive.size(), 2);
    // These are pointers to lists inside the trainings, so the trainings must stay alive while
    // they are used.
    QList<const TPraxisfahrstundeList *> recorded;
    for (const TAusbildung *a : aktive)
        recorded << &a->Praxisfahrstunden();
    // The lessons at 16:00 and 18:00 would block these times if the selection let the inactive
    // training or the other learner through.
    const struct
    {
        const char *name;
        int h, m;
        bool overlap;
    } cases[] = {
        { "lesson of the first training", 9, 0, true },
        { "lesson of the other active training", 12, 45, true },
        { "lesson of the inactive training", 16, 0, false },
        { "another learner's lesson", 18, 0, false },
        { "free time", 10, 0, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TPraxisfahrstunde> neu(stunde(Tag, c.h, c.m, 45));
        EXPECT_EQ(PraxisstundenDoppelbelegung(recorded, *neu), c.overlap);
    }
    EXPECT_TRUE(AktiveAusbildungenDesFahrschuelers(trainings, u"S000000000000009"_s).isEmpty());
}
