// Two workstations record the attendances of one theory lesson and the marks of one guide point:
// a training attends a lesson once and has a point marked once, whatever the other stored
// before, holds open or stores after; the lesson's delete takes all of it. On the embedded engine
// and on the Firebird server of scripts/ci-firebird-server.sh (Workstations.h).
#include "Workstations.h"

#include "Core/u_Utilities.h"
#include "Models/u_LeitfadenBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_TheorieUnterrichtBOM.h"
#include "Platform/Persistence/tiPtnVisMgr.h"

#include <QScopeGuard>
#include <atomic>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const QString Ausbildung1 = u"BBBBBBBBBBBB0001"_s;
const QString Ausbildung2 = u"BBBBBBBBBBBB0002"_s;
const QString Ausbildung3 = u"BBBBBBBBBBBB0003"_s;
const QString Lehrer = u"AAAAAAAAAAAA0001"_s;
const QString Filiale = u"FFFFFFFFFFFF0001"_s;
const QString Thema = u"DEF000000A001201"_s; // a topic of the curriculum
const QString Leitfaden = u"GGGGGGGGGGGG0001"_s;
const QString Bremsen = u"PPPPPPPPPPPP0001"_s;

// A workstation's view of the trainings: each training with its lessons as it reads them.
struct TArbeitsplatz
{
    TArbeitsplatz()
    {
        for (const QString &oid : { Ausbildung1, Ausbildung2, Ausbildung3 }) {
            auto a = std::make_unique<TAusbildung>();
            a->OID().SetAsVariant(oid);
            a->SetObjectState(posClean);
            Ausbildungen.push_back(std::move(a));
        }
    }
    TAusbildung *operator[](int i) const { return Ausbildungen.at(static_cast<std::size_t>(i)).get(); }
    /// Reads every training's lessons now.
    void Lesen() const
    {
        for (const auto &a : Ausbildungen)
            EnsureRead(&a->Theorieunterricht());
    }
    std::vector<std::unique_ptr<TAusbildung>> Ausbildungen;
};

std::unique_ptr<TTheorieunterricht> unterricht(int dauer)
{
    auto t = std::make_unique<TTheorieunterricht>();
    t->SetTheoriethemaOID(Thema);
    t->SetFahrlehrerOID(Lehrer);
    t->SetFahrschuleOID(Filiale);
    t->SetDatum(EncodeDateTime(2026, 12, 14, 18, 0));
    t->SetDauer(dauer);
    return t;
}

/// "Hinzufügen" of a lesson in the theory dialog, OK with the trainings ticked; the message of a
/// refusal.
QString hinzufuegen(const TArbeitsplatz &platz, const QList<int> &teilnehmer, int dauer = 90)
{
    TTheorieunterricht alt;
    const auto neu = unterricht(dauer);
    QList<TTheorieTeilnehmer> liste;
    for (int i = 0; i < 3; ++i)
        liste.append({ platz[i], teilnehmer.contains(i) });
    return MessageOf([&] { SaveTheorieunterrichtTeilnehmer(alt, *neu, liste); });
}

class TheorieunterrichtWorkstations : public TwoWorkstationsFixture
{
protected:
    void SetUp() override
    {
        TwoWorkstationsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        OtherRows(u"AUSBILDUNG"_s, { Ausbildung1, Ausbildung2, Ausbildung3 });
        OtherRows(u"FAHRLEHRER"_s, { Lehrer });
        OtherRows(u"FAHRSCHULE"_s, { Filiale });
        OtherRows(u"LEITFADEN"_s, { Leitfaden });
    }
    /// The trainings' rows of the lesson, "training:count" in the trainings' order.
    QString teilnahmen()
    {
        return Value(u"select list(AUSBILDUNG_OID || ':' || n, ',') from (select AUSBILDUNG_OID, count(*) n "
                     u"from THEORIEUNTERRICHT group by AUSBILDUNG_OID order by AUSBILDUNG_OID)"_s)
            .remove(u"BBBBBBBBBBBB000"_s);
    }
};

// The other workstation stored the lesson for the first training; this one adds the lesson anew to
// add the forgotten third learner, ticking the first as the dialog shows it, having read the
// trainings' lessons before or after the other's save. The lesson is then deleted whole.
TEST_P(TheorieunterrichtWorkstations, ALessonAddedAgainAddsOnlyTheMissingParticipants)
{
    for (const bool readBefore : { false, true }) {
        SCOPED_TRACE(readBefore ? "the lessons read before the other's save" : "read after it");
        Other(u"delete from THEORIEUNTERRICHT"_s);
        TArbeitsplatz mine;
        if (readBefore)
            mine.Lesen();
        TArbeitsplatz theirs;
        ASSERT_EQ(hinzufuegen(theirs, { 0 }), QString());

        EXPECT_EQ(hinzufuegen(mine, { 0, 2 }), QString());
        EXPECT_EQ(teilnahmen(), u"1:1,3:1"_s);
        EXPECT_EQ(mine[0]->Theorieunterricht().Count(), 1);

        const auto lesson = unterricht(90);
        EXPECT_EQ(MessageOf([&] {
            DeleteTheorieunterricht(*lesson, { mine[0], mine[1], mine[2] });
        }),
            QString());
        EXPECT_EQ(teilnahmen(), QString());
    }
}

// A lesson of 45 minutes corrected to 90 equals the 90-minute lesson the training attends
// already: the two become one.
TEST_P(TheorieunterrichtWorkstations, ALessonCorrectedToEqualAnotherIsMergedIntoIt)
{
    TArbeitsplatz platz;
    ASSERT_EQ(hinzufuegen(platz, { 0, 1 }, 90), QString());
    ASSERT_EQ(hinzufuegen(platz, { 0 }, 45), QString());
    ASSERT_EQ(teilnahmen(), u"1:2,2:1"_s);

    TArbeitsplatz mine;
    mine.Lesen();
    // the lesson as the overview shows it
    ASSERT_NE(mine[0]->Theorieunterricht().FindSame(unterricht(45).get()), nullptr);
    const auto alt = unterricht(45);
    const auto neu = unterricht(90);
    EXPECT_EQ(MessageOf([&] {
        SaveTheorieunterrichtTeilnehmer(
            *alt, *neu, { { mine[0], true }, { mine[1], true }, { mine[2], false } });
    }),
        QString());
    EXPECT_EQ(teilnahmen(), u"1:1,2:1"_s);
    EXPECT_EQ(Value(u"select distinct DAUER from THEORIEUNTERRICHT"_s), u"90"_s);
    EXPECT_EQ(mine[0]->Theorieunterricht().Count(), 1);
}

// The same when the other workstation stored the 90-minute lesson after this one read the
// training's lessons: the save finds it and merges the corrected row into it.
TEST_P(TheorieunterrichtWorkstations, ALessonCorrectedToEqualOneStoredMeanwhileIsMergedIntoIt)
{
    TArbeitsplatz platz;
    ASSERT_EQ(hinzufuegen(platz, { 0 }, 45), QString());
    TArbeitsplatz mine;
    mine.Lesen();
    TArbeitsplatz theirs;
    ASSERT_EQ(hinzufuegen(theirs, { 0 }, 90), QString());

    const auto alt = unterricht(45);
    const auto neu = unterricht(90);
    EXPECT_EQ(MessageOf([&] {
        SaveTheorieunterrichtTeilnehmer(
            *alt, *neu, { { mine[0], true }, { mine[1], false }, { mine[2], false } });
    }),
        QString());
    EXPECT_EQ(teilnahmen(), u"1:1"_s);
    EXPECT_EQ(Value(u"select DAUER from THEORIEUNTERRICHT"_s), u"90"_s);
    ASSERT_EQ(mine[0]->Theorieunterricht().Count(), 1);
    EXPECT_EQ(
        Value(u"select OID from THEORIEUNTERRICHT"_s), mine[0]->Theorieunterricht().Items(0)->OIDAsString())
        << "the corrected row is the lesson's row";
}

// The other workstation's save of the first training's attendance is still open when this one
// adds the lesson for the first and second training: this save waits for the other's transaction
// and then adds what is missing.
TEST_P(TheorieunterrichtWorkstations, ASaveWaitsForTheOthersOpenSaveAndThenAddsWhatIsMissing)
{
    for (const bool otherCommits : { true, false }) {
        SCOPED_TRACE(otherCommits ? "the other commits" : "the other rolls back");
        Other(u"delete from THEORIEUNTERRICHT"_s);
        TArbeitsplatz mine;
        mine.Lesen();
        std::atomic<bool> written { false };
        std::atomic<bool> ended { false };
        QString theirMessage = u"-"_s;
        std::thread other = TestThread([&] {
            const auto announce = qScopeGuard([&] { written = true; });
            TArbeitsplatz theirs;
            TVisitorBatch transaction; // held open past the save
            theirMessage = hinzufuegen(theirs, { 0 });
            written = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ended = true;
            if (otherCommits)
                transaction.Commit();
        });
        while (!written)
            std::this_thread::yield();
        const QString message = hinzufuegen(mine, { 0, 1 });
        EXPECT_TRUE(ended) << "the save did not wait for the other's transaction";
        other.join();
        EXPECT_EQ(theirMessage, QString());
        EXPECT_EQ(message, QString());
        EXPECT_EQ(teilnahmen(), u"1:1,2:1"_s);
        EXPECT_EQ(Value(u"select count(*) from PLANUNGSSPERRE"_s), u"0"_s);
    }
}

// Two progress dialogs of the training tick "Bremsen" and apply: the point is marked once; one
// untick removes the mark, whichever dialog stored it.
TEST_P(TheorieunterrichtWorkstations, AGuidePointTickedInTwoDialogsIsMarkedOnceAndUntickedWhole)
{
    const auto tick = [] {
        auto p = std::make_unique<TLeitfadenPunkt>();
        p->SetLeitfadenOID(Leitfaden);
        p->SetAusbildungOID(Ausbildung1);
        p->SetLeitfadenPunktOID(Bremsen);
        p->SetFahrlehrerOID(Lehrer);
        p->SetDatum(EncodeDate(2026, 12, 14));
        p->OID().GetNextValue();
        p->SetObjectState(posCreate);
        return p;
    };
    const QString marks = u"select count(*) from LEITFADENPUNKT"_s;
    const auto first = tick();
    const auto second = tick();
    ASSERT_EQ(MessageOf([&] { first->Save(); }), QString());
    EXPECT_EQ(MessageOf([&] { second->Save(); }), QString());
    EXPECT_EQ(Value(marks), u"1"_s);
    EXPECT_EQ(second->ObjectState(), posClean);

    // the first dialog unticks and ticks again: a mark of its own, which the second's untick removes
    first->SetDeleted(true);
    ASSERT_EQ(MessageOf([&] { first->Save(); }), QString());
    EXPECT_EQ(Value(marks), u"0"_s);
    const auto again = tick();
    ASSERT_EQ(MessageOf([&] { again->Save(); }), QString());
    second->SetDeleted(true);
    EXPECT_EQ(MessageOf([&] { second->Save(); }), QString());
    EXPECT_EQ(Value(marks), u"0"_s);
}

// An exchange file of an earlier build may carry one attendance, or one mark, twice: the rows of
// one save for one attendance or mark are stored once.
TEST_P(TheorieunterrichtWorkstations, RowsOfOneSaveForOneAttendanceOrMarkAreStoredOnce)
{
    TTheorieunterrichtList lessons;
    TLeitfadenPunktList marks;
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<TTheorieunterricht> t = unterricht(90);
        t->SetAusbildungOID(Ausbildung1);
        t->OID().GetNextValue();
        t->SetObjectState(posCreate);
        lessons.Add(t.release());
        auto *p = new TLeitfadenPunkt;
        p->SetLeitfadenOID(Leitfaden);
        p->SetAusbildungOID(Ausbildung1);
        p->SetLeitfadenPunktOID(Bremsen);
        p->OID().GetNextValue();
        p->SetObjectState(posCreate);
        marks.Add(p);
    }
    EXPECT_EQ(MessageOf([&] { lessons.Save(); }), QString());
    EXPECT_EQ(MessageOf([&] { marks.Save(); }), QString());
    EXPECT_EQ(teilnahmen(), u"1:1"_s);
    EXPECT_EQ(Value(u"select count(*) from LEITFADENPUNKT"_s), u"1"_s);
    EXPECT_EQ(lessons.Items(1)->OIDAsString(), lessons.Items(0)->OIDAsString());
}

} // namespace

INSTANTIATE_TWO_WORKSTATIONS(TheorieunterrichtWorkstations);
