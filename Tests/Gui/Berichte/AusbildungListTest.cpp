// The list of trainings as the "Berichte" menu opens it, printed to PDF on a real database.
#include "StammdatenTestSupport.h"

#include "Gui/Berichte/frm_DruckAusbildungList.h"
#include "Models/u_MainBOM.h"
#include "Models/u_RDOAusbildung.h"

using namespace Qt::StringLiterals;

namespace {

// Stores types, learners and trainings for the two tests, which compare the rows built by the
// dialog and the text of the printed list with them.
class AusbildungList : public StammdatenFixture
{
protected:
    // The type is stored as visible and its OID returned, to be handed to ausbildung().
    QString art(const QString &name)
    {
        return store<TAusbildungsart>([&](TAusbildungsart &a) {
            a.SetName(name);
            a.SetIsVisibleInFahrausbildung(true);
        });
    }
    // Stores a learner with the given surname and a training of the given type. With mitSchueler
    // false the training is left behind without a learner.
    void ausbildung(const QString &nachname, const QString &artOID, bool mitSchueler = true)
    {
        const QString schueler = store<TFahrschueler>([&](TFahrschueler &f) {
            f.SetVorname(u"Lea"_s);
            f.SetNachname(nachname);
        });
        store<TAusbildung>([&](TAusbildung &a) {
            a.SetFahrschuelerOID(schueler);
            a.SetAusbildungsartOID(artOID);
        });
        // a training without its learner, as the upgrade leaves one whose learner was gone
        if (!mitSchueler) {
            // The reference is cleared before the learner is deleted. In the other order the
            // training would point to a learner who is gone, or be caught by the delete.
            Exec(u"update AUSBILDUNG set FAHRSCHUELER_OID = null where FAHRSCHUELER_OID = :OID"_s,
                { schueler });
            Exec(u"delete from FAHRSCHUELER where OID = :OID"_s, { schueler });
        }
    }
};

} // namespace

TEST_F(AusbildungList, CheckedTypesPrintGroupedByTypeAndSurname)
{
    InstallStandardBerichte();
    const QString normal = art(u"Normal"_s);
    const QString b17 = art(u"B17"_s);
    const QString umschreibung = art(u"Umschreibung"_s);
    // Stored neither by type nor by surname, so the expected order can only come from FillRows().
    ausbildung(u"Özdemir"_s, normal);
    ausbildung(u"Weiß"_s, b17);
    ausbildung(u"Abel"_s, normal);
    ausbildung(u"D'Angelo"_s, b17);
    ausbildung(u"Nicht gewählt"_s, umschreibung);
    // Its type is ticked below, yet the training is missing from the expected rows: one without a
    // learner is not listed.
    ausbildung(u"Ohne Schüler"_s, normal, false);

    int shown = 0;
    TfrmMain main;
    main.UpdateActions();
    ScopedModalPresenter presenter([&](QDialog &dialog) {
        auto *d = qobject_cast<TfrmDruckAusbildungList *>(&dialog);
        ASSERT_TRUE(d) << dialog.metaObject()->className();
        ++shown;
        EXPECT_EQ(d->windowTitle(), u"Ausbildungen drucken"_s);
        EXPECT_EQ(d->btnCancel->text(), u"&Schließen"_s);
        ASSERT_EQ(d->clbAuswahl->count(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(d->clbAuswahl->Checked(i));

        TPerObjList none;
        d->FillRows(none);
        EXPECT_EQ(none.Count(), 0); // nothing checked: no rows

        // Ticks by the text of the entry, so the test does not depend on the order of the types in
        // the box.
        for (int i = 0; i < 3; ++i)
            d->clbAuswahl->SetChecked(i, d->clbAuswahl->item(i)->text() != u"Umschreibung"_s);
        TPerObjList rows;
        d->FillRows(rows);
        QStringList order;
        for (int i = 0; i < rows.Count(); ++i) {
            const auto *row = rows.ItemAs<TRDOAusbildung>(i);
            order << row->Ausbildungsart() + u' ' + row->SchuelerNachname();
        }
        // Types come in order of name, and surnames in order within each type. Four of the six
        // trainings remain: one has an unticked type, the other no learner.
        EXPECT_EQ(
            order, (QStringList { u"B17 D'Angelo"_s, u"B17 Weiß"_s, u"Normal Abel"_s, u"Normal Özdemir"_s }));
        d->btnPreview->Click();
    });
    main.ClickMenuItem(u"btnBericht_AusbildungList"_s);
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(FServices->Shown.size(), 1);
    const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
    EXPECT_TRUE(text.contains(u"D'Angelo"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Özdemir"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"Nicht gewählt"_s)) << text.toStdString();
    // The D'Angelo of B17 must stand before the Özdemir of Normal in the printed text as well, so
    // the print keeps the grouping of the rows.
    EXPECT_LT(text.indexOf(u"D'Angelo"_s), text.indexOf(u"Özdemir"_s));
}

// The list prints the trainings as they are stored when it is printed: another workstation stored
// a training and renamed a learner while the dialog stood open.
TEST_F(AusbildungList, PrintsWhatIsStoredAtThePrint)
{
    InstallStandardBerichte();
    const QString normal = art(u"Normal"_s);
    ausbildung(u"Abel"_s, normal);
    TfrmMain main;
    main.UpdateActions();
    ScopedModalPresenter presenter([&](QDialog &dialog) {
        auto *d = qobject_cast<TfrmDruckAusbildungList *>(&dialog);
        ASSERT_TRUE(d);
        // Normal is the only type stored, so it is entry 0.
        d->clbAuswahl->SetChecked(0, true);
        // These three statements run while the dialog is open and the type already ticked. Rows
        // collected on opening or on ticking would lack Neumann and still show the old surname.
        Exec(
            u"insert into FAHRSCHUELER (OID, VORNAME, NACHNAME) values ('F000000000000001', 'Lea', 'Neumann')"_s);
        Exec(u"insert into AUSBILDUNG (OID, FAHRSCHUELER_OID, AUSBILDUNGSART_OID) "
             u"values ('A000000000000001', 'F000000000000001', :P1)"_s,
            { normal });
        Exec(u"update FAHRSCHUELER set NACHNAME = 'Abel-Zeller' where NACHNAME = 'Abel'"_s);
        d->btnPreview->Click();
    });
    main.ClickMenuItem(u"btnBericht_AusbildungList"_s);
    ASSERT_EQ(FServices->Shown.size(), 1);
    const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
    EXPECT_TRUE(text.contains(u"Neumann"_s)) << text.toStdString();
    // Only the new name can be checked. Looking for the absence of "Abel" would fail, as it is the
    // beginning of "Abel-Zeller".
    EXPECT_TRUE(text.contains(u"Abel-Zeller"_s)) << text.toStdString();
}
