/*
 * Checks applications to the authority, exam proposals and the two report lists built from exams,
 * first in memory and then against the database. The in-memory tests fill rows by hand and call
 * the merge methods, which fold several rows of one training into one. The AntragDB tests save
 * learners, trainings, exams and theory lessons through the model classes, then set a date or
 * range on a list, call Read and compare the rows. Filters have to be set before Read, and merging
 * is a separate step after it.
 */
#include "AusbildungTestSupport.h"

#include "Models/u_LandratsamtsantragBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_PruefungsvorschlagBOM.h"
#include "Models/u_RDOPruefungAusbildungsabschluss.h"
#include "Models/u_RDOPruefungsvorschlag.h"

using namespace Qt::StringLiterals;

namespace {
// Used both as class values and as bit positions: B and BE together make the mask 32 + 64 = 96.
constexpr int KlasseB = 5, KlasseBE = 6;
}

// The lists are compared in order, so adding, removing, renaming or moving a published property
// fails here. The second metaobject is the base class, whose own properties, such as the OID, are
// not expected in the list.
TEST(Antrag, PublishedPropertiesInDeclarationOrder)
{
    const struct
    {
        const char *name;
        const QMetaObject *cls;
        const QMetaObject *base;
        QStringList expected;
    } cases[] = {
        { "application", &TLandratsamtsantrag::staticMetaObject, &TCustomDBObject::staticMetaObject,
            { u"AusbildungOID"_s, u"Klassen"_s, u"Abgabedatum"_s, u"Genehmigungsdatum"_s, u"Bemerkung"_s } },
        { "proposal", &TPruefungsvorschlag::staticMetaObject, &TCustomDBObject::staticMetaObject,
            { u"Datum"_s, u"Anzahl"_s } },
        { "proposal report row", &TRDOPruefungsvorschlag::staticMetaObject, &TPerObjAbs::staticMetaObject,
            { u"FahrschuelerName"_s, u"FahrschuelerVorname"_s, u"FahrschuelerNachname"_s,
                u"FahrschuelerSpitzname"_s, u"FahrschuelerGeburtsdatum"_s, u"Klasse"_s,
                u"IsTheoriepruefung"_s, u"IsPraxispruefung"_s, u"IsTeilpruefungPF"_s, u"IsTeilpruefungAH"_s,
                u"IsTeilpruefungVT"_s, u"Ergebnis"_s, u"Bemerkung"_s } },
        { "completion report row", &TRDOPruefungAusbildungsabschluss::staticMetaObject,
            &TPerObjAbs::staticMetaObject,
            { u"FahrschuelerVorname"_s, u"FahrschuelerNachname"_s, u"FahrschuelerSpitzname"_s,
                u"FahrschuelerGeburtsdatum"_s, u"Abschlussdatum"_s, u"Klassen"_s } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DeclaredProperties(*c.cls, *c.base), c.expected);
    }
}

// Filter values 1 to 5 map to the one-letter kinds stored with an exam, anything else to an empty
// code. The top bit is ignored: 129 is 128 + 1 and gives "T", 133 is 128 + 5 and gives "V", while
// 255 leaves 127, which is out of range.
TEST(Antrag, ExamKindFilterCodes)
{
    const struct
    {
        quint8 filter;
        const char *code;
    } cases[] = {
        { 0, "" },
        { 1, "T" },
        { 2, "P" },
        { 3, "F" },
        { 4, "A" },
        { 5, "V" },
        { 6, "" },
        { 129, "T" },
        { 133, "V" },
        { 255, "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(PruefartFilterToCode(c.filter), QString::fromLatin1(c.code));
    }
}

// Rows belong together when training OID and class agree, with upper and lower case of the class
// treated alike. The first, third and fifth rows form one group, so five rows become three: B, BE
// and the other training's B.
TEST(Antrag, ProposalRowsOfATrainingAndClassAreMerged)
{
    TRDOPruefungsvorschlagList list;
    const struct
    {
        const char *oid;
        const char *klasse;
        char art;
        const char *bemerkung;
    } rows[] = {
        { "A000000000000001", "B", 'T', "a" },
        { "A000000000000001", "BE", 'P', "" },
        { "A000000000000001", "b", 'P', "" },
        { "A000000000000002", "B", 'T', "fremd" },
        { "A000000000000001", "B", 'T', "c" },
    };
    for (const auto &r : rows) {
        auto *row = new TRDOPruefungsvorschlag;
        row->OID().SetAsString(QString::fromLatin1(r.oid));
        row->SetKlasse(QString::fromLatin1(r.klasse));
        row->SetIsTheoriepruefung(r.art == 'T');
        row->SetIsPraxispruefung(r.art == 'P');
        row->SetBemerkung(QString::fromLatin1(r.bemerkung));
        list.Add(row);
    }
    list.MergeDuplicates();
    ASSERT_EQ(list.Count(), 3);
    const TRDOPruefungsvorschlag &b = *list.Items(0);
    // Theory comes from the first row and practical from the third, so the flags are combined
    // rather than overwritten. The third row's empty remark adds no separator between "a" and "c".
    EXPECT_TRUE(b.IsTheoriepruefung());
    EXPECT_TRUE(b.IsPraxispruefung());
    EXPECT_EQ(b.Bemerkung(), u"a  ::  c"_s);
    EXPECT_EQ(list.Items(1)->Klasse(), u"BE"_s);
    EXPECT_EQ(list.Items(2)->Bemerkung(), u"fremd"_s);

    TRDOPruefungsvorschlag name;
    name.SetFahrschuelerVorname(u"Max"_s);
    name.SetFahrschuelerNachname(u"Muster"_s);
    name.SetFahrschuelerSpitzname(u"Mu"_s);
    // The full name is composed from the three parts when asked for; no setter for it is called.
    EXPECT_EQ(name.FahrschuelerName(), u"Muster, Max (Mu)"_s);
}

// MergeClasses groups by training alone and unites the class sets, so four rows become two.
TEST(Antrag, CompletionRowsCollectTheClassesOfATraining)
{
    TRDOPruefungAusbildungsabschlussList list;
    // Naming std::pair on the first element fixes the element type, which lets the remaining
    // braces go without it.
    for (auto [oid, klasse] : { std::pair { "A000000000000001", KlasseBE }, { "A000000000000002", KlasseB },
             { "A000000000000001", KlasseB }, { "A000000000000001", 18 } }) {
        auto *row = new TRDOPruefungAusbildungsabschluss;
        row->OID().SetAsString(QString::fromLatin1(oid));
        row->SetKlasse(static_cast<quint8>(klasse));
        // SetKlasse stores the single class of the row, AddKlasse puts it into the set that
        // Klassen prints. The row gets both before it is merged.
        row->AddKlasse(klasse);
        list.Add(row);
    }
    list.MergeClasses();
    ASSERT_EQ(list.Count(), 2);
    // Class 18 is Mofa and still comes first, so the text does not follow the numbers.
    EXPECT_EQ(list.Items(0)->Klassen(), u"Mofa, B, BE"_s); // catalogue order
    EXPECT_EQ(list.Items(1)->Klassen(), u"B"_s);
    TRDOPruefungAusbildungsabschluss row;
    row.AddKlasse(40);
    // A class number too high for the set is dropped and leaves it empty.
    EXPECT_EQ(row.KlassenSet(), 0u);
}

// Adds helpers that store the smallest data the lists need. Each returns or takes the training's
// OID as text, which is what links exams and lessons to a learner.
class AntragDB : public AusbildungFixture
{
protected:
    // An active or passive training of a new learner.
    QString Ausbildung(const QString &nachname, bool aktiv = true)
    {
        TFahrschueler f;
        f.SetVorname(u"Max"_s);
        f.SetNachname(nachname);
        f.SetGeburtsdatum(EncodeDate(2006, 7, 1));
        // The learner is saved before the training, so the record that the training's OID refers
        // to already exists. First name and birth date are the same for every learner, and later
        // expectations rely on them.
        f.Save();
        TAusbildung a;
        a.SetFahrschuelerOID(f.OIDAsString());
        a.SetAktiv(aktiv);
        a.Save();
        return a.OIDAsString();
    }
    // The kind is one of the letters the filter maps to, and "O" as the result marks an open exam.
    // The class defaults to B and the remark to empty.
    void Pruefung(const QString &ausbildung, TDateTime datum, const char *art, const char *ergebnis,
        int klasse = KlasseB, const QString &bemerkung = {})
    {
        TPruefungstermin p;
        p.SetAusbildungOID(ausbildung);
        p.SetDatum(datum);
        p.SetPruefart(QString::fromLatin1(art));
        p.SetErgebnis(QString::fromLatin1(ergebnis));
        p.SetKlasse(klasse);
        p.SetBemerkung(bemerkung);
        p.Save();
    }
};

TEST_F(AntragDB, ApplicationsOfAPeriod)
{
    const QString ausbildung = Ausbildung(u"Muster"_s);
    // The four dates sit around the edges of March: the day before, the first day, the last day at
    // midnight and the last day at nine. Only the middle two are expected in the list.
    for (TDateTime abgabe : { EncodeDate(2024, 2, 29), EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31),
             EncodeDateTime(2024, 3, 31, 9, 0) }) {
        TLandratsamtsantrag antrag;
        // The default is a fixed day, the same one a new proposal list has as its DatumVon below.
        EXPECT_EQ(antrag.Abgabedatum(), EncodeDate(2024, 3, 15));
        EXPECT_EQ(antrag.Genehmigungsdatum(), 0) << "not approved until it is";
        EXPECT_FALSE(antrag.Genehmigt());
        antrag.SetAusbildungOID(ausbildung);
        antrag.SetKlassen((1 << KlasseB) | (1 << KlasseBE));
        antrag.SetAbgabedatum(abgabe);
        antrag.SetBemerkung(u"Eilt"_s);
        antrag.Save();
    }
    TLandratsamtsantragList list;
    list.SetDatumVon(EncodeDate(2024, 3, 1));
    list.SetDatumBis(EncodeDate(2024, 3, 31));
    list.Read();
    ASSERT_EQ(list.Count(), 2); // both ends without time; a time of day on the last day is after it
    TLandratsamtsantrag &a = *list.Items(0);
    EXPECT_EQ(a.Klassen(), 96);
    EXPECT_EQ(a.Bemerkung(), u"Eilt"_s);
    EXPECT_FALSE(a.Genehmigt()); // stored as the empty date
    EXPECT_EQ(a.Caption(), u"Muster, Max"_s); // the cached trainings and learners read on first use
    // An unknown training gives an empty caption instead of an error, but saving is refused. The
    // query then confirms that the failed save left no row behind.
    a.SetAusbildungOID(u"FFFFFFFFFFFFFFFF"_s);
    EXPECT_EQ(a.Caption(), QString());
    EXPECT_THROW(a.Save(), Exception) << "it names no training";
    EXPECT_EQ(Scalar(u"select count(*) from LANDRATSAMTSANTRAG where AUSBILDUNG_OID = 'FFFFFFFFFFFFFFFF'"_s),
        u"0"_s);
    // Deletion also goes through Save, and it succeeds although the object still names the unknown
    // training. One of the four stored applications is gone afterwards.
    a.SetDeleted(true);
    a.Save();
    EXPECT_EQ(Count(u"LANDRATSAMTSANTRAG"_s), 3);
}

// The list has one row per day with the number of open exams on it. 5 March has three theory and
// one practical, hence 4, 3 and 1 for the filters. 6 March 2024 has only an exam with result "B"
// and so gets no row.
TEST_F(AntragDB, ProposalsCountOpenExamsPerDay)
{
    const QString ausbildung = Ausbildung(u"Muster"_s);
    const TDateTime maerz5 = EncodeDate(2024, 3, 5), maerz6 = EncodeDate(2024, 3, 6);
    for (int i = 0; i < 3; ++i)
        Pruefung(ausbildung, maerz5, "T", "O");
    Pruefung(ausbildung, maerz5, "P", "O");
    Pruefung(ausbildung, maerz6, "T", "B");
    Pruefung(ausbildung, EncodeDate(2026, 3, 6), "T", "O"); // outside the range

    const struct
    {
        const char *name;
        quint8 filter;
        int anzahl;
    } cases[] = {
        { "every kind", 0, 4 },
        { "theory", 1, 3 },
        { "practical", 2, 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TPruefungsvorschlagList list;
        EXPECT_EQ(list.DatumVon(), EncodeDate(2024, 3, 15));
        list.SetDatumVon(EncodeDate(2024, 3, 1));
        list.SetDatumBis(EncodeDate(2026, 3, 1)); // the dialog reads two years ahead
        list.SetPruefartFilter(c.filter);
        list.Read();
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.Items(0)->Datum(), maerz5);
        EXPECT_EQ(list.Items(0)->Anzahl(), c.anzahl);
    }
}

TEST_F(AntragDB, ReportListsOfAnExamDay)
{
    // Zimmer is created before Adler so that sorting by surname can't be confused with the order
    // of insertion.
    const QString zimmer = Ausbildung(u"Zimmer"_s);
    const QString adler = Ausbildung(u"Adler"_s);
    const QString passiv = Ausbildung(u"Berger"_s, false);
    const TDateTime tag = EncodeDate(2024, 4, 2);
    Pruefung(zimmer, tag, "T", "O", KlasseB, u"Brille"_s);
    Pruefung(zimmer, tag, "T", "O", KlasseBE);
    Pruefung(adler, tag, "V", "O");
    // Open and on the right day, but the training is passive, so neither report may show it.
    Pruefung(passiv, tag, "T", "O");
    Pruefung(adler, tag, "T", "B");
    auto theorie = [&](const QString &ausbildung, TDateTime datum) {
        TTheorieunterricht t;
        t.SetAusbildungOID(ausbildung);
        t.SetDatum(datum);
        t.Save();
    };
    // Two lessons, so that the completion date has to be the later one, 20 March at 18:30.
    theorie(zimmer, EncodeDateTime(2024, 3, 1, 18, 30));
    theorie(zimmer, EncodeDateTime(2024, 3, 20, 18, 30));

    TRDOPruefungsvorschlagList vorschlag;
    vorschlag.SetDatum(tag);
    vorschlag.Read();
    ASSERT_EQ(vorschlag.Count(), 3); // open exams of active trainings, by surname
    EXPECT_EQ(vorschlag.Items(0)->FahrschuelerNachname(), u"Adler"_s);
    EXPECT_TRUE(vorschlag.Items(0)->IsTeilpruefungVT());
    EXPECT_FALSE(vorschlag.Items(0)->IsTheoriepruefung());
    // A report row carries the OID of the training, not of the exam. The merge methods depend on
    // that.
    EXPECT_EQ(vorschlag.Items(0)->OID().AsString(), adler);
    EXPECT_EQ(vorschlag.Items(1)->FahrschuelerGeburtsdatum(), EncodeDate(2006, 7, 1));
    // Both rows belong to Zimmer, and the order between them is not fixed, so the classes are
    // sorted before comparing.
    QStringList klassen { vorschlag.Items(1)->Klasse(), vorschlag.Items(2)->Klasse() };
    klassen.sort();
    EXPECT_EQ(klassen, (QStringList { u"B"_s, u"BE"_s }));
    EXPECT_EQ(vorschlag.Items(1)->Ergebnis(), u"O"_s);

    TRDOPruefungAusbildungsabschlussList abschluss;
    abschluss.SetDatum(tag);
    abschluss.Read();
    EXPECT_EQ(abschluss.Count(), 0); // kind 0 matches no exam
    abschluss.SetPruefart(1);
    // The list is emptied before it is read again with the new kind.
    abschluss.Clear();
    abschluss.Read();
    // Both are Zimmer's open theory exams, for B and BE. Adler's are of another kind or no longer
    // open.
    ASSERT_EQ(abschluss.Count(), 2);
    abschluss.MergeClasses();
    ASSERT_EQ(abschluss.Count(), 1);
    EXPECT_EQ(abschluss.Items(0)->FahrschuelerNachname(), u"Zimmer"_s);
    EXPECT_EQ(abschluss.Items(0)->Abschlussdatum(), EncodeDateTime(2024, 3, 20, 18, 30));
    EXPECT_EQ(abschluss.Items(0)->Klassen(), u"B, BE"_s);

    // Adler now has an open theory exam but still no lesson. The row must appear all the same,
    // which gives three unmerged rows: one for Adler and two for Zimmer.
    Pruefung(adler, tag, "T", "O");
    TRDOPruefungAusbildungsabschlussList ohneTheorie;
    ohneTheorie.SetDatum(tag);
    ohneTheorie.SetPruefart(1);
    ohneTheorie.Read();
    ASSERT_EQ(ohneTheorie.Count(), 3);
    EXPECT_EQ(ohneTheorie.Items(0)->FahrschuelerNachname(), u"Adler"_s);
    EXPECT_EQ(ohneTheorie.Items(0)->Abschlussdatum(), 0); // no theory lesson yet
}
