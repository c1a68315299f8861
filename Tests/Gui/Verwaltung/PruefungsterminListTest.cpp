#include "../Stammdaten/StammdatenTestSupport.h"

#include "Gui/Customs/u_ZeitraumBar.h"
#include "Gui/Uebersicht/frm_UebersichtPruefungstermin.h"
#include "Gui/Verwaltung/Pruefungstermin/frm_PruefungsterminList.h"
#include "LayoutCheck.h"
#include "Models/u_FahrprueferBOM.h"
#include "Models/u_MainBOM.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int KlasseB = 5;

class PruefungsterminList : public StammdatenFixture
{
protected:
    void SetUp() override
    {
        StammdatenFixture::SetUp();
        SetClock([] { return EncodeDateTime(2026, 12, 14, 9, 0); });
        storeFahrschuleUndArt();
        Pruefer = store<TFahrpruefer>([](TFahrpruefer &f) {
            f.SetNachname(u"Prüfer"_s);
            f.SetVorname(u"Paul"_s);
        });
        Anna = ausbildung(u"Anna"_s, u"Äbele"_s);
        Ben = ausbildung(u"Ben"_s, u"Özdemir"_s);
        AnnaTheorie = exam(Anna, EncodeDate(2026, 12, 16), u"T"_s, u"O"_s);
        BenPraxis = exam(Ben, EncodeDate(2026, 12, 23), u"P"_s, u"O"_s);
        exam(Ben, EncodeDate(2026, 12, 15), u"T"_s, u"B"_s); // passed: not listed
        AnnaSpaet = exam(Anna, EncodeDate(2027, 1, 20), u"P"_s, u"O"_s);
    }
    void TearDown() override
    {
        SetClock({});
        StammdatenFixture::TearDown();
    }
    QString ausbildung(
        const QString &vorname, const QString &nachname, TDateTime geburt = EncodeDate(2000, 2, 29))
    {
        const QString schueler = store<TFahrschueler>([&](TFahrschueler &f) {
            f.SetVorname(vorname);
            f.SetNachname(nachname);
            f.SetGeburtsdatum(geburt);
            f.SetTelefon1(u"0931 4711"_s);
        });
        return store<TAusbildung>([&](TAusbildung &a) {
            a.SetFahrschuleOID(Fahrschule);
            a.SetFahrschuelerOID(schueler);
            a.SetAusbildungsartOID(Art);
            a.SetKlassenBeantragt(1 << KlasseB);
        });
    }
    QString exam(const QString &ausbildung, TDateTime datum, const QString &art, const QString &ergebnis)
    {
        return store<TPruefungstermin>([&](TPruefungstermin &p) {
            p.SetAusbildungOID(ausbildung);
            p.SetFahrprueferOID(Pruefer);
            p.SetDatum(datum);
            p.SetKlasse(KlasseB);
            p.SetPruefart(art);
            p.SetErgebnis(ergebnis);
        });
    }
    static QStringList oids(const TtiVTListView *list)
    {
        QStringList result;
        for (int row = 0; row < list->RowCount(); ++row)
            result << list->ObjectAt(row)->OID().AsString();
        return result;
    }

    QString Pruefer, Anna, Ben, AnnaTheorie, BenPraxis, AnnaSpaet;
};

} // namespace

TEST_F(PruefungsterminList, ListsTheOpenExamsOfThePeriodAndPrintsThem)
{
    InstallStandardBerichte();
    openList<TfrmPruefungsterminList>(
        u"btnFahrschueler_Pruefungstermine"_s, [&](TfrmPruefungsterminList &list) {
            EXPECT_EQ(list.windowTitle(), u"Übersicht Prüfungstermine"_s);
            EXPECT_EQ(list.pnlZeitraum->cbZeitraum->Text(), u"nächsten 4 Wochen"_s);
            EXPECT_TRUE(LayoutProblems(&list).isEmpty()) << LayoutProblems(&list).join(u"\n"_s).toStdString();
            SaveShot(&list, u"PruefungsterminList"_s);
            EXPECT_EQ(oids(list.vlvList), (QStringList { AnnaTheorie, BenPraxis }));
            const TPerObjAbs *first = list.vlvList->ObjectAt(0);
            const TObjectListModel *m = list.vlvList->Model();
            EXPECT_EQ((QStringList { m->CellText(first, 0), m->CellText(first, 1), m->CellText(first, 2),
                          m->CellText(first, 3), m->CellText(first, 4), m->CellText(first, 6) }),
                (QStringList { u"16.12.2026"_s, u"Äbele, Anna"_s, u"29.02.2000"_s, u"0931 4711"_s, u"B"_s,
                    u"Prüfer, Paul"_s }));
            Choose(list.pnlZeitraum->cbZeitraum, 3); // nächsten 8 Wochen
            EXPECT_EQ(oids(list.vlvList), (QStringList { AnnaTheorie, BenPraxis, AnnaSpaet }));
            Choose(list.pnlZeitraum->cbZeitraum, 0); // nächste Woche
            EXPECT_EQ(oids(list.vlvList), (QStringList { AnnaTheorie }));

            list.ActionList->UpdateActions();
            list.actPrintPreview->Execute();
            ASSERT_EQ(FServices->Shown.size(), 1);
            const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
            EXPECT_TRUE(text.contains(u"14.12.2026 bis 21.12.2026"_s)) << text.toStdString();
            EXPECT_TRUE(text.contains(u"Äbele, Anna"_s)) << text.toStdString();
            EXPECT_FALSE(text.contains(u"Özdemir"_s)) << text.toStdString();
        });
}

TEST_F(PruefungsterminList, AnExamIsEditedAndDeletedThroughTheList)
{
    ScopedMessagePresenter messages([](const MessageRequest &) { return mrYes; });
    openList<TfrmPruefungsterminList>(
        u"btnFahrschueler_Pruefungstermine"_s, [&](TfrmPruefungsterminList &list) {
            list.vlvList->SelectByOID(BenPraxis, false);
            list.ActionList->UpdateActions();
            const int shown = withDialog<TfrmUebersichtPruefungstermin>([&] { list.actEditItem->Execute(); },
                [&](TfrmUebersichtPruefungstermin &d) {
                    TypeInto(d.edtDatum, u"15.12.2026"_s);
                    LeaveEditor(d.edtDatum);
                    d.btnOk->Click();
                });
            EXPECT_EQ(shown, 1);
            EXPECT_TRUE(Texts(messages).isEmpty()) << Texts(messages).join(u"\n"_s).toStdString();
            EXPECT_TRUE(column(u"PRUEFUNGSTERMIN"_s, u"DATUM"_s, BenPraxis).startsWith(u"15.12.2026"_s))
                << column(u"PRUEFUNGSTERMIN"_s, u"DATUM"_s, BenPraxis).toStdString();
            EXPECT_EQ(oids(list.vlvList), (QStringList { BenPraxis, AnnaTheorie }));

            list.vlvList->SelectByOID(AnnaTheorie, false);
            list.ActionList->UpdateActions();
            list.actDeleteItem->Execute();
            EXPECT_EQ(Texts(messages).last(), u"Sind Sie sicher, dass Sie den Eintrag löschen wollen?"_s);
            EXPECT_EQ(Scalar(u"select count(*) from PRUEFUNGSTERMIN where OID = :P1"_s, AnnaTheorie), u"0"_s);
            EXPECT_EQ(oids(list.vlvList), (QStringList { BenPraxis }));
        });
}

TEST_F(PruefungsterminList, ANewExamChoosesItsTrainingAndIsCheckedForDuplicatesAndAge)
{
    const QString cem = ausbildung(u"Cem"_s, u"Jung"_s, EncodeDate(2012, 1, 1));
    const QString dora = ausbildung(u"Dora"_s, u"Neu"_s);
    ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
    openList<
        TfrmPruefungsterminList>(u"btnFahrschueler_Pruefungstermine"_s, [&](TfrmPruefungsterminList &list) {
        const auto choose = [](TcxLookupComboBox *box, const QString &text) {
            box->Combo()->showPopup();
            box->Combo()->hidePopup();
            const int index = box->Combo()->findText(text, Qt::MatchStartsWith);
            ASSERT_GE(index, 0) << text.toStdString();
            box->Combo()->setCurrentIndex(index);
            Q_EMIT box->Combo()->activated(index);
        };
        QString neu;
        const int shown = withDialog<TfrmUebersichtPruefungstermin>([&] { list.actAddItem->Execute(); },
            [&](TfrmUebersichtPruefungstermin &d) {
                EXPECT_TRUE(d.lcbAusbildung->isVisible());
                EXPECT_TRUE(LayoutProblems(&d).isEmpty()) << LayoutProblems(&d).join(u"\n"_s).toStdString();
                SaveShot(&d, u"PruefungsterminNeu"_s);
                d.btnOk->Click();
                ASSERT_FALSE(Texts(messages).isEmpty());
                EXPECT_TRUE(Texts(messages).last().contains(
                    u"Das Eingabefeld \"Fahrschüler\" darf nicht leer sein."_s))
                    << Texts(messages).last().toStdString();

                // Anna is registered for the theory exam of B already.
                choose(d.lcbAusbildung, u"Äbele, Anna"_s);
                EXPECT_EQ(d.cbKlasse->Text(), u"B"_s);
                d.btnOk->Click();
                EXPECT_TRUE(
                    Texts(messages).last().startsWith(u"Für die Klasse haben Sie schon eine Prüfung"_s))
                    << Texts(messages).last().toStdString();
                EXPECT_EQ(d.ModalResult(), mrNone);

                // Cem is too young for any exam of B.
                const qsizetype before = Texts(messages).size();
                choose(d.lcbAusbildung, u"Jung, Cem"_s);
                d.btnOk->Click();
                EXPECT_EQ(d.ModalResult(), mrNone);
                EXPECT_GE(Texts(messages).size(), before);

                choose(d.lcbAusbildung, u"Neu, Dora"_s);
                d.btnOk->Click();
                EXPECT_EQ(d.ModalResult(), mrOk);
            });
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(Scalar(u"select count(*) from PRUEFUNGSTERMIN where AUSBILDUNG_OID = :P1"_s, cem), u"0"_s);
        EXPECT_EQ(
            Scalar(
                u"select count(*) from PRUEFUNGSTERMIN where AUSBILDUNG_OID = :P1 and PRUEFART = 'T' and ERGEBNIS = 'O'"_s,
                dora),
            u"1"_s);
        ASSERT_EQ(list.vlvList->RowCount(), 3);
        EXPECT_EQ(list.vlvList->Model()->CellText(list.vlvList->ObjectAt(0), 1), u"Neu, Dora"_s); // today
    });
}
