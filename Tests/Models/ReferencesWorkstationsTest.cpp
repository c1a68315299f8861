// The names of master records held by the database's keys, between two workstations that save
// through the program's own save path. A save that names an instructor or a vehicle holds
// nothing of it: other saves naming it, and an edit of it, are stored beside it at once. A delete
// of a master record (instructor, examiner, vehicle, topic, account, ledger account, client,
// guide, print alignment, price list, training type) that a stored record names is refused with
// the uses it found; a record naming a master record deleted meanwhile is refused. A save or
// delete still open at the other workstation is waited for, so that one of the two is done. On the embedded
// engine and on the Firebird server of scripts/ci-firebird-server.sh (Workstations.h).
#include "Workstations.h"

#include "Core/u_Utilities.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_BerichtBOM.h"
#include "Models/u_BuchkontoBOM.h"
#include "Models/u_BuchungBOM.h"
#include "Models/u_DruckausrichtungBOM.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_FahrprueferBOM.h"
#include "Models/u_FahrzeugBOM.h"
#include "Models/u_KontoBOM.h"
#include "Models/u_LeitfadenBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_MandantBOM.h"
#include "Models/u_MasterRowUses.h"
#include "Models/u_Preis_PreislisteBOM.h"
#include "Models/u_TheoriethemaBOM.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/tiPtnVisMgr.h"
#include "Platform/Rtl/Exception.h"

#include "Platform/Widgets/u_MessageWindow.h"
#include <QScopeGuard>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const QString Ausbildung1 = u"BBBBBBBBBBBB0001"_s;
const QString Ausbildung2 = u"BBBBBBBBBBBB0002"_s;
const TDateTime Montag = EncodeDate(2026, 12, 14);
/// How long the other's save keeps its transaction open at most: a save that waited for it
/// would find it committed.
constexpr std::chrono::milliseconds HeldOpen { 2000 };

/// What a save stored: its objects live until the commit, which finishes them.
using TSaved = std::unique_ptr<TPerObjAbs>;

/// A save at the other workstation, through the program's save path, whose transaction stays
/// open until Commit (at most HeldOpen); made once it has written.
class TOpenSave
{
public:
    explicit TOpenSave(std::function<TSaved()> store)
    {
        FThread = TestThread([this, store = std::move(store)] {
            FMessage = MessageOf([&] {
                TVisitorBatch open;
                const TSaved saved = store();
                FWritten = true;
                std::unique_lock lock(FMutex);
                FReleased.wait_for(lock, HeldOpen, [this] { return FRelease; });
                if (!FRollBack)
                    open.Commit();
            });
            FWritten = true;
        });
        while (!FWritten)
            std::this_thread::yield();
    }
    TOpenSave(const TOpenSave &) = delete;
    TOpenSave &operator=(const TOpenSave &) = delete;
    ~TOpenSave() { Commit(); }
    /// Lets the other roll back and waits for it.
    void RollBack()
    {
        FRollBack = true;
        Commit();
    }
    /// Lets the other commit and waits for it; gives its message, empty when it stored.
    QString Commit()
    {
        {
            const std::lock_guard lock(FMutex);
            FRelease = true;
        }
        FReleased.notify_all();
        if (FThread.joinable())
            FThread.join();
        return FMessage;
    }

private:
    std::atomic<bool> FWritten { false };
    std::mutex FMutex;
    std::condition_variable FReleased;
    bool FRelease = false;
    std::atomic<bool> FRollBack { false };
    QString FMessage;
    std::thread FThread;
};

template <class T> std::unique_ptr<TCustomDBObject> saved(const char *textProperty)
{
    auto o = std::make_unique<T>();
    o->setProperty(textProperty, u"Sommer"_s);
    o->Save();
    return o;
}

/// Sets a property of a new T, saves it and gives it.
template <class T, class F> TSaved savedWith(const F &set)
{
    auto o = std::make_unique<T>();
    set(*o);
    o->Save();
    return o;
}

TSaved saveLesson(const char *property, const QString &oid)
{
    return savedWith<TPraxisfahrstunde>([&](TPraxisfahrstunde &f) {
        f.SetAusbildungOID(Ausbildung1);
        f.SetDatum(Montag);
        f.SetDauer(45);
        f.setProperty(property, oid);
    });
}

TSaved saveBooking(const char *property, const QString &oid)
{
    return savedWith<TBuchung>([&](TBuchung &b) {
        b.SetBelegdatum(Montag);
        b.SetBuchungskreis(u"RE"_s);
        b.SetBuchungstext(u"Zahlung Grundbetrag"_s);
        b.setProperty(property, oid);
    });
}

TSaved saveTraining(const char *property, const QString &oid)
{
    auto a = std::make_unique<TAusbildung>();
    a->SetOIDAsString(Ausbildung1);
    a->Read();
    a->setProperty(property, oid);
    a->Save();
    return a;
}

// A master record, and a record that names it, saved through the program's save path.
struct TMasterCase
{
    const char *name;
    const char *master; // its table
    const char *textProperty; // set to "Sommer" when made, renamed after a refused delete
    std::function<std::unique_ptr<TCustomDBObject>()> make;
    std::function<TSaved(const QString &oid)> nameIt;
    const char *table; // where nameIt stores the name
    const char *column;
    const char16_t *what = nullptr; // the refusal's words for the two named by trainings
};

const TMasterCase Masters[] = {
    { "an instructor by a lesson", "FAHRLEHRER", "Nachname", [] { return saved<TFahrlehrer>("Nachname"); },
        [](const QString &oid) { return saveLesson("FahrlehrerOID", oid); }, "PRAXISFAHRSTUNDE",
        "FAHRLEHRER_OID" },
    { "an examiner by an exam", "FAHRPRUEFER", "Nachname", [] { return saved<TFahrpruefer>("Nachname"); },
        [](const QString &oid) {
            return savedWith<TPruefungstermin>([&](TPruefungstermin &p) {
                p.SetAusbildungOID(Ausbildung1);
                p.SetFahrprueferOID(oid);
                p.SetDatum(Montag);
            });
        },
        "PRUEFUNGSTERMIN", "FAHRPRUEFER_OID" },
    { "a vehicle by a lesson", "FAHRZEUG", "Bezeichnung", [] { return saved<TFahrzeug>("Bezeichnung"); },
        [](const QString &oid) { return saveLesson("FahrzeugOID", oid); }, "PRAXISFAHRSTUNDE",
        "FAHRZEUG_OID" },
    { "a topic by a theory lesson", "THEORIETHEMA", "Thema", [] { return saved<TTheoriethema>("Thema"); },
        [](const QString &oid) {
            return savedWith<TTheorieunterricht>([&](TTheorieunterricht &t) {
                t.SetAusbildungOID(Ausbildung1);
                t.SetTheoriethemaOID(oid);
                t.SetDatum(Montag);
                t.SetDauer(90);
            });
        },
        "THEORIEUNTERRICHT", "EIGENES_THEORIETHEMA_OID" },
    { "an account by a booking", "KONTO", "Kontoname", [] { return saved<TKonto>("Kontoname"); },
        [](const QString &oid) { return saveBooking("GegenkontoOID", oid); }, "JOURNAL", "GEGENKONTO_OID" },
    { "a ledger account by a booking", "BUCHKONTO", "Name", [] { return saved<TBuchkonto>("Name"); },
        [](const QString &oid) { return saveBooking("BuchkontoOID", oid); }, "JOURNAL", "BUCHKONTO_OID" },
    { "a client by a booking", "MANDANT", "Name", [] { return saved<TMandant>("Name"); },
        [](const QString &oid) { return saveBooking("MandantOID", oid); }, "JOURNAL", "MANDANT_OID" },
    { "a client by a ledger account", "MANDANT", "Name", [] { return saved<TMandant>("Name"); },
        [](const QString &oid) {
            return savedWith<TBuchkonto>([&](TBuchkonto &k) {
                k.SetName(u"Kasse"_s);
                k.SetMandantOID(oid);
            });
        },
        "BUCHKONTO", "MANDANT_OID" },
    { "a guide by a ticked-off point", "LEITFADEN", "Name", [] { return saved<TLeitfaden>("Name"); },
        [](const QString &oid) {
            return savedWith<TLeitfadenPunkt>([&](TLeitfadenPunkt &p) {
                p.SetLeitfadenOID(oid);
                p.SetLeitfadenPunktOID(u"00000000000000P1"_s);
                p.SetAusbildungOID(Ausbildung1);
                p.SetDatum(Montag);
            });
        },
        "LEITFADENPUNKT", "LEITFADEN_OID" },
    { "a print alignment by a report", "DRUCKAUSRICHTUNG", "Name",
        [] { return saved<TDruckausrichtung>("Name"); },
        [](const QString &oid) {
            return savedWith<TBericht>([&](TBericht &b) {
                b.SetBerichtRID(99001);
                b.SetName(u"Quittung"_s);
                b.SetDruckausrichtungOID(oid);
            });
        },
        "BERICHT", "EIGENE_DRUCKAUSRICHTUNG_OID" },
    { "a price list by a training changed", "PREIS_PREISLISTE", "Name",
        [] { return saved<TPreisliste>("Name"); },
        [](const QString &oid) { return saveTraining("PreislisteOID", oid); }, "AUSBILDUNG", "PREISLISTE_OID",
        u"der Preisliste" },
    { "a training type by a training changed", "AUSBILDUNGSART", "Name",
        [] { return saved<TAusbildungsart>("Name"); },
        [](const QString &oid) { return saveTraining("AusbildungsartOID", oid); }, "AUSBILDUNG",
        "AUSBILDUNGSART_OID", u"der Ausbildungsart" },
};

/// The counts of c's uses when nameIt stored one name.
QList<qint64> countsOf(const TMasterCase &c)
{
    QList<qint64> counts;
    for (const TNamingTable &use : MasterKindOf(QLatin1String(c.master)).Uses)
        counts << (use.Table == QLatin1String(c.table) && use.Field == QLatin1String(c.column) ? 1 : 0);
    return counts;
}

/// The refusal of the delete of c's master, decided on nothing naming it, when nameIt stored
/// one name meanwhile.
QString usedMeanwhileMessage(const TMasterCase &c)
{
    if (c.what)
        return UsedMeanwhileMessage(QString::fromUtf16(c.what));
    const TMasterKind &kind = MasterKindOf(QLatin1String(c.master));
    return MasterUsedMeanwhileMessage(kind, MasterUseLines(kind, countsOf(c)));
}

class References : public TwoWorkstationsFixture
{
protected:
    void SetUp() override
    {
        TwoWorkstationsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        OtherRows(u"AUSBILDUNG"_s, { Ausbildung1, Ausbildung2 });
    }

    QString namesOf(const TMasterCase &c, const QString &oid)
    {
        return Value(
            u"select count(*) from %1 where %2 = :OID"_s.arg(QLatin1String(c.table), QLatin1String(c.column)),
            oid);
    }
    QString rowsOf(const TMasterCase &c, const QString &oid)
    {
        return Value(u"select count(*) from %1 where OID = :OID"_s.arg(QLatin1String(c.master)), oid);
    }
};

// The other workstation's save of a lesson that names an instructor and a vehicle is open; a
// lesson of another training naming both, and an edit of the instructor, are each stored beside
// it at once, and so is that save when the lesson or the edit is the one held open.
TEST_P(References, SavesThatNameOneInstructorAndVehicleAreStoredBesideEachOther)
{
    const auto lehrer = saved<TFahrlehrer>("Nachname");
    const auto fahrzeug = saved<TFahrzeug>("Bezeichnung");
    const QString l = lehrer->OIDAsString();
    const QString v = fahrzeug->OIDAsString();
    const auto lesson = [&](const QString &ausbildung) {
        return savedWith<TPraxisfahrstunde>([&](TPraxisfahrstunde &f) {
            f.SetAusbildungOID(ausbildung);
            f.SetFahrlehrerOID(l);
            f.SetFahrzeugOID(v);
            f.SetDatum(Montag);
            f.SetDauer(45);
        });
    };
    int edits = 0;
    const auto telephone = [&]() -> TSaved {
        auto list = std::make_unique<TFahrlehrerList>();
        list->Read();
        auto *f = qobject_cast<TFahrlehrer *>(list->Find(l));
        if (!f)
            throw Exception(u"Der Fahrlehrer fehlt in der Liste."_s);
        f->Read();
        f->SetTelefon1(u"0931 %1"_s.arg(++edits));
        f->Save();
        return list;
    };
    const QString lessonsOf = u"select count(*) from PRAXISFAHRSTUNDE where AUSBILDUNG_OID = :OID"_s;
    const struct
    {
        const char *name;
        std::function<TSaved()> held; // the other's save, held open
        std::function<TSaved()> beside; // this save
        std::function<QString()> stored; // what this save stored, as the other workstation reads it
        std::function<QString()> heldStored; // what the held save stored
    } cases[] = {
        { "a lesson of another training beside a lesson", [&] { return lesson(Ausbildung1); },
            [&] { return lesson(Ausbildung2); }, [&] { return Value(lessonsOf, Ausbildung2); },
            [&] { return Value(lessonsOf, Ausbildung1); } },
        { "the instructor's telephone beside a lesson", [&] { return lesson(Ausbildung1); }, telephone,
            [&] { return Value(u"select TELEFON1 from FAHRLEHRER where OID = :OID"_s, l); },
            [&] { return Value(lessonsOf, Ausbildung1); } },
        { "a lesson beside the instructor's telephone", telephone, [&] { return lesson(Ausbildung2); },
            [&] { return Value(lessonsOf, Ausbildung2); },
            [&] { return Value(u"select TELEFON1 from FAHRLEHRER where OID = :OID"_s, l); } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Other(u"delete from PRAXISFAHRSTUNDE"_s);
        const QString heldBefore = c.heldStored();
        TOpenSave held(c.held);
        const QString before = c.stored();
        EXPECT_EQ(MessageOf([&] { c.beside(); }), QString());
        // committed while the other's save is still open: it waited for nothing of it
        EXPECT_NE(c.stored(), before);
        EXPECT_EQ(c.heldStored(), heldBefore);
        EXPECT_EQ(held.Commit(), QString());
        EXPECT_NE(c.heldStored(), heldBefore);
    }
}

// How the other workstation's save or delete ends that a write met: committed before the write,
// committed while the write waits for it, or rolled back while the write waits.
enum class TOtherEnds { Before, CommittedMeanwhile, RolledBackMeanwhile };

const struct
{
    const char *name;
    TOtherEnds ends;
} OtherEndings[] = {
    { "committed before", TOtherEnds::Before },
    { "committed while waited for", TOtherEnds::CommittedMeanwhile },
    { "rolled back while waited for", TOtherEnds::RolledBackMeanwhile },
};

// The delete of a master record that a record names is refused with the uses it found: decided
// on the guard's count before the other workstation stored the record. A record still being
// saved is waited for: once stored, the delete is refused as for a stored one; rolled back, the
// delete is done. Either way exactly one of them is done, and no message claims what did not
// happen. After a refusal the record stays, and the deleting workstation's copy of the master
// record is still current for an edit; the guard, asked again, counts the use.
TEST_P(References, ADeleteOfAMasterRecordThatARecordNamesIsRefusedWithItsUses)
{
    for (const TMasterCase &c : Masters) {
        for (const auto &ending : OtherEndings) {
            SCOPED_TRACE(std::string(c.name) + ", " + ending.name);
            const std::unique_ptr<TCustomDBObject> mine = c.make();
            const QString oid = mine->OIDAsString();
            ASSERT_TRUE(CanDeleteMaster(QLatin1String(c.master), oid, false));

            TOpenSave other([&] { return c.nameIt(oid); });
            if (ending.ends == TOtherEnds::Before) {
                EXPECT_EQ(other.Commit(), QString());
            }
            // the other ends once the delete waits for it
            bool waited = false;
            const TFbLockWait::Observer before = TFbLockWait::SetObserver([&](bool waiting) {
                if (!waiting || std::exchange(waited, true))
                    return;
                if (ending.ends == TOtherEnds::RolledBackMeanwhile)
                    other.RollBack();
                else
                    other.Commit();
            });
            const auto restore = qScopeGuard([&] { TFbLockWait::SetObserver(before); });
            mine->SetDeleted(true);
            const QString message = MessageOf([&] { mine->Save(); });
            EXPECT_EQ(waited, ending.ends != TOtherEnds::Before);
            if (ending.ends == TOtherEnds::RolledBackMeanwhile) {
                EXPECT_EQ(message, QString());
                EXPECT_EQ(rowsOf(c, oid), u"0"_s);
                EXPECT_EQ(namesOf(c, oid), u"0"_s);
                continue;
            }
            EXPECT_EQ(message, usedMeanwhileMessage(c));
            EXPECT_EQ(other.Commit(), QString());
            EXPECT_EQ(rowsOf(c, oid), u"1"_s);
            EXPECT_EQ(namesOf(c, oid), u"1"_s);

            // decided now: the guard counts the use and says so
            mine->SetObjectState(posClean);
            ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
            EXPECT_FALSE(CanDeleteMaster(QLatin1String(c.master), oid, true));
            const TMasterKind &kind = MasterKindOf(QLatin1String(c.master));
            ASSERT_EQ(messages.Requests().size(), 1);
            EXPECT_EQ(messages.Requests()[0].Text,
                (QStringList { kind.Heading } + MasterUseLines(kind, countsOf(c))).join(u"\r\n"_s));
            EXPECT_EQ(messages.Requests()[0].Icon, mtError);

            mine->setProperty(c.textProperty, u"Winter"_s);
            mine->SetDirty(true);
            mine->Save();
            EXPECT_EQ(Value(u"select %1 from %2 where OID = :OID"_s.arg(
                                QString::fromLatin1(c.textProperty).toUpper(), QLatin1String(c.master)),
                          oid),
                u"Winter"_s);
        }
    }
}

// The master record is deleted while the other workstation saves a record naming it, chosen
// before the delete. A delete committed before is refused at once in German and the save writes
// nothing; a delete still open is waited for: committed, the save is refused as before; rolled
// back, the save is stored. Exactly one of them is done.
TEST_P(References, ARecordNamingAMasterRecordDeletedMeanwhileIsRefused)
{
    for (const TMasterCase &c : Masters) {
        for (const auto &ending : OtherEndings) {
            SCOPED_TRACE(std::string(c.name) + ", " + ending.name);
            const std::unique_ptr<TCustomDBObject> mine = c.make();
            const QString oid = mine->OIDAsString();
            const QString all = u"select count(*) from %1"_s.arg(QLatin1String(c.table));
            const QString before = Value(all);

            std::optional<TVisitorBatch> open;
            if (ending.ends != TOtherEnds::Before)
                open.emplace();
            mine->SetDeleted(true);
            mine->Save();
            std::atomic<bool> waited { false };
            std::atomic<bool> done { false };
            const TFbLockWait::Observer previous = TFbLockWait::SetObserver([&](bool waiting) {
                if (waiting)
                    waited = true;
            });
            const auto restore = qScopeGuard([&] { TFbLockWait::SetObserver(previous); });
            QString message;
            std::thread other = TestThread([&] {
                const auto finished = qScopeGuard([&] { done = true; });
                message = MessageOf([&] { c.nameIt(oid); });
            });
            if (open) {
                while (!waited && !done)
                    std::this_thread::yield();
                if (ending.ends == TOtherEnds::RolledBackMeanwhile)
                    open.reset();
                else
                    open->Commit();
            }
            other.join();
            EXPECT_EQ(waited.load(), ending.ends != TOtherEnds::Before);
            if (ending.ends == TOtherEnds::RolledBackMeanwhile) {
                EXPECT_EQ(message, QString());
                EXPECT_EQ(rowsOf(c, oid), u"1"_s);
                EXPECT_EQ(namesOf(c, oid), u"1"_s);
                continue;
            }
            EXPECT_EQ(rowsOf(c, oid), u"0"_s);
            EXPECT_EQ(message, GoneMessageOfMaster(QLatin1String(c.master)));
            EXPECT_TRUE(message.contains(u"wurde inzwischen an einem anderen Arbeitsplatz gelöscht"_s));
            EXPECT_EQ(namesOf(c, oid), u"0"_s);
            EXPECT_EQ(Value(all), before);
        }
    }
}

} // namespace

INSTANTIATE_TWO_WORKSTATIONS(References);
