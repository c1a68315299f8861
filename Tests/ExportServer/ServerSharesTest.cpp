// The shares of the export server decided without sockets: the bodies received at once among
// the schools, the key derivations kept for a school's own addresses, a refusal's cost to its
// network, and the addresses kept per school.
#include "ExportServer/u_LoginThrottle.h"
#include "ExportServer/u_SourceKey.h"
#include "ExportServer/u_UploadStream.h"

#include <QHostAddress>

#include <deque>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct TClaim : TBodyClaim
{
    void GiveWay() override { Gone = true; }
    bool Gone = false;
};

/// The claims of a budget, each with its school, in the order they were made.
struct TClaims
{
    TBodyBudget &Budget;
    std::deque<std::pair<TClaim, QString>> Held {};

    TClaim *Take(const QString &school, qint64 length = 1)
    {
        auto &[claim, owner] = Held.emplace_back();
        owner = school;
        return Budget.Reserve(claim, length, school) ? &claim : nullptr;
    }
    /// What Reserve and MakingWay do for a newcomer, as the listener does: true when it got in.
    bool Come(const QString &school, qint64 length = 1, TClaim **gone = nullptr)
    {
        auto &[claim, owner] = Held.emplace_back();
        owner = school;
        while (!Budget.Reserve(claim, length, school)) {
            TBodyClaim *making = Budget.MakingWay(length, school);
            if (!making)
                return Budget.ReserveOwnPlace(claim, length, school);
            Budget.Release(*making);
            making->GiveWay();
            if (gone)
                *gone = static_cast<TClaim *>(making);
        }
        return true;
    }
    QString SchoolOf(const TClaim *claim) const
    {
        for (const auto &[c, school] : Held)
            if (&c == claim)
                return school;
        return {};
    }
};

QString school(int n)
{
    return u"%1000000000000001"_s.arg(n, 0, 16).toUpper();
}

} // namespace

// Eight places, two per school. Four schools hold two each; a fifth school's body takes the place
// of the newest body of one of them, whose school then holds its fair share (one of the eight
// divided among five); that school asking again is refused, as is a second body of any school
// once each of eight holds one: no school is pushed out below its share, however many ask. A
// ninth school, holding none, gets one all the same.
TEST(BodyBudget, ASchoolWithinItsFairShareTakesThePlaceOfOneBeyondIt)
{
    TBodyBudget budget(8, 512, 2, 256);
    TClaims claims { budget };
    for (int s = 1; s <= 4; ++s)
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(claims.Take(school(s)));
    EXPECT_FALSE(claims.Come(school(1))) << "a school at its own bound";
    TClaim *gone = nullptr;
    ASSERT_TRUE(claims.Come(school(5), 1, &gone));
    ASSERT_NE(gone, nullptr);
    EXPECT_TRUE(gone->Gone);
    const QString loser = claims.SchoolOf(gone);
    EXPECT_EQ(budget.Bodies(loser), 1);
    // its newest body made way, the older one is still there
    const TClaim *older = nullptr;
    for (const auto &[claim, owner] : claims.Held)
        if (owner == loser && &claim != gone && !older)
            older = &claim;
    ASSERT_NE(older, nullptr);
    EXPECT_TRUE(older->Held());
    EXPECT_FALSE(claims.Come(loser)) << "beyond its share again";
    EXPECT_EQ(budget.Bodies(school(5)), 1);
    // three more schools: each takes a place of a school holding two
    for (int s = 6; s <= 8; ++s)
        EXPECT_TRUE(claims.Come(school(s))) << s;
    for (int s = 1; s <= 8; ++s)
        EXPECT_EQ(budget.Bodies(school(s)), 1) << s;
    EXPECT_FALSE(claims.Come(school(1))) << "every school at its share";
    EXPECT_TRUE(claims.Come(school(9))) << "a school holding none";
    EXPECT_FALSE(claims.Come(school(9))) << "its second body";
}

// Places spread: each of eight schools holds one of the eight places and an eighth of the bytes.
// A school that holds no body gets one, of any size up to the bytes' bound and beyond the bytes
// held, until the bodies fill the connection places; its second body, and a body larger than the
// bytes' bound, are refused. Nobody made way for it.
TEST(BodyBudget, ASchoolHoldingNoBodyGetsOneWhileThePlacesAreSpread)
{
    TBodyBudget budget(8, 512, 2, 11);
    TClaims claims { budget };
    for (int s = 1; s <= 8; ++s)
        ASSERT_TRUE(claims.Take(school(s), 64));
    const struct
    {
        const char *name;
        int school;
        qint64 length;
        bool taken;
    } cases[] = {
        { "a ninth school's body as large as the others", 9, 64, true },
        { "its second body", 9, 1, false },
        { "a school holding one asks for a second", 1, 1, false },
        { "a body beyond the bytes' bound", 10, 513, false },
        { "a tenth school's body as large as the bound", 10, 512, true },
        { "an eleventh school's", 11, 1, true },
        { "a twelfth school's, the connection places full", 12, 1, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TClaim *gone = nullptr;
        EXPECT_EQ(claims.Come(school(c.school), c.length, &gone), c.taken);
        EXPECT_EQ(gone, nullptr);
    }
    for (int s = 1; s <= 8; ++s)
        EXPECT_EQ(budget.Bodies(school(s)), 1) << s;
}

// The declared bytes are shared alike: 100 bytes, two bodies of school A, 64 bytes together. B's
// body of 30 fits. B's next one of 10 does not: B holds no more than its half with it, A more
// than its own with two bodies, and A's newest makes way. B's third, beyond its half, pushes out
// no one. A school's only body never makes way: C's body of 10 finds A holding one body, beyond
// its share of the bytes, and is refused.
TEST(BodyBudget, DeclaredBytesAreSharedAsThePlacesAre)
{
    TBodyBudget budget(8, 100, 3, 256);
    TClaims claims { budget };
    TClaim *older = claims.Take(school(0xA), 40);
    TClaim *newer = claims.Take(school(0xA), 24);
    ASSERT_TRUE(older && newer);
    EXPECT_TRUE(claims.Come(school(0xB), 30));
    EXPECT_TRUE(older->Held() && newer->Held());
    EXPECT_TRUE(claims.Come(school(0xB), 10));
    EXPECT_TRUE(newer->Gone);
    EXPECT_TRUE(older->Held());
    EXPECT_FALSE(claims.Come(school(0xB), 30));
    EXPECT_TRUE(older->Held());

    TBodyBudget alone(8, 100, 2, 256);
    TClaims others { alone };
    TClaim *only = others.Take(school(0xA), 64);
    ASSERT_NE(only, nullptr);
    EXPECT_TRUE(others.Come(school(0xB), 30));
    EXPECT_FALSE(others.Come(school(0xB), 10)) << "A's only body stays";
    EXPECT_TRUE(only->Held());
}

namespace {
QHostAddress at(const char *text)
{
    return QHostAddress(QString::fromLatin1(text));
}

/// Limits where the budget, not the levels, decides: one derivation a second, a burst of two,
/// and the same for each school's share.
TLoginThrottleLimits SmallBudget()
{
    TLoginThrottleLimits limits;
    limits.DerivationsPerSecond = 1;
    limits.DerivationBurst = 2;
    limits.SchoolDerivationsPerSecond = 1;
    limits.SchoolDerivationBurst = 2;
    return limits;
}
} // namespace

// School 1 logged in from three addresses, school 2 from one. Refused logins from fresh networks
// naming other schools spend the budget; school 1's logins from its addresses are derived on the
// share kept for its own addresses (a burst of two, given back by a login that succeeds), which
// a fresh address naming school 1 does not take. School 2 has a kept share of its own; its
// address naming school 1 is told to wait, and then loses it.
TEST(LoginThrottle, ASchoolsShareIsKeptForTheAddressesItLoggedInFrom)
{
    TLoginThrottle throttle(SmallBudget());
    const auto logIn = [&](const char *from, TSchoolKey school) {
        const TLoginThrottle::TVerdict verdict = throttle.Attempt(at(from), school, true);
        ASSERT_EQ(verdict.RetryAfter, 0) << from;
        throttle.Succeeded(at(from), school, verdict);
    };
    for (const char *from : { "10.0.0.1", "10.0.0.2", "10.0.0.3" })
        logIn(from, 1);
    logIn("10.0.1.1", 2);
    // the budget spent by refused logins for schools 3 to 6
    int spent = 0;
    for (int n = 0; n < 4; ++n) {
        const QByteArray from = "10.1." + QByteArray::number(n) + ".1";
        spent += throttle.Attempt(at(from.constData()), TSchoolKey(3 + n), true).RetryAfter == 0 ? 1 : 0;
    }
    EXPECT_EQ(spent, 2);
    EXPECT_GT(throttle.Attempt(at("10.2.0.1"), 1, true).RetryAfter, 0) << "a fresh address for school 1";
    std::vector<TLoginThrottle::TVerdict> own;
    for (const char *from : { "10.0.0.1", "10.0.0.2" }) {
        own.push_back(throttle.Attempt(at(from), 1, true));
        EXPECT_EQ(own.back().RetryAfter, 0) << from;
        EXPECT_TRUE(own.back().OnKeptShare) << from;
    }
    EXPECT_GT(throttle.Attempt(at("10.0.0.3"), 1, true).RetryAfter, 0) << "beyond the kept burst";
    throttle.Succeeded(at("10.0.0.1"), 1, own.front());
    EXPECT_TRUE(throttle.Attempt(at("10.0.0.3"), 1, true).OnKeptShare) << "given back by the login";
    const TLoginThrottle::TVerdict second = throttle.Attempt(at("10.0.1.1"), 2, true);
    EXPECT_EQ(second.RetryAfter, 0) << "school 2's kept share is its own";
    EXPECT_TRUE(second.OnKeptShare);
    throttle.Succeeded(at("10.0.1.1"), 2, second);
    EXPECT_GT(throttle.Attempt(at("10.0.1.1"), 1, true).RetryAfter, 0);
    EXPECT_FALSE(throttle.Attempt(at("10.0.1.1"), 2, true).OnKeptShare);
}

// An attempt told to wait counts against its network as a refused login does: a fresh address of
// that network may take only three quarters of the budget's burst, while one of a clean network
// takes all of it. A burst of five, one a second: four are spent, so that a whole burst has room
// for one more and three quarters of it none.
TEST(LoginThrottle, AnAttemptToldToWaitCountsAgainstItsNetwork)
{
    TLoginThrottleLimits limits = SmallBudget();
    limits.DerivationBurst = 5;
    limits.SchoolDerivationBurst = 50;
    limits.SchoolDerivationsPerSecond = 50;
    TLoginThrottle throttle(limits);
    std::vector<TLoginThrottle::TVerdict> taken;
    for (int n = 0; n < 5; ++n) {
        const QByteArray from = "10.1." + QByteArray::number(n) + ".1";
        taken.push_back(throttle.Attempt(at(from.constData()), TSchoolKey(1 + n), true));
        ASSERT_EQ(taken.back().RetryAfter, 0) << n;
    }
    EXPECT_GT(throttle.Attempt(at("10.9.0.1"), 7, true).RetryAfter, 0); // the burst spent
    throttle.Succeeded(at("10.1.0.1"), 1, taken.front()); // gives its derivation back
    EXPECT_GT(throttle.Attempt(at("10.9.0.2"), 8, true).RetryAfter, 0) << "a fresh address of that network";
    EXPECT_EQ(throttle.Attempt(at("10.8.0.1"), 9, true).RetryAfter, 0) << "an address of a clean network";
}

// A school that logs in from ever new addresses keeps so many of them; the oldest are forgotten
// first, and another school's address stays. An address is a school's only for that school.
TEST(SchoolSources, EachSchoolKeepsItsOwnAddressesBounded)
{
    TSchoolSources sources(60000, 64);
    const TSourceKey mine = AddressKey(at("10.0.0.1"));
    sources.Seen(2, mine, 0);
    std::vector<TSourceKey> crowd;
    for (int i = 0; i < 1000; ++i) {
        const QByteArray from
            = "10." + QByteArray::number(1 + i / 250) + '.' + QByteArray::number(i % 250) + ".1";
        crowd.push_back(AddressKey(at(from.constData())));
        sources.Seen(1, crowd.back(), 1 + i);
    }
    EXPECT_TRUE(sources.Lately(2, mine, 2000));
    EXPECT_FALSE(sources.Lately(1, mine, 2000));
    EXPECT_TRUE(sources.Lately(1, crowd.back(), 2000));
    EXPECT_FALSE(sources.Lately(1, crowd.front(), 2000));
    int kept = 0;
    for (const TSourceKey &key : crowd)
        kept += sources.Lately(1, key, 2000) ? 1 : 0;
    EXPECT_LE(kept, 64);
    EXPECT_GE(kept, 60);
    EXPECT_FALSE(sources.Lately(2, mine, 70000)) << "forgotten after its time";
}
