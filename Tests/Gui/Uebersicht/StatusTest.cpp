/*
 * Checks how TFahrschuelerStatus compares the lessons a training requires with those taken. The
 * fixture builds learners, topics and trainings as objects and puts learners and topics into the
 * module's cached lists. Each test then passes a training to Calculate and reads the totals, the
 * entries per class and the verdict text. Fields ending in Soll hold what is required, those
 * ending in Ist what was taken, in the unit of the lessons' Dauer.
 */
#include "UebersichtTestSupport.h"

#include "Core/u_Utilities.h"
#include "Models/u_FahrschuelerStatus.h"
#include "Models/u_KlasseVorhandenBOM.h"
#include "Models/u_TheoriethemaBOM.h"

using namespace Qt::StringLiterals;

namespace {

// Folds the classes into one bit set. The order and repeated entries make no difference, and an
// empty list gives 0.
int klassen(std::initializer_list<TFSKlasse> list)
{
    int set = 0;
    for (TFSKlasse k : list)
        set |= KlasseBit(k);
    return set;
}

// Expected requirement of one class. The cases fill it by position, so the order of the fields
// must not change.
struct Soll
{
    TFSKlasse Klasse;
    int Klassenstoff, Uebung, Autobahn, Ueberland, Nacht;
};

// The trainings refer to their learner and the lessons to their topic by OID, so the helpers give
// each object an OID before it is used.
class FahrschuelerStatus : public UebersichtFixture
{
protected:
    /// A learner holding the classes, in the cached learner list, and a training of hers
    /// with no lessons yet.
    TAusbildung *Training(int beantragt, std::initializer_list<TFSKlasse> vorhanden = {})
    {
        auto *f = new TFahrschueler;
        // F and a number padded to 15 digits make an OID of 16 characters, the first being
        // F000000000000001.
        f->SetOIDAsString(u"F%1"_s.arg(++FCount, 15, 10, QChar(u'0')));
        f->SetNachname(u"O'Brien"_s);
        // The learner keeps the held classes as text, so they are collected in a list and written
        // out by SaveToString. This also happens when no class is held.
        TKlasseVorhandenList held;
        for (TFSKlasse k : vorhanden) {
            auto *v = new TKlasseVorhanden;
            v->SetKlasse(k);
            v->SetErteiltAm(EncodeDate(2020, 2, 29));
            held.Add(v);
        }
        QString text;
        held.SaveToString(text);
        f->SetKlassenVorhanden(text);
        Module().Cached<TFahrschuelerList>()->Add(f);
        auto *a = new TAusbildung(f);
        a->SetFahrschuelerOID(f->OIDAsString());
        a->SetKlassenBeantragt(beantragt);
        return a;
    }
    // Adds a topic to the cached catalogue and gives its OID for use in lessons. The set 0 makes a
    // basic theory topic, a set with class bits a topic for those classes.
    QString Thema(int klassenSet)
    {
        auto *t = new TTheoriethema;
        t->SetOIDAsString(u"T%1"_s.arg(++FCount, 15, 10, QChar(u'0')));
        t->SetKlassen(klassenSet);
        Module().Cached<TTheoriethemaList>()->Add(t);
        return t->OIDAsString();
    }

private:
    // Counts learners and topics together, so no number is given out twice within a test.
    int FCount = 0;
};

} // namespace

// What each class requires, against the catalogue and the classes held.
TEST_F(FahrschuelerStatus, RequirementsPerClass)
{
    // The verdict counts missing theory in units of 90 and practice in units of 45. For B that is
    // 180 / 90 = 2 and (180 + 225 + 135) / 45 = 12; for A and B together (360 + 180) / 90 = 6 and
    // 1080 / 45 = 24.
    const struct
    {
        const char *name;
        int beantragt;
        std::initializer_list<TFSKlasse> vorhanden;
        int grundstoff;
        std::vector<Soll> soll;
        QString verdict;
    } cases[] = {
        { "B, first licence", klassen({ fskB }), {}, 1080, { { fskB, 180, 0, 180, 225, 135 } },
            u"Pflichtstunden Klasse(n) fehlen  -->  Theorie: 2  -  Praxis: 12"_s },
        { "A and B: A first with first-licence class theory", klassen({ fskA, fskB }), {}, 1080,
            { { fskA, 360, 0, 180, 225, 135 }, { fskB, 180, 0, 180, 225, 135 } },
            u"Pflichtstunden Klasse(n) fehlen  -->  Theorie: 6  -  Praxis: 24"_s },
        { "holding B, applying for C", klassen({ fskC }), { fskB }, 540, { { fskC, 900, 0, 90, 225, 135 } },
            {} },
        { "class S: no rule, nothing required", klassen({ fskS }), {}, 0, { { fskS, 0, 0, 0, 0, 0 } },
            u"Alle Pflichtstunden Klasse(n) erfüllt!"_s },
        // A held includes A1: an included class requires no training again
        { "holding A, applying for A1", klassen({ fskA1 }), { fskA }, 0, { { fskA1, 0, 0, 0, 0, 0 } },
            u"Alle Pflichtstunden Klasse(n) erfüllt!"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TFahrschuelerStatus status;
        status.Calculate(Training(c.beantragt, c.vorhanden));
        EXPECT_EQ(status.GrundstoffSoll, c.grundstoff);
        // Must hold before the loop, which uses the same index for the expected entries. Comparing
        // by index also fixes the order of the classes.
        ASSERT_EQ(status.Count(), int(c.soll.size()));
        for (int i = 0; i < status.Count(); ++i) {
            const TKlasseStatus &s = status.Items(i);
            EXPECT_EQ(s.Klasse, c.soll[i].Klasse);
            EXPECT_EQ(s.KlassenstoffSoll, c.soll[i].Klassenstoff);
            EXPECT_EQ(s.UebungSoll, c.soll[i].Uebung);
            EXPECT_EQ(s.AutobahnSoll, c.soll[i].Autobahn);
            EXPECT_EQ(s.UeberlandSoll, c.soll[i].Ueberland);
            EXPECT_EQ(s.NachtSoll, c.soll[i].Nacht);
        }
        // An empty verdict in a case means that the text is not compared, as for class C.
        if (!c.verdict.isEmpty()) {
            EXPECT_EQ(status.Verdict(), c.verdict);
        }
    }
}

// The bit set carries no order, so Mofa in front of B is the work of Calculate. The expected
// theory is taken from the class catalogue and follows it if the value there changes.
TEST_F(FahrschuelerStatus, MofaComesFirstAndBTakesTheExtensionTheory)
{
    TFahrschuelerStatus status;
    status.Calculate(Training(klassen({ fskB, fskMofa })));
    ASSERT_EQ(status.Count(), 2);
    EXPECT_EQ(status.Items(0).Klasse, fskMofa);
    EXPECT_EQ(status.Items(1).Klasse, fskB);
    EXPECT_EQ(status.Items(1).KlassenstoffSoll,
        KlassenManager().Klassen()->FindKlasse(fskB)->TheorieErweitertKlasse());
}

// Only lessons of a known topic count, drives by their kind; W and P count nowhere.
TEST_F(FahrschuelerStatus, CountsLessonsByTopicAndKind)
{
    TAusbildung *a = Training(klassen({ fskB }));
    const QString grund = Thema(0);
    const QString klasseB = Thema(klassen({ fskB }));
    // One basic lesson gives 90 and two for class B give 180. The last topic OID is not in the
    // catalogue, so its 90 must appear in neither sum.
    const struct
    {
        QString thema;
        int dauer;
    } theorie[] = { { grund, 90 }, { klasseB, 90 }, { klasseB, 90 }, { u"0000000000000DEL"_s, 90 } };
    for (const auto &t : theorie) {
        auto *u = new TTheorieunterricht;
        u->SetTheoriethemaOID(t.thema);
        u->SetDauer(t.dauer);
        a->Theorieunterricht().Add(u);
    }
    // The first four drives fill one total each: F exercise, A motorway, U country road, N night.
    // The other four must change nothing: W and P, a drive for class A, which was not applied for,
    // and one without a kind. If the drive for A counted, UebungIst would be 135 instead of 90.
    const struct
    {
        const char *fahrtart;
        int klasse;
        int dauer;
    } praxis[] = { { "F", fskB, 90 }, { "A", fskB, 180 }, { "U", fskB, 225 }, { "N", fskB, 135 },
        { "W", fskB, 45 }, { "P", fskB, 45 }, { "F", fskA, 45 }, { "", fskB, 45 } };
    for (const auto &p : praxis) {
        auto *s = new TPraxisfahrstunde;
        s->SetFahrtart(QString::fromLatin1(p.fahrtart));
        s->SetKlasse(p.klasse);
        s->SetDauer(p.dauer);
        a->Praxisfahrstunden().Add(s);
    }
    TFahrschuelerStatus status;
    status.Calculate(a);
    EXPECT_EQ(status.GrundstoffIst, 90);
    // The sums for class theory, motorway, country road and night equal the requirements of a
    // first B licence exactly, so reaching a requirement is enough to fulfil it.
    ASSERT_EQ(status.Count(), 1);
    const TKlasseStatus &b = status.Items(0);
    EXPECT_EQ(b.KlassenstoffIst, 180);
    EXPECT_EQ(b.UebungIst, 90);
    EXPECT_EQ(b.AutobahnIst, 180);
    EXPECT_EQ(b.UeberlandIst, 225);
    EXPECT_EQ(b.NachtIst, 135);
    // basic theory is missing, but it does not enter the verdict
    EXPECT_EQ(status.Verdict(), u"Alle Pflichtstunden Klasse(n) erfüllt!"_s);
}
