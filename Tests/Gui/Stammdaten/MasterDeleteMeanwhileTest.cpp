// A master record's delete in its list, decided on nothing naming it: while the user is asked
// whether to delete, another workstation stores a record naming it. "Ja" deletes nothing and
// says what names it now; the record stays in the list and in the database.
#include "StammdatenTestSupport.h"

#include "Gui/Stammdaten/u_StammdatenList.h"
#include "Models/u_MasterRowUses.h"
#include "Models/u_VisitorTemplates.h"

using namespace Qt::StringLiterals;

namespace {

// Plays a race between two workstations once for each kind of master data in a case table. Each
// round inserts a master row, opens its list from the menu and clicks delete. The message handler
// stores the naming row by SQL while the delete question is open, then answers yes. The round then
// expects an error message as the second request, and the row still present in both list and
// table.
class MasterDeleteMeanwhile : public StammdatenFixture
{
};

TEST_F(MasterDeleteMeanwhile, ARecordStoredWhileTheDeleteIsAskedForKeepsTheMasterRecord)
{
    const struct
    {
        const char *Name;
        const char16_t *MenuItem;
        const char16_t *Table;
        const char16_t *Insert; // the master row, :P1 its OID
        const char16_t *Naming; // a row that names it, :P1 its OID
        // Index into the Uses of the master's kind, so it depends on their order there. The
        // planning is use 1 of a vehicle; the other cases take use 0.
        int Use; // of the master's kind
        const char16_t *What = nullptr; // the refusal's words for the two named by trainings
    } cases[] = {
        { "instructor by a lesson", u"btnStammdaten_Fahrlehrer", u"FAHRLEHRER",
            u"insert into FAHRLEHRER (OID, NACHNAME, KLASSEN) values (:P1, 'Öztürk', 32)",
            u"insert into PRAXISFAHRSTUNDE (OID, FAHRLEHRER_OID) values ('NM00000000000001', :P1)", 0 },
        { "examiner by an exam", u"btnStammdaten_Fahrpruefer", u"FAHRPRUEFER",
            u"insert into FAHRPRUEFER (OID, NACHNAME) values (:P1, 'Weber')",
            u"insert into PRUEFUNGSTERMIN (OID, FAHRPRUEFER_OID) values ('NM00000000000001', :P1)", 0 },
        { "vehicle in the planning", u"btnStammdaten_Fahrzeuge", u"FAHRZEUG",
            u"insert into FAHRZEUG (OID, BEZEICHNUNG) values (:P1, 'VW Golf')",
            u"insert into PLANUNG (OID, FAHRZEUG_OID, ITEMTYP) values ('NM00000000000001', :P1, 'F')", 1 },
        { "topic of a theory lesson", u"btnStammdaten_Theoriethemen", u"THEORIETHEMA",
            u"insert into THEORIETHEMA (OID, THEMA, IDXNUMMER) values (:P1, 'Verkehrsverhalten', 1)",
            u"insert into THEORIEUNTERRICHT (OID, THEORIETHEMA_OID) values ('NM00000000000001', :P1)", 0 },
        { "guide by a ticked-off point", u"btnLeitfaden_Vorlage", u"LEITFADEN",
            u"insert into LEITFADEN (OID, NAME) values (:P1, 'Klasse B')",
            u"insert into LEITFADENPUNKT (OID, LEITFADEN_OID) values ('NM00000000000001', :P1)", 0 },
        { "price list of a training", u"btnExtras_Preisverwaltung", u"PREIS_PREISLISTE",
            u"insert into PREIS_PREISLISTE (OID, NAME) values (:P1, 'Preise 2026')",
            u"insert into AUSBILDUNG (OID, PREISLISTE_OID) values ('NM00000000000001', :P1)", 0,
            u"der Preisliste" },
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // "MD" and a number padded with zeros to 14 digits, so the first case gets
        // MD00000000000001, 16 characters like the NM key of the naming rows.
        const QString oid = u"MD%1"_s.arg(++n, 14, 10, QLatin1Char('0'));
        const QString table = QString::fromUtf16(c.Table);
        const TMasterKind &kind = MasterKindOf(table);
        // One counter per use of the kind, all zero but the one the case hits. The expected text
        // is thus built from exactly one naming record.
        QList<qint64> counts(kind.Uses.size(), 0);
        counts[c.Use] = 1;
        const QString refusal = c.What ? UsedMeanwhileMessage(QString::fromUtf16(c.What))
                                       : MasterUsedMeanwhileMessage(kind, MasterUseLines(kind, counts));
        Exec(QString::fromUtf16(c.Insert), { oid });
        TQuestionAnswers messages([&](const MessageRequest &r) {
            if (r.Text == u"Sind Sie sicher, dass Sie den Eintrag löschen wollen?"_s) {
                EXPECT_EQ(r.DefaultButton, mrNo);
                // Runs inside the question, after the list has found no use and before it gets its
                // answer. Stored any earlier, the row would have stopped the delete without a
                // question.
                Exec(QString::fromUtf16(c.Naming), { oid }); // the other workstation, meanwhile
                return mrYes;
            }
            return mrOk;
        });
        openList<TfrmStammdatenList>(QString::fromUtf16(c.MenuItem), [&](TfrmStammdatenList &list) {
            list.vlvList->SelectByOID(oid, false);
            ASSERT_NE(list.vlvList->FocusedObject(), nullptr);
            ClickButton(list.findChild<QAbstractButton *>(u"btnDeleteItem"_s));
            // The question first, the refusal second. A failed ASSERT leaves just this lambda, so
            // the checks after openList still run.
            ASSERT_EQ(messages.Requests().size(), 2);
            EXPECT_EQ(messages.Requests()[1].Text, refusal);
            EXPECT_EQ(messages.Requests()[1].Icon, mtError);
            list.vlvList->SelectByOID(oid, false);
            EXPECT_NE(list.vlvList->FocusedObject(), nullptr);
        });
        EXPECT_EQ(Scalar(u"select count(*) from %1 where OID = :P1"_s.arg(table), { oid }), u"1"_s);
        // Field 2 of the insert split at blanks: "insert", "into", then the table name, such as
        // PRUEFUNGSTERMIN.
        const QString namingTable = QString::fromUtf16(c.Naming).section(u' ', 2, 2);
        Exec(u"delete from %1"_s.arg(namingTable));
    }
}

} // namespace
