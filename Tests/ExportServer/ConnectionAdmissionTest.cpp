// Which connection makes way for a newcomer when the bounds are full, decided on tickets
// without sockets; and how addresses are grouped into the sources that the bounds count.
#include "ExportServer/u_ConnectionAdmission.h"

#include <QHostAddress>

#include <deque>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct TTicket : TAdmissionTicket
{
    void MakeWay() override { Gone = true; }
    bool Gone = false;
};

TSourceKey address(const char *text)
{
    return AddressKey(QHostAddress(QString::fromLatin1(text)));
}

TSourceKey network(const char *text)
{
    return NetworkKey(QHostAddress(QString::fromLatin1(text)));
}

} // namespace

TEST(SourceKeys, AnIPv6AllocationIsOneNetworkAndItsSubnetOneAddress)
{
    const struct
    {
        const char *name;
        const char *a;
        const char *b;
        bool sameAddress;
        bool sameNetwork;
    } cases[] = {
        { "IPv4 of one /24", "10.1.2.3", "10.1.2.200", false, true },
        { "IPv4 of two /24", "10.1.2.3", "10.1.3.3", false, false },
        { "IPv4 and its mapped IPv6 form", "10.1.2.3", "::ffff:10.1.2.3", true, true },
        { "two hosts of one /64", "2001:db8:1:2::1", "2001:db8:1:2:ffff::9", true, true },
        { "two /64 of one /48", "2001:db8:1:2::1", "2001:db8:1:ffff::1", false, true },
        { "two /48", "2001:db8:1::1", "2001:db8:2::1", false, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(address(c.a) == address(c.b), c.sameAddress);
        EXPECT_EQ(network(c.a) == network(c.b), c.sameNetwork);
    }
}

// 300 subnets of one IPv6 allocation fill that allocation's bound and no more.
TEST(ConnectionAdmission, SubnetsOfOneAllocationShareItsNetworkBound)
{
    TAdmissionLimits limits;
    TConnectionAdmission admission(limits);
    std::deque<TTicket> held;
    for (int i = 0; i < 300; ++i) {
        const QHostAddress peer(u"2001:db8:7:%1::1"_s.arg(i, 0, 16));
        if (!admission.HasRoom(AddressKey(peer), NetworkKey(peer)))
            continue;
        TTicket &t = held.emplace_back();
        t.Address = AddressKey(peer);
        t.Network = NetworkKey(peer);
        admission.Enter(t);
    }
    EXPECT_EQ(admission.Count(), limits.MaxConnectionsPerNetwork);
    EXPECT_TRUE(admission.HasRoom(address("2001:db8:8::1"), network("2001:db8:8::1")));
}

// Four networks hold a connection each, all talking promptly; each of them reconnected often
// lately. A newcomer from a fifth network, as crowded as each once held, takes the place of
// one when it talks and its source is quieter; a trusted connection (one that named the school
// its address logged in for) does not make way so.
TEST(ConnectionAdmission, AQuietSourceTakesThePlaceOfOneThatKeepsReconnecting)
{
    TAdmissionLimits limits;
    limits.MaxConnections = 4;
    TConnectionAdmission admission(limits);
    constexpr qint64 now = 100000;
    std::deque<TTicket> held;
    for (int i = 0; i < 4; ++i) {
        const QByteArray peer = "10.0." + QByteArray::number(i) + ".1";
        TTicket &t = held.emplace_back();
        t.Address = address(peer.constData());
        t.Network = network(peer.constData());
        t.Started = now - 100 + i; // the first is silent longest
        t.Progress = t.Started;
        t.Talked = true;
        for (int a = 0; a < 5; ++a)
            admission.Arrived(t.Address, t.Network, now - 50);
        admission.Enter(t);
    }
    admission.Arrived(address("10.0.9.1"), network("10.0.9.1"), now);
    const auto makingWay = [&](const char *peer, bool talking) {
        return admission.MakingWay(address(peer), network(peer), talking, now);
    };
    EXPECT_EQ(makingWay("10.0.9.1", true), &held.front());
    EXPECT_EQ(makingWay("10.0.9.1", false), nullptr); // not talking yet: it waits
    for (int a = 0; a < 5; ++a)
        admission.Arrived(address("10.0.8.1"), network("10.0.8.1"), now);
    EXPECT_EQ(makingWay("10.0.8.1", true), nullptr); // as busy as they are
    for (TTicket &t : held)
        t.Trusted = true;
    EXPECT_EQ(makingWay("10.0.9.1", true), nullptr);
    for (TTicket &t : held)
        t.Trusted = false;
    // A connection that got to its request no longer counts against its source.
    for (int a = 0; a < 5; ++a)
        admission.Served(held.front().Address, held.front().Network, now);
    EXPECT_EQ(makingWay("10.0.9.1", true), &held.at(1));
}

// A crowd from more networks than the arrival tables track, each network arriving four times:
// the quietest entries make way for newer ones, the good client's among them. A newcomer of the
// crowd from a network never seen counts as busy as those that made way, not as quiet, so that
// it does not push out the good client's connection, silent longest though it is.
TEST(ConnectionAdmission, AFullArrivalTableCountsNoSourceAsQuietByDefault)
{
    TAdmissionLimits limits;
    limits.MaxConnections = 2;
    TConnectionAdmission admission(limits);
    constexpr qint64 now = 100000;
    std::deque<TTicket> held;
    for (const char *peer : { "10.1.0.1", "11.0.0.1" }) {
        TTicket &t = held.emplace_back();
        t.Address = address(peer);
        t.Network = network(peer);
        t.Started = now - 300 + 100 * static_cast<int>(held.size()); // the good client's silent longest
        t.Progress = t.Started;
        t.Talked = true;
        admission.Arrived(t.Address, t.Network, t.Started);
        admission.Enter(t);
    }
    for (int n = 0; n < 20000; ++n) {
        const QHostAddress peer(u"11.%1.%2.1"_s.arg(n / 256).arg(n % 256));
        for (int a = 0; a < 4; ++a)
            admission.Arrived(AddressKey(peer), NetworkKey(peer), now - 100);
    }
    EXPECT_GE(admission.Arrivals(address("12.0.0.9"), network("12.0.0.9"), now).first, 3.5);
    admission.Arrived(address("12.0.0.1"), network("12.0.0.1"), now);
    EXPECT_EQ(admission.MakingWay(address("12.0.0.1"), network("12.0.0.1"), true, now), nullptr);
}

// Every place is held by connections at work. A school that holds more than a fair share (the
// places divided among the schools holding any and the newcomer's) gives up its newest one;
// schools within it keep theirs, and connections of no school are never pushed out so.
TEST(ConnectionAdmission, AServedSchoolBeyondItsFairShareMakesWay)
{
    TAdmissionLimits limits;
    limits.MaxConnections = 12;
    TConnectionAdmission admission(limits);
    std::deque<TTicket> tickets;
    const auto atWork = [&](const char *from, quint64 school) {
        TTicket &t = tickets.emplace_back();
        t.Address = address(from);
        t.Network = network(from);
        t.Stage = TAdmissionStage::AtWork;
        admission.Enter(t);
        if (school != 0)
            admission.Assign(t, school);
        return &t;
    };
    for (int i = 0; i < 10; ++i)
        atWork("10.1.1.1", 0xA);
    const TTicket *newestOfA = atWork("10.1.1.2", 0xA);
    atWork("10.2.1.1", 0xB);
    EXPECT_EQ(admission.SchoolPlaces(0xA), 11);
    // A holds 11 of 12 places, more than 12 / 3
    EXPECT_EQ(admission.MakingWay(address("10.9.1.1"), network("10.9.1.1"), true, 0), newestOfA);

    limits.MaxConnectionsPerSchool = 4;
    TConnectionAdmission shared(limits);
    std::deque<TTicket> held;
    for (int i = 0; i < 12; ++i) {
        const char *from = i < 4 ? "10.1.1.1" : i < 8 ? "10.2.1.1" : "10.3.1.1";
        TTicket &t = held.emplace_back();
        t.Address = address(from);
        t.Network = network(from);
        t.Stage = TAdmissionStage::AtWork;
        shared.Enter(t);
        if (i < 8)
            shared.Assign(t, i < 4 ? 0xA : 0xB);
    }
    // A and B hold 4 each, a third of the places, no more than 12 / 3
    EXPECT_EQ(shared.MakingWay(address("10.9.1.1"), network("10.9.1.1"), true, 0), nullptr);
    EXPECT_TRUE(shared.SchoolIsFull(0xA)); // its next request is refused at its head
    EXPECT_FALSE(shared.SchoolIsFull(0xC));

    TConnectionAdmission nobody(limits);
    std::deque<TTicket> anonymous;
    for (int i = 0; i < 12; ++i) {
        TTicket &t = anonymous.emplace_back();
        t.Address = address("10.3.1.1");
        t.Network = network("10.3.1.1");
        t.Stage = TAdmissionStage::AtWork;
        nobody.Enter(t);
    }
    EXPECT_EQ(nobody.MakingWay(address("10.9.1.1"), network("10.9.1.1"), true, 0), nullptr);
    for (TTicket &t : anonymous)
        nobody.Leave(t);
    for (TTicket &t : held)
        shared.Leave(t);
    for (TTicket &t : tickets)
        admission.Leave(t);
    EXPECT_EQ(admission.SchoolPlaces(0xA), 0);
}

// Twelve places: school A holds four at work, eight connections that named no school yet talk
// promptly and come from sources as quiet as the newcomer's, so that none makes way by the
// rules. Those that named none are a group with a share of their own (twelve divided among A
// and them): beyond it, the one waiting longest makes way for a newcomer that has begun its
// request. With A beyond its share instead, A's newest goes.
TEST(ConnectionAdmission, ConnectionsThatNamedNoSchoolAreHeldToAShareOfTheirOwn)
{
    TAdmissionLimits limits;
    limits.MaxConnections = 12;
    constexpr qint64 now = 100000;
    const auto fill = [&](TConnectionAdmission &admission, std::deque<TTicket> &held, int atWork) {
        for (int i = 0; i < 12; ++i) {
            const QByteArray peer = "10." + QByteArray::number(i) + ".0.1";
            TTicket &t = held.emplace_back();
            t.Address = address(peer.constData());
            t.Network = network(peer.constData());
            t.Started = now - 100 + i;
            t.Progress = now - 10;
            t.Talked = true;
            admission.Arrived(t.Address, t.Network, t.Started);
            admission.Enter(t);
            if (i < atWork) {
                t.Stage = TAdmissionStage::AtWork;
                admission.Assign(t, 0xA);
            }
        }
        admission.Arrived(address("10.99.0.1"), network("10.99.0.1"), now);
    };
    TConnectionAdmission few(limits);
    std::deque<TTicket> fewHeld;
    fill(few, fewHeld, 4);
    EXPECT_EQ(few.MakingWay(address("10.99.0.1"), network("10.99.0.1"), false, now), nullptr)
        << "a newcomer that has not begun its request";
    EXPECT_EQ(few.MakingWay(address("10.99.0.1"), network("10.99.0.1"), true, now), &fewHeld.at(4))
        << "the one that named none waiting longest";

    TConnectionAdmission many(limits);
    std::deque<TTicket> manyHeld;
    fill(many, manyHeld, 8);
    EXPECT_EQ(many.MakingWay(address("10.99.0.1"), network("10.99.0.1"), true, now), &manyHeld.at(7))
        << "A's newest";
    for (TTicket &t : fewHeld)
        few.Leave(t);
    for (TTicket &t : manyHeld)
        many.Leave(t);
}
