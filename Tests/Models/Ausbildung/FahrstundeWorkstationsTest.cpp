// Two workstations record practical lessons of one learner: a lesson that overlaps one of the
// learner's lessons that the other stored is refused in the save's transaction, on every path
// that stores a lesson (the booking of a day, the lesson dialog, the split), also while the
// other's save is still open. On the embedded engine and on the Firebird server of
// scripts/ci-firebird-server.sh (Workstations.h).
#include "Workstations.h"

#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Models/u_MainBOM.h"
#include "Models/u_Main_PraxisfahrstundeSSV.h"
#include "Models/u_PlanFahrstundeBuchen.h"
#include "Models/u_PlanungBOM.h"
#include "Models/u_ViewPlanFahrstundeBuchenKladde.h"
#include "Platform/Persistence/tiPtnVisMgr.h"

#include <QScopeGuard>
#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const QString Schueler1 = u"EEEEEEEEEEEE0001"_s;
const QString Schueler2 = u"EEEEEEEEEEEE0002"_s;
const QString Ausbildung1 = u"BBBBBBBBBBBB0001"_s; // Schueler1
const QString Ausbildung2 = u"BBBBBBBBBBBB0002"_s; // Schueler1, a second training
const QString Ausbildung3 = u"BBBBBBBBBBBB0003"_s; // Schueler2
const TDateTime Montag = EncodeDate(2026, 12, 14);
const TDateTime Dienstag = EncodeDate(2026, 12, 15);

TDateTime at(int hour, int minute)
{
    return EncodeTime(hour, minute, 0);
}

struct TStunde
{
    QString ausbildung;
    TDateTime start;
    int dauer = 45;
    TDateTime datum = Montag;
};

const QString Overlaps
    = u"select count(*) from PRAXISFAHRSTUNDE p join AUSBILDUNG a on a.OID = p.AUSBILDUNG_OID "
      u"join PRAXISFAHRSTUNDE q on p.OID < q.OID and p.DATUM = q.DATUM "
      u"join AUSBILDUNG b on b.OID = q.AUSBILDUNG_OID and b.FAHRSCHUELER_OID = a.FAHRSCHUELER_OID "
      u"where p.\"START\" < dateadd(q.DAUER minute to q.\"START\") "
      u"and q.\"START\" < dateadd(p.DAUER minute to p.\"START\")"_s;

class FahrstundeWorkstations : public TwoWorkstationsFixture
{
protected:
    void SetUp() override
    {
        TwoWorkstationsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        OtherRows(u"FAHRSCHUELER"_s, { Schueler1, Schueler2 });
        for (const auto &[ausbildung, schueler] : { std::pair { Ausbildung1, Schueler1 },
                 std::pair { Ausbildung2, Schueler1 }, std::pair { Ausbildung3, Schueler2 } })
            Other(u"insert into AUSBILDUNG (OID, FAHRSCHUELER_OID) values (:OID, '%1')"_s.arg(schueler),
                ausbildung);
        FModule = std::make_unique<TdmDataBase>(); // the booking finds the trainings through it
    }
    void TearDown() override
    {
        FModule.reset();
        TwoWorkstationsFixture::TearDown();
    }

    static TPraxisfahrstunde *neu(const TStunde &s)
    {
        auto *f = new TPraxisfahrstunde;
        f->SetAusbildungOID(s.ausbildung);
        f->SetFahrtart(u"U"_s);
        f->SetKlasse(5);
        f->SetDatum(s.datum);
        f->SetStart(s.start);
        f->SetDauer(s.dauer);
        f->SetObjectState(posCreate);
        return f;
    }
    /// "Fahrstunden verbuchen": the day's held lesson booked; the message of a refusal.
    static QString verbuchen(const TStunde &s)
    {
        return MessageOf([&] {
            TPlanungItemList plan;
            TViewPlanFahrstundeBuchenKladdeList kladde;
            auto *row = new TViewPlanFahrstundeBuchenKladde;
            row->SetAusbildungOID(s.ausbildung);
            row->SetFahrtart(u"U"_s);
            row->SetKlasse(5);
            row->SetDatum(s.datum);
            row->SetStart(s.start);
            row->SetDauer(s.dauer);
            row->SetObjectState(posCreate);
            kladde.Add(row);
            VerbucheFahrstunden(plan, kladde);
        });
    }
    /// The lesson dialog of a training's lessons, "OK" on a new lesson.
    static QString fahrstunde(const TStunde &s)
    {
        TAusbildung ausbildung;
        ausbildung.OID().SetAsVariant(s.ausbildung);
        ausbildung.SetObjectState(posClean);
        TPraxisfahrstunde *f = neu(s);
        ausbildung.Praxisfahrstunden().Add(f);
        return MessageOf([&] { ausbildung.SaveNewFahrstundeWithPosten(f); });
    }
    int lessons() { return Value(u"select count(*) from PRAXISFAHRSTUNDE"_s).toInt(); }

private:
    std::unique_ptr<TdmDataBase> FModule;
};

QString doppelbelegung(const TStunde &s)
{
    TPraxisfahrstunde f;
    f.SetDatum(s.datum);
    f.SetStart(s.start);
    return PraxisfahrstundeUeberschneidungMessage(f);
}

// The other workstation booked Anna's 13:00 lesson; this one, which read her lessons before,
// records one through each path.
TEST_P(FahrstundeWorkstations, ALessonOverlappingOneTheOtherStoredIsRefusedOnEveryPath)
{
    const TStunde dreizehnUhr { Ausbildung1, at(13, 0) };
    const struct
    {
        const char *name;
        QString (*store)(const TStunde &);
        TStunde stunde;
        bool refused;
    } cases[] = {
        { "booked again", &verbuchen, dreizehnUhr, true },
        { "booked again in the lesson dialog", &fahrstunde, dreizehnUhr, true },
        { "another training of the learner, overlapping", &verbuchen, { Ausbildung2, at(13, 30) }, true },
        { "the same in the lesson dialog", &fahrstunde, { Ausbildung2, at(12, 30) }, true },
        { "touching", &verbuchen, { Ausbildung2, at(13, 45) }, false },
        { "another learner at the same time", &fahrstunde, { Ausbildung3, at(13, 0) }, false },
        { "another day", &verbuchen, { Ausbildung1, at(13, 0), 45, Dienstag }, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Other(u"delete from PRAXISFAHRSTUNDE"_s);
        ASSERT_EQ(verbuchen(dreizehnUhr), QString());
        EXPECT_EQ(
            PraxisfahrstundeUeberschneidetGespeicherte(*std::unique_ptr<TPraxisfahrstunde>(neu(c.stunde))),
            c.refused)
            << "the screen's check reads the stored lessons";
        EXPECT_EQ(c.store(c.stunde), c.refused ? doppelbelegung(c.stunde) : QString());
        EXPECT_EQ(lessons(), c.refused ? 1 : 2);
        EXPECT_EQ(Value(Overlaps), u"0"_s);
    }
}

// The other workstation's save of the learner's lesson (the lesson dialog) is still open when this
// one books an overlapping lesson of the learner's other training: this save waits until the other's
// transaction ends and then refuses (the other committed) or stores (it rolled back).
TEST_P(FahrstundeWorkstations, ASaveWaitsForTheOthersOpenSaveAndThenSeesItsLesson)
{
    for (const bool otherCommits : { true, false }) {
        SCOPED_TRACE(otherCommits ? "the other commits" : "the other rolls back");
        Other(u"delete from PRAXISFAHRSTUNDE"_s);
        std::atomic<bool> written { false };
        std::atomic<bool> ended { false };
        QString theirMessage = u"-"_s;
        std::thread other = TestThread([&] {
            const auto announce = qScopeGuard([&] { written = true; });
            TVisitorBatch transaction; // held open past the save
            theirMessage = fahrstunde({ Ausbildung1, at(13, 0) });
            written = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ended = true; // the engine lets the waiting save go within the commit or roll-back
            if (otherCommits)
                transaction.Commit();
        });
        while (!written)
            std::this_thread::yield();
        const QString message = verbuchen({ Ausbildung2, at(13, 15) });
        EXPECT_TRUE(ended) << "the save did not wait for the other's transaction";
        other.join();
        EXPECT_EQ(theirMessage, QString());
        EXPECT_EQ(message, otherCommits ? doppelbelegung({ Ausbildung2, at(13, 15) }) : QString())
            << message.toStdString();
        EXPECT_EQ(lessons(), 1);
        EXPECT_EQ(Value(u"select AUSBILDUNG_OID from PRAXISFAHRSTUNDE"_s),
            otherCommits ? Ausbildung1 : Ausbildung2);
        EXPECT_EQ(Value(u"select count(*) from PLANUNGSSPERRE"_s), u"0"_s);
    }
}

// A split's parts are checked against the learner's other lessons as the split leaves the day:
// its own lesson's earlier length is no overlap, a lesson stored elsewhere in its span is.
TEST_P(FahrstundeWorkstations, ASplitIsCheckedAgainstTheLessonsStoredElsewhere)
{
    for (const bool storedElsewhere : { true, false }) {
        SCOPED_TRACE(storedElsewhere ? "a lesson stored elsewhere in the span" : "nothing else");
        Other(u"delete from PRAXISFAHRSTUNDE"_s);
        TAusbildung ausbildung;
        ausbildung.OID().SetAsVariant(Ausbildung1);
        ausbildung.SetObjectState(posClean);
        TPraxisfahrstunde *lang = neu({ Ausbildung1, at(12, 0), 90 });
        ausbildung.Praxisfahrstunden().Add(lang);
        ASSERT_EQ(MessageOf([&] { ausbildung.SaveNewFahrstundeWithPosten(lang); }), QString());
        if (storedElsewhere) {
            // the other training's lesson at 12:50, as a build before the rule stored it
            ASSERT_EQ(verbuchen({ Ausbildung2, at(14, 0) }), QString());
            Other(u"update PRAXISFAHRSTUNDE set \"START\" = dateadd(-70 minute to \"START\") "
                  u"where AUSBILDUNG_OID = :OID"_s,
                Ausbildung2);
        }

        const QString message = MessageOf([&] {
            ausbildung.SaveFahrstundeSplit(lang, { { at(12, 0), 45, u"U"_s }, { at(12, 45), 45, u"B"_s } });
        });
        EXPECT_EQ(message, storedElsewhere ? doppelbelegung({ Ausbildung1, at(12, 45) }) : QString());
        EXPECT_EQ(Value(u"select count(*) from PRAXISFAHRSTUNDE where AUSBILDUNG_OID = :OID"_s, Ausbildung1),
            storedElsewhere ? u"1"_s : u"2"_s);
        EXPECT_EQ(Value(u"select DAUER from PRAXISFAHRSTUNDE where OID = :OID"_s, lang->OIDAsString()),
            storedElsewhere ? u"90"_s : u"45"_s);
    }
}

} // namespace

INSTANTIATE_TWO_WORKSTATIONS(FahrstundeWorkstations);
