// What exchanged records name of other rows: an export brings the named rows along, an import
// stores a named row before the rows naming it, takes from the file the named rows of types not
// imported, and leaves out, with a line for the user, a record whose named row is nowhere.
#include "ExchangeTestSupport.h"

#include "GuiTestSupport.h"
#include "Platform/Widgets/u_MessageWindow.h"

using namespace Qt::StringLiterals;

namespace {

// The types of the view "Ausbildung".
constexpr std::initializer_list<int> AusbildungView { 120, 175, 121, 122, 123, 124, 125, 111, 112, 113, 115 };

class ExchangeReferences : public ExchangeFixture
{
protected:
    /// A training at branch A with what it names: the branch, its learner, its kind, its price
    /// list, an exam before an examiner and a lesson with an instructor.
    void TrainingWithItsNames()
    {
        Exec(u"insert into FAHRSCHULE (OID, NAME) values (:P1, 'Filiale Nord')"_s, { BranchA });
        Exec(u"insert into PREIS_PREISLISTE (OID, NAME) values ('A000000000000A01', 'Preise 2027')"_s);
        Exec(u"insert into PREIS_PREISLISTE (OID, NAME) values ('A000000000000A02', 'Preise alt')"_s);
        Exec(u"insert into AUSBILDUNGSART (OID, NAME) values ('A000000000000B01', 'Normal')"_s);
        Exec(u"insert into FAHRPRUEFER (OID, NACHNAME) values ('A000000000000C01', 'Brückner')"_s);
        Exec(u"insert into FAHRLEHRER (OID, NACHNAME) values ('A000000000000C02', 'Öztürk')"_s);
        Exec(
            u"insert into FAHRSCHUELER (OID, NACHNAME, FAHRSCHULE_OID) values ('A000000000000D01', 'Weiß', :P1)"_s,
            { BranchA });
        Exec(u"insert into AUSBILDUNG (OID, FAHRSCHULE_OID, FAHRSCHUELER_OID, AUSBILDUNGSART_OID, "
             u"PREISLISTE_OID) "
             "values ('A000000000000E01', :P1, 'A000000000000D01', 'A000000000000B01', 'A000000000000A01')"_s,
            { BranchA });
        Exec(u"insert into PRUEFUNGSTERMIN (OID, AUSBILDUNG_OID, FAHRPRUEFER_OID, DATUM) "
             "values ('A000000000000F01', 'A000000000000E01', 'A000000000000C01', '2027-03-01')"_s);
        Exec(u"insert into PRAXISFAHRSTUNDE (OID, AUSBILDUNG_OID, FAHRLEHRER_OID, DATUM, DAUER) "
             "values ('A000000000000F11', 'A000000000000E01', 'A000000000000C02', '2027-02-01', 45)"_s);
    }
    static void Select(TExportManager &manager, std::initializer_list<int> codes)
    {
        for (int code : codes)
            manager.FindItem(code)->IncSelectCount();
    }
    static std::string shown(const ScopedMessagePresenter &messages)
    {
        QStringList texts;
        for (const MessageRequest &r : messages.Requests())
            texts << r.Text;
        return texts.join(u'\n').toStdString();
    }
    /// The OIDs of the rows of table.
    QString Rows(const QString &table) { return Scalar(u"select list(trim(OID), ',') from %1"_s.arg(table)); }
};

// Branch A sends the view "Ausbildung", which names a branch, a price list and an examiner of
// types it does not send; branch B has none of them and imports the same view. The training,
// its lesson and its exam arrive with the rows they name, and only with those: the price list no
// record names stays at A. A named row that B holds already is B's: its own version stays.
TEST_F(ExchangeReferences, AnExportBringsAlongTheRowsItsRecordsNameAndTheImportTakesThem)
{
    TrainingWithItsNames();
    TExportManager exporter;
    const QByteArray file = ExportFrom(exporter, AusbildungView);
    SwitchToBranchB();
    Exec(u"insert into FAHRPRUEFER (OID, NACHNAME) values ('A000000000000C01', 'Brückner-Süd')"_s);
    TExportManager importer;
    Select(importer, AusbildungView);
    ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
    ASSERT_EQ(Import(importer, file), 0) << shown(messages);
    EXPECT_TRUE(messages.Requests().isEmpty());

    const struct
    {
        const char *table;
        QString rows;
    } expected[] = {
        { "AUSBILDUNG", u"A000000000000E01"_s },
        { "PRAXISFAHRSTUNDE", u"A000000000000F11"_s },
        { "PRUEFUNGSTERMIN", u"A000000000000F01"_s },
        { "FAHRSCHULE", BranchA },
        { "PREIS_PREISLISTE", u"A000000000000A01"_s },
        { "FAHRPRUEFER", u"A000000000000C01"_s },
    };
    for (const auto &e : expected) {
        SCOPED_TRACE(e.table);
        EXPECT_EQ(Rows(QString::fromLatin1(e.table)), e.rows);
    }
    EXPECT_EQ(Scalar(u"select NAME from FAHRSCHULE"_s), u"Filiale Nord"_s);
    EXPECT_EQ(Scalar(u"select NACHNAME from FAHRPRUEFER"_s), u"Brückner-Süd"_s);
    EXPECT_EQ(Scalar(u"select PREISLISTE_OID from AUSBILDUNG"_s), u"A000000000000A01"_s);
}

// A file that does not carry a row its records name (a file of an earlier build), which the
// database does not hold either: that record, and the records naming it, are left out and named
// to the user; the rest of the file is stored. A kind of training, which the exchange order
// brings after the trainings, is stored before them.
TEST_F(ExchangeReferences, ARecordWhoseNamedRowIsNowhereIsLeftOutWithTheRecordsNamingIt)
{
    TrainingWithItsNames();
    Exec(u"insert into AUSBILDUNG (OID, FAHRSCHUELER_OID, AUSBILDUNGSART_OID) "
         "values ('A000000000000E02', 'A000000000000D01', 'A000000000000B01')"_s);
    Exec(u"insert into PRAXISFAHRSTUNDE (OID, AUSBILDUNG_OID, FAHRLEHRER_OID, DATUM, DAUER) "
         "values ('A000000000000F12', 'A000000000000E02', 'A000000000000C02', '2027-02-02', 45)"_s);
    TExportFileHeader header;
    header.FormatVersion = 1;
    header.Expiry = Today();
    header.Recipients = { BranchB };
    TExchangeEntries entries { { u"Header"_s, header.Save() } };
    // without the branch, the price list and the examiner
    for (int code : { 111, 112, 120, 175, 121, 123 })
        entries.push_back({ u"DF%1"_s.arg(code), FullEntry(code) });
    const QByteArray file = Sealed(BuildExchangeArchive(entries));
    SwitchToBranchB();
    Exec(u"insert into FAHRSCHULE (OID) values (:P1)"_s, { BranchA }); // the branch B knows
    TExportManager importer;
    Select(importer, AusbildungView);
    ScopedMessagePresenter messages([](const MessageRequest &r) {
        EXPECT_EQ(r.DefaultButton, mrOk);
        return mrOk;
    });
    ASSERT_EQ(Import(importer, file), 0) << shown(messages);

    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(messages.Requests()[0].Icon, mtWarning);
    EXPECT_EQ(messages.Requests()[0].Text,
        u"Einige Datensätze wurden nicht importiert: Sie verweisen auf Einträge, die weder die Datei noch "
        u"die "
        u"Datenbank enthält.\r\n"
        u"Ausbildungen: 1 (verweisen auf fehlende Preislisten)\r\n"
        u"Fahrstunden: 1 (verweisen auf fehlende Ausbildungen)\r\n"
        u"Prüfungstermine: 1 (verweisen auf fehlende Fahrprüfer)"_s)
        << shown(messages);
    EXPECT_EQ(Rows(u"AUSBILDUNG"_s), u"A000000000000E02"_s);
    EXPECT_EQ(Rows(u"PRAXISFAHRSTUNDE"_s), u"A000000000000F12"_s);
    EXPECT_EQ(Rows(u"PRUEFUNGSTERMIN"_s), QString());
    EXPECT_EQ(Rows(u"AUSBILDUNGSART"_s), u"A000000000000B01"_s);
    EXPECT_EQ(Rows(u"FAHRSCHUELER"_s), u"A000000000000D01"_s);

    // the same file again: what is stored is equal, what is left out is left out again
    ASSERT_EQ(Import(importer, file), 0);
    EXPECT_EQ(messages.Requests().size(), 2);
    EXPECT_EQ(Rows(u"AUSBILDUNG"_s), u"A000000000000E02"_s);
}

} // namespace
