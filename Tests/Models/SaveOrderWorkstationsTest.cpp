// Two workstations save through the program's own save paths at the same moment. Every save
// takes the rows it locks in one order before it writes, so saves that share rows wait for each
// other and never give up; a delete decided on details read earlier deletes those or nothing.
// On the embedded engine and on the Firebird server of scripts/ci-firebird-server.sh
// (Workstations.h).
#include "Workstations.h"

#include "Core/u_Utilities.h"
#include "Database/u_Schema.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_BuchungBOM.h"
#include "Models/u_CustomPlannerManager.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_FahrschuelerLoeschen.h"
#include "Models/u_KontoBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_Main_RechnungSSV.h"
#include "Models/u_MasterRowUses.h"
#include "Models/u_PlanFahrstundeBuchen.h"
#include "Models/u_PlanungBOM.h"
#include "Models/u_Preis_PreislisteBOM.h"
#include "Models/u_TheorieUnterrichtBOM.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/tiPtnVisMgr.h"

#include <QScopeGuard>

#include <atomic>
#include <barrier>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

const QString Filiale = u"FFFFFFFFFFFF0001"_s;
const QString Lehrer1 = u"AAAAAAAAAAAA0001"_s;
const QString Lehrer2 = u"AAAAAAAAAAAA0002"_s;
const QString Ausbildung1 = u"BBBBBBBBBBBB0001"_s;
const QString Ausbildung2 = u"BBBBBBBBBBBB0002"_s;
const QString Fahrzeug1 = u"CCCCCCCCCCCC0001"_s;
const QString Fahrzeug2 = u"CCCCCCCCCCCC0002"_s;
const TDateTime Montag = EncodeDate(2026, 12, 14);

TDateTime at(int hour, int minute)
{
    return EncodeTime(hour, minute, 0);
}

class SaveOrder : public TwoWorkstationsFixture
{
protected:
    void SetUp() override
    {
        TwoWorkstationsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // the rows the lessons name
        OtherRows(u"AUSBILDUNG"_s, { Ausbildung1, Ausbildung2 });
        OtherRows(u"FAHRSCHULE"_s, { Filiale });
        OtherRows(u"FAHRLEHRER"_s, { Lehrer1, Lehrer2 });
        OtherRows(u"FAHRZEUG"_s, { Fahrzeug1, Fahrzeug2 });
        OtherRows(u"THEORIETHEMA"_s, { u"DDDDDDDDDDDD0001"_s, u"DDDDDDDDDDDD0002"_s });
    }

    /// A lesson as "Verbuchen" writes it from a row of the Kladde.
    static std::unique_ptr<TPraxisfahrstunde> lesson(
        const QString &ausbildung, const QString &lehrer, TDateTime datum, TDateTime start)
    {
        auto f = std::make_unique<TPraxisfahrstunde>();
        f->SetAusbildungOID(ausbildung);
        f->SetFahrlehrerOID(lehrer);
        f->SetDatum(datum);
        f->SetStart(start);
        f->SetDauer(45);
        f->SetObjectState(posCreate);
        f->OID().GetNextValue();
        return f;
    }
    /// A planned lesson of the branch's plan.
    static TPlanungFahrstundeItem *plan(TCustomPlannerManager &plan, const QString &ausbildung,
        const QString &lehrer, TDateTime datum, TDateTime start)
    {
        auto f = std::make_unique<TPlanungFahrstundeItem>();
        f->SetAusbildungOID(ausbildung);
        f->SetFahrzeugOID(Fahrzeug1);
        f->SetFahrtart(u"U"_s);
        f->SetKlasse(5);
        f->SetFahrschuleOID(Filiale);
        f->SetFahrlehrerOID(lehrer);
        f->SetDatum(datum);
        f->SetStart(start);
        f->SetDauer(45);
        f->SetObjectState(posCreate);
        f->OID().GetNextValue();
        plan.PlanungItems()->Add(f.get());
        return f.release();
    }
    /// Stores the learner Öztürk and a training of the learner.
    static void storeLearnerWithTraining(TFahrschueler &learner, TAusbildung &training)
    {
        learner.SetNachname(u"Öztürk"_s);
        learner.Save();
        training.SetFahrschuelerOID(learner.OIDAsString());
        training.Save();
    }
    /// The branch's plan of a day as a workstation opens it.
    static std::unique_ptr<TCustomPlannerManager> openPlan(TDateTime day)
    {
        auto plan = std::make_unique<TCustomPlannerManager>();
        TPlanungItemList *items = plan->PlanungItems();
        items->FahrschuleOID = Filiale;
        items->DatumVon = day;
        items->DatumBis = day;
        ExecuteVisitorGroup(u"TPlanFahrlehrer_ReadList"_s, items);
        return plan;
    }
};

// "Verbuchen" at two workstations at the same moment, each a day of its own, both Kladden with
// lessons of the same two trainings in opposite order: every booking is stored, round after round.
TEST_P(SaveOrder, BookingsOfTheSameTwoTrainingsInOppositeOrderAreAllStored)
{
    constexpr int Rounds = 20;
    std::barrier together(2);
    QStringList messages;
    std::mutex messagesMutex;
    // The Kladden of every round, made before: as "Verbuchen" does, each lesson has its OID
    // before the save.
    using TKladde = std::vector<std::unique_ptr<TPraxisfahrstunde>>;
    auto kladden = [&](const QString &lehrer, const QStringList &ausbildungen, int dayOffset) {
        std::vector<TKladde> rounds(Rounds);
        for (int i = 0; i < Rounds; ++i) {
            TDateTime start = at(8, 0);
            for (const QString &ausbildung : ausbildungen) {
                rounds[i].push_back(lesson(ausbildung, lehrer, Montag + 2 * i + dayOffset, start));
                start += 1.0 / 24;
            }
        }
        return rounds;
    };
    auto workstation = [&](std::vector<TKladde> rounds) {
        for (TKladde &kladde : rounds) {
            TPerObjList batch;
            batch.SetOwnsObjects(false);
            for (auto &row : kladde)
                batch.Add(row.get());
            together.arrive_and_wait();
            if (const QString message = MessageOf([&] { SpeichereVerbuchung(batch); }); !message.isEmpty()) {
                const std::lock_guard lock(messagesMutex);
                messages << message;
            }
        }
    };
    std::thread a = TestThread(workstation, kladden(Lehrer1, { Ausbildung1, Ausbildung2 }, 0));
    std::thread b = TestThread(workstation, kladden(Lehrer2, { Ausbildung2, Ausbildung1 }, 1));
    a.join();
    b.join();
    EXPECT_EQ(messages, QStringList()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(Value(u"select count(*) from PRAXISFAHRSTUNDE"_s).toInt(), 2 * 2 * Rounds);
}

// One workstation books a planned lesson while the other saves a plan that moves it and adds a
// lesson of its training. Both lock the training before they write the planned lesson: the later
// waits for the earlier and then finds the planned lesson changed. Never a lock refusal, always
// exactly one of the two stored.
TEST_P(SaveOrder, ABookingAndAPlanSaveOfTheSamePlannedLessonWaitForEachOther)
{
    constexpr int Rounds = 10;
    const QString changed = ERecordChanged::ChangedMessage();
    int bookings = 0;
    int planSaves = 0;
    for (int i = 0; i < Rounds; ++i) {
        SCOPED_TRACE(i);
        const TDateTime day = Montag + i;
        {
            TCustomPlannerManager first;
            plan(first, Ausbildung1, Lehrer1, day, at(8, 0));
            first.PlanungItems()->Save();
        }
        auto planning = openPlan(day);
        auto booking = openPlan(day);
        ASSERT_EQ(planning->PlanungItems()->Count(), 1);
        ASSERT_EQ(booking->PlanungItems()->Count(), 1);

        auto *moved = static_cast<TPlanungFahrstundeItem *>(planning->PlanungItems()->GetItems(0));
        moved->SetStart(at(9, 0));
        moved->SetDirty(true);
        plan(*planning, Ausbildung1, Lehrer1, day, at(11, 0));

        TCustomPlanungItem *booked = booking->PlanungItems()->GetItems(0);
        booked->SetItemStatus(pisGebucht);
        booked->SetDirty(true);
        const auto recorded = lesson(Ausbildung1, Lehrer1, day, at(8, 0));
        TPerObjList batch;
        batch.SetOwnsObjects(false);
        batch.Add(booked);
        batch.Add(recorded.get());

        std::barrier together(2);
        QString planMessage;
        QString bookingMessage;
        std::thread a = TestThread([&] {
            together.arrive_and_wait();
            planMessage = MessageOf([&] { planning->PlanungItems()->Save(); });
        });
        std::thread b = TestThread([&] {
            together.arrive_and_wait();
            bookingMessage = MessageOf([&] { SpeichereVerbuchung(batch); });
        });
        a.join();
        b.join();
        const QStringList messages { planMessage, bookingMessage };
        EXPECT_EQ(messages.count(QString()), 1) << planMessage.toStdString() << bookingMessage.toStdString();
        EXPECT_EQ(messages.count(changed), 1) << planMessage.toStdString() << bookingMessage.toStdString();
        bookings += bookingMessage.isEmpty() ? 1 : 0;
        planSaves += planMessage.isEmpty() ? 1 : 0;
        EXPECT_EQ(Value(u"select count(*) from PRAXISFAHRSTUNDE"_s).toInt(), bookings);
        EXPECT_EQ(Value(u"select count(*) from PLANUNG"_s).toInt(), i + 1 + planSaves);
    }
}

// What the other workstation stores of a training between the decision that the training holds
// nothing and its delete, through the program's own save paths.
struct TStored
{
    const char *name;
    const char16_t *kind; // as the refusal names it
    std::function<void(const QString &ausbildung)> store;
    const char *table;
};

const TStored StoredMeanwhile[] = {
    { "a lesson", u"Fahrstunden",
        [](const QString &ausbildung) {
            TPraxisfahrstunde f;
            f.SetAusbildungOID(ausbildung);
            f.SetDatum(Montag);
            f.SetDauer(45);
            f.Save();
        },
        "PRAXISFAHRSTUNDE" },
    { "a planned lesson", u"geplante Fahrstunden",
        [](const QString &ausbildung) {
            // an instructor of its own: no double booking
            TFahrlehrer own;
            own.SetOIDAsString(ausbildung);
            own.SetObjectState(posCreate);
            own.Save();
            TCustomPlannerManager p;
            auto f = std::make_unique<TPlanungFahrstundeItem>();
            f->SetAusbildungOID(ausbildung);
            f->SetFahrschuleOID(Filiale);
            f->SetFahrlehrerOID(ausbildung);
            f->SetDatum(Montag);
            f->SetStart(at(8, 0));
            f->SetDauer(45);
            f->SetObjectState(posCreate);
            p.PlanungItems()->Add(f.release());
            p.PlanungItems()->Save();
        },
        "PLANUNG" },
    { "a payment", u"Buchungen",
        [](const QString &ausbildung) {
            TBuchung b;
            b.SetAusbildungOID(ausbildung);
            b.SetBelegdatum(Montag);
            b.SetBruttobetrag(Currency(150));
            b.Save();
        },
        "JOURNAL" },
    { "a theory attendance", u"Theorieunterricht",
        [](const QString &ausbildung) {
            TTheorieunterricht t;
            t.SetAusbildungOID(ausbildung);
            t.SetDatum(Montag);
            t.SetDauer(90);
            t.Save();
        },
        "THEORIEUNTERRICHT" },
};

// The delete was decided on a training found empty; meanwhile the other workstation stores a
// detail of it, committed before the delete or still open while the delete waits for the
// training. The delete deletes nothing and says what was stored; the detail stays.
TEST_P(SaveOrder, ADeleteDecidedOnAnEmptyTrainingKeepsWhatWasStoredMeanwhile)
{
    for (const TStored &c : StoredMeanwhile) {
        for (const bool stillOpen : { false, true }) {
            SCOPED_TRACE(std::string(c.name) + (stillOpen ? ", still saving" : ", stored"));
            TAusbildung training;
            training.SetAnmeldedatum(Montag);
            training.Save();
            TAusbildung mine;
            mine.SetOIDAsString(training.OIDAsString());
            mine.Read();
            ASSERT_TRUE(mine.IsEmpty());

            QString otherMessage;
            std::thread other = SaveMeanwhile(
                stillOpen, [&] { c.store(mine.OIDAsString()); }, otherMessage);
            EXPECT_EQ(MessageOf([&] { mine.DeleteWithDetails(); }),
                AusbildungDetailsStoredMessage({ QString::fromUtf16(c.kind) }));
            other.join();
            EXPECT_EQ(otherMessage, QString());
            EXPECT_EQ(mine.ObjectState(), posClean);
            EXPECT_EQ(
                Value(u"select count(*) from AUSBILDUNG where OID = :OID"_s, mine.OIDAsString()), u"1"_s);
            const QString column
                = QLatin1String(c.table) == u"PLANUNG"_s ? u"QUELLLINK_OID"_s : u"AUSBILDUNG_OID"_s;
            EXPECT_EQ(Value(u"select count(*) from %1 where %2 = :OID"_s.arg(QLatin1String(c.table), column),
                          mine.OIDAsString()),
                u"1"_s);
        }
    }
}

// Every table that names a training by a key of the schema, also one given a key later: a row of
// it that the other workstation stores after the delete was decided on the empty training
// refuses the delete, which says what was stored; the row keeps its training.
TEST_P(SaveOrder, ADeleteDecidedOnAnEmptyTrainingKeepsARowOfEveryTableThatNamesTrainings)
{
    // a row names a training only where its kind says so
    const QHash<QString, std::pair<QString, QString>> kind { { u"PLANUNG"_s, { u"ITEMTYP"_s, u"'F'"_s } } };
    for (const TSchemaReference &key : SchemaReferences()) {
        if (key.Master != u"AUSBILDUNG"_s)
            continue;
        SCOPED_TRACE(key.Constraint.toStdString());
        TAusbildung mine;
        mine.SetAnmeldedatum(Montag);
        mine.Save();
        ASSERT_TRUE(mine.IsEmpty());
        const auto [kindColumn, kindValue] = kind.value(key.Table);
        Other(u"insert into %1 (OID, %2%3) values ('EEEEEEEEEEEE0001', :OID%4)"_s.arg(key.Table, key.NamedBy,
                  kindColumn.isEmpty() ? QString() : u", "_s + kindColumn,
                  kindValue.isEmpty() ? QString() : u", "_s + kindValue),
            mine.OIDAsString());
        EXPECT_EQ(MessageOf([&] { mine.DeleteWithDetails(); }),
            AusbildungDetailsStoredMessage({ RowsCaption(key.Table) }));
        EXPECT_EQ(Value(u"select count(*) from AUSBILDUNG where OID = :OID"_s, mine.OIDAsString()), u"1"_s);
        EXPECT_EQ(Value(u"select count(*) from %1 where %2 = :OID"_s.arg(key.Table, key.Column),
                      mine.OIDAsString()),
            u"1"_s);
        Other(u"delete from %1"_s.arg(key.Table));
    }
}

// The same for a learner whose only training was found empty, deleted as the learner list does.
TEST_P(SaveOrder, ALearnersDeleteDecidedOnAnEmptyTrainingKeepsALessonStoredMeanwhile)
{
    TFahrschueler learner;
    TAusbildung training;
    storeLearnerWithTraining(learner, training);
    ASSERT_TRUE(training.IsEmpty());
    StoredMeanwhile[0].store(training.OIDAsString());

    EXPECT_EQ(MessageOf([&] { DeleteFahrschuelerTogether({ &training }, &learner, nullptr, {}); }),
        AusbildungDetailsStoredMessage({ u"Fahrstunden"_s }));
    EXPECT_EQ(learner.ObjectState(), posClean);
    EXPECT_EQ(training.ObjectState(), posClean);
    for (const char *table : { "FAHRSCHUELER", "AUSBILDUNG", "PRAXISFAHRSTUNDE" })
        EXPECT_EQ(Value(u"select count(*) from %1"_s.arg(QLatin1String(table))).toInt(),
            QLatin1String(table) == u"AUSBILDUNG"_s ? 3 : 1)
            << table;
}

// A learner's delete is decided on a training found empty and an account that no booking names.
// The other workstation books a payment for the learner through the booking's save: on the
// training (and the learner's account, as a payment is), or on the account alone. Booked before
// the delete, or still open while the delete waits for the learner: the delete deletes nothing
// and says what was stored. Booked while the delete is still open: the booking waits for it and
// is refused, as the training and the account are gone. Nothing is left without its training or
// learner.
TEST_P(SaveOrder, ALearnersDeleteAndAPaymentBookedForTheLearnerMeanwhileLeaveNothingWithoutItsOwner)
{
    enum TOrder { Booked, StillBooking, DeleteFirst };
    const QString trainingGone = GoneMessageOfMaster(u"AUSBILDUNG"_s);
    const QString kontoGone = GoneMessageOfMaster(u"KONTO"_s);
    const struct
    {
        const char *name;
        bool onTraining;
        TOrder order;
        QStringList messages; // of the delete, or of the booking when the delete comes first
    } cases[] = {
        { "on the training, booked", true, Booked, { AusbildungDetailsStoredMessage({ u"Buchungen"_s }) } },
        { "on the training, still booking", true, StillBooking,
            { AusbildungDetailsStoredMessage({ u"Buchungen"_s }) } },
        // either key may refuse first
        { "on the training, deleted first", true, DeleteFirst, { trainingGone, kontoGone } },
        { "on the account, booked", false, Booked, { KontoDatenGespeichertMessage({ u"Buchungen"_s }) } },
        { "on the account, still booking", false, StillBooking,
            { KontoDatenGespeichertMessage({ u"Buchungen"_s }) } },
        { "on the account, deleted first", false, DeleteFirst, { kontoGone } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TFahrschueler learner;
        TAusbildung training;
        storeLearnerWithTraining(learner, training);
        const QString oid = learner.OIDAsString();
        Other(u"insert into KONTO (OID, KONTOTYP, KONTONAME) values (:OID, 'S', 'Öztürk')"_s, oid);
        TKonto konto;
        konto.SetOIDAsString(oid);
        konto.SetObjectState(posClean);
        ASSERT_TRUE(training.IsEmpty());
        const TDecidedRows verweise = KontoVerweise(oid);
        const auto book = [&] {
            TBuchung b;
            b.SetGegenkontoOID(oid);
            if (c.onTraining)
                b.SetAusbildungOID(training.OIDAsString());
            b.SetBelegdatum(Montag);
            b.SetBruttobetrag(Currency(150));
            b.Save();
        };
        const auto remove = [&] { DeleteFahrschuelerTogether({ &training }, &learner, &konto, verweise); };

        QString otherMessage;
        if (c.order == DeleteFirst) {
            std::optional<TVisitorBatch> deleting(std::in_place); // held open while the booking waits
            remove();
            std::thread other = TestThread([&] { otherMessage = MessageOf(book); });
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            deleting->Commit();
            other.join();
            EXPECT_TRUE(c.messages.contains(otherMessage)) << otherMessage.toStdString();
            for (const auto &[table, column, named] : { std::tuple { "FAHRSCHUELER", "OID", oid },
                     std::tuple { "AUSBILDUNG", "OID", training.OIDAsString() },
                     std::tuple { "KONTO", "OID", oid }, std::tuple { "JOURNAL", "GEGENKONTO_OID", oid } })
                EXPECT_EQ(Value(u"select count(*) from %1 where %2 = :OID"_s.arg(
                                    QLatin1String(table), QLatin1String(column)),
                              named),
                    u"0"_s)
                    << table;
            continue;
        }
        std::thread other = SaveMeanwhile(c.order == StillBooking, book, otherMessage);
        EXPECT_EQ(QStringList { MessageOf(remove) }, c.messages);
        other.join();
        EXPECT_EQ(otherMessage, QString());
        EXPECT_EQ(learner.ObjectState(), posClean);
        EXPECT_EQ(training.ObjectState(), posClean);
        EXPECT_EQ(konto.ObjectState(), posClean);
        for (const char *table : { "FAHRSCHUELER", "AUSBILDUNG", "KONTO" })
            EXPECT_EQ(Value(u"select count(*) from %1 where OID = :OID"_s.arg(QLatin1String(table)),
                          QLatin1String(table) == u"AUSBILDUNG"_s ? training.OIDAsString() : oid),
                u"1"_s)
                << table;
        EXPECT_EQ(
            Value(u"select count(*) from JOURNAL where GEGENKONTO_OID = :OID and AUSBILDUNG_OID %1"_s.arg(
                      c.onTraining ? u"= '%1'"_s.arg(training.OIDAsString()) : u"is null"_s),
                oid),
            u"1"_s);
        Other(u"delete from JOURNAL"_s);
        Other(u"delete from AUSBILDUNG where FAHRSCHUELER_OID = :OID"_s, oid);
        Other(u"delete from KONTO"_s);
        Other(u"delete from FAHRSCHUELER"_s);
    }
}

// A training set inactive: the learner's active state was decided on whether another training of
// the learner was stored as active. Meanwhile the other workstation, through the training's save,
// sets that other training inactive or stores a new active one, committed or still open while
// the save waits for the learner. The save stores nothing (nor the learner set passive along)
// and says what changed; decided anew, it is stored.
TEST_P(SaveOrder, ATrainingSetInactiveIsRefusedWhenTheLearnersOtherActiveTrainingsChangedMeanwhile)
{
    const struct
    {
        const char *name;
        bool andereAktive; // as decided
    } cases[] = {
        { "decided beside an active training that is set inactive meanwhile", true },
        { "decided as the last active training when another is stored meanwhile", false },
    };
    for (const auto &c : cases) {
        for (const bool stillOpen : { false, true }) {
            SCOPED_TRACE(std::string(c.name) + (stillOpen ? ", still saving" : ", stored"));
            TFahrschueler learner;
            TAusbildung mine;
            storeLearnerWithTraining(learner, mine);
            TAusbildung other;
            if (c.andereAktive) {
                other.SetFahrschuelerOID(learner.OIDAsString());
                other.Save();
            }
            mine.SetAktiv(false);
            ASSERT_EQ(mine.CountAndereAktiveAusbildungenInDB() > 0, c.andereAktive);
            const auto decide = [&] {
                mine.SaveDecidedOnAndereAktive(c.andereAktive);
                if (c.andereAktive)
                    return;
                learner.SetAktiv(false);
                mine.SaveAlong({ &learner }, [&] { learner.SetAktiv(true); }, {});
            };
            decide();

            QString otherMessage;
            std::thread theirs = SaveMeanwhile(
                stillOpen,
                [&] {
                    TAusbildung a;
                    if (c.andereAktive) {
                        a.SetOIDAsString(other.OIDAsString());
                        a.Read();
                        a.SetAktiv(false);
                        a.SaveDecidedOnAndereAktive(true); // mine is still active as they see it
                    } else {
                        a.SetFahrschuelerOID(learner.OIDAsString());
                    }
                    a.Save();
                },
                otherMessage);
            EXPECT_EQ(MessageOf([&] { mine.Save(); }), AndereAktiveChangedMessage(c.andereAktive));
            theirs.join();
            EXPECT_EQ(otherMessage, QString());
            EXPECT_EQ(mine.ObjectState(), posUpdate);
            EXPECT_EQ(Value(u"select AKTIV from AUSBILDUNG where OID = :OID"_s, mine.OIDAsString()), u"T"_s);
            EXPECT_EQ(
                Value(u"select AKTIV from FAHRSCHUELER where OID = :OID"_s, learner.OIDAsString()), u"T"_s);

            // decided anew on what is stored now, as OK does once more
            ASSERT_EQ(mine.CountAndereAktiveAusbildungenInDB() > 0, !c.andereAktive);
            mine.SaveDecidedOnAndereAktive(!c.andereAktive);
            mine.Save();
            EXPECT_EQ(Value(u"select AKTIV from AUSBILDUNG where OID = :OID"_s, mine.OIDAsString()), u"F"_s);
        }
    }
}

// A theory lesson's delete is decided on the attendance the trainings' lists hold; meanwhile the
// other workstation stores another training's attendance of the lesson through the lesson
// dialog's save, committed before the delete or still open while the delete waits for the
// lesson. The delete deletes nothing and says so; decided anew, it deletes both.
TEST_P(SaveOrder, ALessonsDeleteDecidedOnItsAttendanceKeepsAnAttendanceStoredMeanwhile)
{
    int round = 0;
    for (const bool stillOpen : { false, true }) {
        SCOPED_TRACE(stillOpen ? "still saving" : "stored");
        TTheorieunterricht lesson;
        lesson.SetTheoriethemaOID(u"DDDDDDDDDDDD000%1"_s.arg(++round));
        lesson.SetFahrlehrerOID(Lehrer1);
        lesson.SetFahrschuleOID(Filiale);
        lesson.SetDatum(Montag + at(18, 30));
        lesson.SetDauer(90);
        const QString ofLesson = u"select count(*) from THEORIEUNTERRICHT where THEORIETHEMA_OID = :OID"_s;
        TAusbildung mine1;
        TAusbildung mine2;
        for (auto [a, oid] : { std::pair { &mine1, Ausbildung1 }, std::pair { &mine2, Ausbildung2 } }) {
            a->SetOIDAsString(oid);
            a->Read();
        }
        TTheorieunterricht opened;
        opened.Assign(lesson);
        SaveTheorieunterrichtTeilnehmer(opened, lesson, { { &mine1, true }, { &mine2, false } });
        ASSERT_EQ(Value(ofLesson, lesson.TheoriethemaOID()), u"1"_s);

        QString otherMessage;
        std::thread other = SaveMeanwhile(
            stillOpen,
            [&] {
                TAusbildung theirs;
                theirs.SetOIDAsString(Ausbildung2);
                theirs.Read();
                TTheorieunterricht theirOpened;
                theirOpened.Assign(lesson);
                SaveTheorieunterrichtTeilnehmer(theirOpened, lesson, { { &theirs, true } });
            },
            otherMessage);
        EXPECT_EQ(MessageOf([&] {
            DeleteTheorieunterricht(lesson, { &mine1, &mine2 });
        }),
            TheorieTeilnahmenStoredMessage());
        other.join();
        EXPECT_EQ(otherMessage, QString());
        EXPECT_EQ(Value(ofLesson, lesson.TheoriethemaOID()), u"2"_s);
        ASSERT_EQ(mine1.Theorieunterricht().Count(), 1);
        EXPECT_EQ(mine1.Theorieunterricht().Items(0)->ObjectState(), posClean);

        mine2.Theorieunterricht().Clear(); // read again with the delete
        EXPECT_EQ(DeleteTheorieunterricht(lesson, { &mine1, &mine2 }), 2);
        EXPECT_EQ(Value(ofLesson, lesson.TheoriethemaOID()), u"0"_s);
    }
}

// An invoice's delete is decided on the cost items it holds; meanwhile the other workstation puts
// another item of the training on the invoice through the invoice dialog's save, committed or
// still open. The delete deletes nothing and releases nothing; decided anew, it releases both.
TEST_P(SaveOrder, AnInvoicesDeleteDecidedOnItsItemsKeepsAnItemPutOnItMeanwhile)
{
    int round = 0;
    for (const bool stillOpen : { false, true }) {
        SCOPED_TRACE(stillOpen ? "still saving" : "stored");
        const QString rechnung = u"EEEEEEEEEEEE000%1"_s.arg(++round);
        const QString posten1 = u"EEEEEEEEEEEE001%1"_s.arg(round);
        const QString posten2 = u"EEEEEEEEEEEE002%1"_s.arg(round);
        Other(u"insert into RECHNUNG (OID, AUSBILDUNG_OID, RECHNUNGNUMMER) values (:OID, '%1', '%2')"_s.arg(
                  Ausbildung1, rechnung),
            rechnung);
        Other(
            u"insert into KOSTENPOSTEN (OID, AUSBILDUNG_OID, RECHNUNG_OID, BETRAG) values (:OID, '%1', '%2', 100)"_s
                .arg(Ausbildung1, rechnung),
            posten1);
        Other(u"insert into KOSTENPOSTEN (OID, AUSBILDUNG_OID, BETRAG) values (:OID, '%1', 50)"_s.arg(
                  Ausbildung1),
            posten2);
        const QString onIt = u"select count(*) from KOSTENPOSTEN where RECHNUNG_OID = :OID"_s;
        const auto postenOf = [](TAusbildung &a, const QString &oid) {
            for (int i = 0; i < a.Kostenposten().Count(); ++i)
                if (a.Kostenposten().Items(i)->OIDAsString() == oid)
                    return a.Kostenposten().Items(i);
            return static_cast<TKostenposten *>(nullptr);
        };
        const auto rechnungOf = [&](TAusbildung &a) {
            a.SetOIDAsString(Ausbildung1);
            a.Read();
            EnsureRead(&a.Rechnungen());
            EnsureRead(&a.Kostenposten());
            for (int i = 0; i < a.Rechnungen().Count(); ++i)
                if (a.Rechnungen().Items(i)->OIDAsString() == rechnung)
                    return a.Rechnungen().Items(i);
            return static_cast<TRechnung *>(nullptr);
        };
        TAusbildung mine;
        TRechnung *r = rechnungOf(mine);
        ASSERT_TRUE(r);

        QString otherMessage;
        std::thread other = SaveMeanwhile(
            stillOpen,
            [&] {
                TAusbildung theirs;
                TRechnung *their = rechnungOf(theirs);
                TKostenposten *k = postenOf(theirs, posten2);
                k->SetRechnungOID(rechnung);
                k->SetDirty(true);
                theirs.SaveRechnungMitPosten(their);
            },
            otherMessage);
        EXPECT_EQ(MessageOf([&] { mine.DeleteRechnung(r); }), RechnungPostenStoredMessage());
        other.join();
        EXPECT_EQ(otherMessage, QString());
        EXPECT_EQ(Value(u"select count(*) from RECHNUNG where OID = :OID"_s, rechnung), u"1"_s);
        EXPECT_EQ(Value(onIt, rechnung), u"2"_s);
        EXPECT_EQ(r->ObjectState(), posClean);
        EXPECT_EQ(postenOf(mine, posten1)->RechnungOID(), rechnung);

        mine.Kostenposten().Clear(); // read again with the delete
        mine.DeleteRechnung(r);
        EXPECT_EQ(Value(u"select count(*) from RECHNUNG where OID = :OID"_s, rechnung), u"0"_s);
        EXPECT_EQ(Value(onIt, rechnung), u"0"_s);
    }
}

// An invoice is booked at the amount it showed; meanwhile the other workstation puts an item on
// the invoice, committed or still open. The booking counts the stored items once it holds the
// training, refuses naming the stored amount, and neither the booking nor the invoice's booking
// date is stored; booked at the stored amount, it is stored.
TEST_P(SaveOrder, AnInvoiceBookedAtAnAmountShownBeforeAnItemWasPutOnItIsRefused)
{
    int round = 0;
    for (const bool stillOpen : { false, true }) {
        SCOPED_TRACE(stillOpen ? "still saving" : "stored");
        const QString rechnung = u"EEEEEEEEEEEE010%1"_s.arg(++round);
        const QString posten1 = u"EEEEEEEEEEEE011%1"_s.arg(round);
        const QString posten2 = u"EEEEEEEEEEEE012%1"_s.arg(round);
        Other(u"insert into RECHNUNG (OID, AUSBILDUNG_OID, RECHNUNGNUMMER) values (:OID, '%1', '%2')"_s.arg(
                  Ausbildung1, rechnung),
            rechnung);
        Other(u"insert into KOSTENPOSTEN (OID, AUSBILDUNG_OID, RECHNUNG_OID, BETRAG, STEUERSATZ) values "
              u"(:OID, '%1', '%2', 119, 19)"_s.arg(Ausbildung1, rechnung),
            posten1);
        Other(
            u"insert into KOSTENPOSTEN (OID, AUSBILDUNG_OID, BETRAG, STEUERSATZ) values (:OID, '%1', 50, 19)"_s
                .arg(Ausbildung1),
            posten2);
        // the invoice as a workstation shows it, with its amounts
        const auto rechnungOf = [&](TAusbildung &a) {
            a.SetOIDAsString(Ausbildung1);
            a.Read();
            EnsureRead(&a.Rechnungen());
            EnsureRead(&a.Kostenposten());
            auto *found = qobject_cast<TRechnung *>(a.Rechnungen().Find(rechnung));
            if (found)
                found->CalcBetraege();
            return found;
        };
        const auto buchen = [&](TRechnung *r) {
            TBuchung b;
            b.SetRechnungOID(rechnung);
            b.SetAusbildungOID(Ausbildung1);
            b.SetBelegdatum(Montag);
            b.SetBruttobetrag(r->Bruttobetrag());
            b.SetNettobetrag(r->Nettobetrag());
            b.SetObjectState(posCreate);
            r->SetBuchdatum(Montag);
            r->SetDirty(true);
            b.SaveWithRechnung(r);
        };
        TAusbildung mine;
        TRechnung *r = rechnungOf(mine);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->Bruttobetrag(), Currency(119));

        QString otherMessage;
        std::thread other = SaveMeanwhile(
            stillOpen,
            [&] {
                TAusbildung theirs;
                TRechnung *their = rechnungOf(theirs);
                for (int i = 0; i < theirs.Kostenposten().Count(); ++i)
                    if (TKostenposten *k = theirs.Kostenposten().Items(i); k->OIDAsString() == posten2) {
                        k->SetRechnungOID(rechnung);
                        k->SetDirty(true);
                    }
                theirs.SaveRechnungMitPosten(their);
            },
            otherMessage);
        EXPECT_EQ(MessageOf([&] { buchen(r); }),
            u"Die Rechnung wurde inzwischen an einem anderen Arbeitsplatz geändert: ihr Betrag ist jetzt "
            u"169,00 €, verbucht werden sollten 119,00 €.\r\nDie Rechnung wurde nicht verbucht."_s);
        other.join();
        EXPECT_EQ(otherMessage, QString());
        EXPECT_EQ(Value(u"select count(*) from JOURNAL where RECHNUNG_OID = :OID"_s, rechnung), u"0"_s);
        EXPECT_EQ(Value(u"select BUCHDATUM from RECHNUNG where OID = :OID"_s, rechnung), QString());

        // booked again at what is stored now
        TAusbildung again;
        TRechnung *jetzt = rechnungOf(again);
        ASSERT_TRUE(jetzt);
        EXPECT_EQ(MessageOf([&] { buchen(jetzt); }), QString());
        EXPECT_EQ(
            Value(u"select BRUTTOBETRAG from JOURNAL where RECHNUNG_OID = :OID"_s, rechnung), u"169.0000"_s);
    }
}

// What a training names that is deleted only while no training names it.
struct TNamed
{
    const char *name;
    std::function<std::unique_ptr<TCustomDBObject>()> make; // saved, with the name Sommerkurs
    std::function<void(TAusbildung &, const QString &)> nameIn;
    const char16_t *what; // as the refusal names it
    const char *table;
    std::function<bool(const TCustomDBObject &)> canDelete;
};

template <class T> std::unique_ptr<TCustomDBObject> savedNamed()
{
    auto o = std::make_unique<T>();
    o->SetName(u"Sommerkurs"_s);
    o->Save();
    return o;
}

const TNamed NamedByTrainings[] = {
    { "a price list", savedNamed<TPreisliste>,
        [](TAusbildung &a, const QString &oid) { a.SetPreislisteOID(oid); }, u"der Preisliste",
        "PREIS_PREISLISTE",
        [](const TCustomDBObject &o) { return static_cast<const TPreisliste &>(o).CanDelete(false); } },
    { "a training type", savedNamed<TAusbildungsart>,
        [](TAusbildung &a, const QString &oid) { a.SetAusbildungsartOID(oid); }, u"der Ausbildungsart",
        "AUSBILDUNGSART",
        [](const TCustomDBObject &o) { return static_cast<const TAusbildungsart &>(o).CanDelete(false); } },
};

// The delete of a price list or training type is decided on no training naming it; meanwhile the
// other workstation saves a training with it, committed or still open. The delete deletes nothing
// and says so; the training's hold on the row leaves the deleting workstation's copy current for
// an edit.
TEST_P(SaveOrder, ADeleteDecidedOnNoTrainingNamingItKeepsATrainingSavedWithItMeanwhile)
{
    for (const TNamed &c : NamedByTrainings) {
        for (const bool stillOpen : { false, true }) {
            SCOPED_TRACE(std::string(c.name) + (stillOpen ? ", still saving" : ", stored"));
            const std::unique_ptr<TCustomDBObject> mine = c.make();
            ASSERT_TRUE(c.canDelete(*mine));

            QString otherMessage;
            std::thread other = SaveMeanwhile(
                stillOpen,
                [&] {
                    TAusbildung theirs;
                    theirs.SetOIDAsString(Ausbildung1);
                    theirs.Read();
                    c.nameIn(theirs, mine->OIDAsString());
                    theirs.Save();
                },
                otherMessage);
            mine->SetDeleted(true);
            EXPECT_EQ(MessageOf([&] { mine->Save(); }), UsedMeanwhileMessage(QString::fromUtf16(c.what)));
            other.join();
            EXPECT_EQ(otherMessage, QString());
            const QString table = QLatin1String(c.table);
            EXPECT_EQ(
                Value(u"select count(*) from %1 where OID = :OID"_s.arg(table), mine->OIDAsString()), u"1"_s);

            mine->SetObjectState(posClean);
            mine->setProperty("Name", u"Sommerkurs 2027"_s);
            mine->SetDirty(true);
            mine->Save();
            EXPECT_EQ(Value(u"select NAME from %1 where OID = :OID"_s.arg(table), mine->OIDAsString()),
                u"Sommerkurs 2027"_s);
        }
    }
}

} // namespace

INSTANTIATE_TWO_WORKSTATIONS(SaveOrder);
