#include "../Stammdaten/StammdatenTestSupport.h"

#include "Core/u_FileUtils.h"
#include "Gui/Leitfaden/frm_LeitfadenErledigt.h"
#include "Gui/Leitfaden/frm_LeitfadenVorlage.h"
#include "Gui/Leitfaden/frm_LeitfadenVorlageDesign.h"
#include "Gui/Leitfaden/frm_LeitfadenVorlageList.h"
#include "Gui/Leitfaden/u_LeitfadenManager.h"
#include "LayoutCheck.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_LeitfadenBOM.h"
#include "Models/u_LeitfadenLayout.h"
#include "Models/u_MainBOM.h"
#include "Platform/Persistence/Visitor.h"
#include "Platform/Rtl/IniFile.h"
#include "QuestionDefaults.h"

#include <QLabel>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

constexpr int KlasseB = 5;

class Leitfaden : public StammdatenFixture
{
protected:
    void SetUp() override
    {
        StammdatenFixture::SetUp();
        SetClock([] { return EncodeDateTime(2026, 12, 14, 9, 0); });
        storeFahrschuleUndArt();
        GetOptions().SetDefaultLeitfaden({});
        Mueller = store<TFahrlehrer>([](TFahrlehrer &f) {
            f.SetNachname(u"Müller"_s);
            f.SetVorname(u"Jo"_s);
            f.SetKlassen(1 << KlasseB);
        });
        const QString schueler = store<TFahrschueler>([](TFahrschueler &f) {
            f.SetVorname(u"Anna"_s);
            f.SetNachname(u"Äbele"_s);
            f.SetGeburtsdatum(EncodeDate(2008, 2, 29));
        });
        Anna = store<TAusbildung>([&](TAusbildung &a) {
            a.SetFahrschuleOID(Fahrschule);
            a.SetFahrschuelerOID(schueler);
            a.SetAusbildungsartOID(Art);
            a.SetKlassenBeantragt(1 << KlasseB);
        });
    }
    void TearDown() override
    {
        SetClock({});
        StammdatenFixture::TearDown();
    }
    /// Names the node in the stage/point dialog that action opens, and confirms it.
    void addNode(TfrmLeitfadenVorlageDesign &d, TAction *action, const QString &name)
    {
        const int shown = withDialog<TfrmLeitfadenVorlageDesignPunkt>([&] { action->Execute(); },
            [&](TfrmLeitfadenVorlageDesignPunkt &p) {
                TypeInto(p.edtName, name);
                p.btnOk->Click();
            });
        EXPECT_EQ(shown, 1);
        d.ActionList->UpdateActions();
    }
    /// Opens the progress dialog through the guide menu's item and runs drive on it.
    void openErledigt(const QString &menuItem, const std::function<void(TfrmLeitfadenErledigt &)> &drive)
    {
        TfrmMain main;
        main.UpdateActions();
        int shown = 0;
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            if (auto *selection = qobject_cast<TfrmLeitfadenSelection *>(&dialog)) {
                selection->btnOk->Click();
                return;
            }
            auto *d = qobject_cast<TfrmLeitfadenErledigt *>(&dialog);
            ASSERT_TRUE(d) << dialog.metaObject()->className();
            ++shown;
            drive(*d);
        });
        main.ClickMenuItem(menuItem);
        EXPECT_EQ(shown, 1);
    }
    /// The default guide: the stage "Grundstufe" with four points.
    void storeGrundstufe()
    {
        TLeitfadenLayoutNode grund;
        grund.OID = u"S000000000000001"_s;
        grund.Name = u"Grundstufe"_s;
        for (const QString &name : { u"Anfahren"_s, u"Bremsen"_s, u"Lenken"_s, u"Schalten"_s }) {
            TLeitfadenLayoutNode p;
            p.OID = u"P0000000000000"_s + QString::number(grund.Children.size() + 10);
            p.Knotentyp = 1;
            p.Name = name;
            grund.Children << p;
        }
        const QString oid = store<TLeitfaden>([](TLeitfaden &l) { l.SetName(u"Grundfahraufgaben"_s); });
        TLeitfaden l;
        l.SetOIDAsString(oid);
        l.SetLayoutSourceBytes(TLeitfadenLayout::Write({ grund }, false));
        l.SetObjectState(posUpdate);
        l.UpdateLayoutSource();
        GetOptions().SetDefaultLeitfaden(oid);
    }
    /// Clicks a cell of the row, then F2 opens its editor (if it has one). A click into the
    /// selected row waits the double-click time before it edits, and the view ignores F2
    /// until then, as a user's F2 right after the click.
    static void editCell(QTreeWidget *tree, QTreeWidgetItem *item, int column)
    {
        const QRect cell = tree->visualRect(tree->indexFromItem(item, column));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::keyClick(tree, Qt::Key_F2);
    }
    /// A second learner in training for B.
    void storeBen()
    {
        const QString schueler = store<TFahrschueler>([](TFahrschueler &f) {
            f.SetVorname(u"Ben"_s);
            f.SetNachname(u"Özdemir"_s);
        });
        store<TAusbildung>([&](TAusbildung &a) {
            a.SetFahrschuleOID(Fahrschule);
            a.SetFahrschuelerOID(schueler);
            a.SetAusbildungsartOID(Art);
            a.SetKlassenBeantragt(1 << KlasseB);
        });
    }
    static QTreeWidgetItem *row(const QTreeWidget *tree, const QString &name)
    {
        QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree));
        for (; *it; ++it)
            if ((*it)->text(0) == name)
                return *it;
        return nullptr;
    }

    /// Another workstation stores the template's layout as one stage of that name, on a connection
    /// of its own.
    void storeLayoutElsewhere(const QString &oid, const QString &stufe)
    {
        TLeitfadenLayoutNode node;
        node.OID = u"S0000000000000E1"_s;
        node.Name = stufe;
        TLeitfaden layout;
        layout.SetLayoutSourceBytes(TLeitfadenLayout::Write({ node }, false));
        Exec(u"update LEITFADEN set LAYOUTSOURCE = :P1 where OID = :P2"_s,
            { layout.GetLayoutSourceEncoded(), oid });
    }
    /// Opens "Leitfaden / Vorlagendesign..." and clicks "Vorlage bearbeiten" on the template clicks
    /// times; gives the stages each designer shown showed. In the first, the other workstation
    /// stores the layout of the stage "Aufbaustufe", then change acts and OK is clicked; any later
    /// one is left with "Abbruch".
    QList<QStringList> designWhileStoredElsewhere(
        const QString &oid, int clicks, const std::function<void(TfrmLeitfadenVorlageDesign &)> &change)
    {
        QList<QStringList> shown;
        openList<TfrmLeitfadenVorlageList>(u"btnLeitfaden_Vorlage"_s, [&](TfrmLeitfadenVorlageList &list) {
            list.vlvList->SelectByOID(oid, false);
            list.ActionList->UpdateActions();
            for (int click = 0; click < clicks; ++click)
                withDialog<TfrmLeitfadenVorlageDesign>([&] { list.actEditVorlage->Execute(); },
                    [&](TfrmLeitfadenVorlageDesign &d) {
                        shown << stages(d.vstLeitfaden);
                        if (shown.size() > 1) {
                            d.btnCancel->Click();
                            return;
                        }
                        storeLayoutElsewhere(oid, u"Aufbaustufe"_s);
                        d.ActionList->UpdateActions();
                        change(d);
                        d.btnOk->Click();
                    });
        });
        return shown;
    }
    /// The stages of the stored layout.
    static QStringList storedStages(const QString &oid)
    {
        TLeitfaden stored;
        stored.SetOIDAsString(oid);
        stored.ReadLayoutSource();
        QStringList names;
        for (const TLeitfadenLayoutNode &node : TLeitfadenLayout::Read(stored.LayoutSourceBytes()))
            names << node.Name;
        return names;
    }
    /// The stages the designer shows.
    static QStringList stages(const QTreeWidget *tree)
    {
        QStringList names;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            names << tree->topLevelItem(i)->text(0);
        return names;
    }

    QString Mueller, Anna;
};

} // namespace

// A new database has no guide: "Leitfaden..." says over its empty list how one is made.
TEST_F(Leitfaden, WithoutAGuideTheChoiceSaysHowToMakeOne)
{
    for (const bool mitLeitfaden : { false, true }) {
        SCOPED_TRACE(mitLeitfaden ? "with a guide" : "without a guide");
        if (mitLeitfaden)
            storeGrundstufe();
        TfrmMain main;
        main.UpdateActions();
        int shown = 0;
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            auto *selection = qobject_cast<TfrmLeitfadenSelection *>(&dialog);
            ASSERT_TRUE(selection) << dialog.metaObject()->className();
            ++shown;
            EXPECT_EQ(selection->vlvList->RowCount(), mitLeitfaden ? 1 : 0);
            EXPECT_EQ(selection->lblKeinLeitfaden->isVisible(), !mitLeitfaden);
            EXPECT_EQ(selection->lblKeinLeitfaden->text(),
                u"Es gibt noch keinen Leitfaden.\n\nLegen Sie unter \"Leitfaden\" - \"Leitfaden / "
                u"Vorlagendesign...\" einen Leitfaden an."_s);
        });
        main.ClickMenuItem(u"btnLeitfaden_Formular"_s);
        EXPECT_EQ(shown, 1);
    }
}

TEST_F(Leitfaden, ATemplateIsDesignedAndAsDefaultRecordsTheDonePointsOfALearner)
{
    InstallStandardBerichte();
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    QString oid;
    openList<TfrmLeitfadenVorlageList>(u"btnLeitfaden_Vorlage"_s, [&](TfrmLeitfadenVorlageList &list) {
        EXPECT_EQ(list.windowTitle(), u"Übersicht Leitfaden"_s);
        withDialog<TfrmLeitfadenVorlage>([&] { list.actAddItem->Execute(); },
            [&](TfrmLeitfadenVorlage &d) {
                d.btnOk->Click(); // no name
                ASSERT_FALSE(Texts(messages).isEmpty());
                EXPECT_TRUE(
                    Texts(messages).last().contains(u"Das Eingabefeld \"Name\" darf nicht leer sein."_s));
                TypeInto(d.edtName, u"Klasse B"_s);
                d.btnOk->Click();
            });
        ASSERT_EQ(list.vlvList->RowCount(), 1);
        oid = list.vlvList->ObjectAt(0)->OID().AsString();
        list.vlvList->SetFocusedObject(list.vlvList->ObjectAt(0));
        list.ActionList->UpdateActions();
        withDialog<TfrmLeitfadenVorlageDesign>([&] { list.actEditVorlage->Execute(); },
            [&](TfrmLeitfadenVorlageDesign &d) {
                d.ActionList->UpdateActions();
                EXPECT_FALSE(d.actAddPunkt->isEnabled()); // no row yet
                addNode(d, d.actAddStufe, u"Grundstufe"_s);
                addNode(d, d.actAddPunkt, u"Überholen"_s);
                addNode(d, d.actAddPunkt, u"Einfädeln"_s);
                addNode(d, d.actAddStufe, u"Aufbaustufe"_s);
                // the second point moves before the first
                d.vstLeitfaden->setCurrentItem(row(d.vstLeitfaden, u"Einfädeln"_s));
                d.ActionList->UpdateActions();
                ASSERT_TRUE(d.actUp->isEnabled());
                d.actUp->Execute();
                EXPECT_TRUE(LayoutProblems(&d).isEmpty()) << LayoutProblems(&d).join(u"\n"_s).toStdString();
                EXPECT_EQ(ToolBarGaps(&d), QStringList());
                // the menu's caption; the tool bar's button takes its own access key
                EXPECT_EQ(d.actAddPunkt->text(), u"&Ausb.punkt hinzufügen..."_s);
                EXPECT_EQ(qobject_cast<QToolButton *>(d.tbToolbar->widgetForAction(d.actAddPunkt))->text(),
                    u"Ausb.punkt &hinzufügen..."_s);
                SaveShot(&d, u"LeitfadenVorlageDesign"_s);
                d.btnPreview->Click();
                d.btnOk->Click();
                EXPECT_EQ(d.ModalResult(), mrOk);
            });
        ASSERT_EQ(FServices->Shown.size(), 1);
        const QString vorlage = PdfText(PdfOf(FServices->Shown.last().Report));
        EXPECT_TRUE(vorlage.contains(u"Einfädeln"_s) && vorlage.contains(u"Klasse B"_s))
            << vorlage.toStdString();

        // the check box makes it the default guide; unticking the default leaves it ticked
        EXPECT_EQ(ToolBarGaps(&list), QStringList());
        TObjectListModel *model = list.vlvList->Model();
        model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        model->setData(model->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
        EXPECT_EQ(model->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    });
    EXPECT_EQ(GetOptions().DefaultLeitfaden(), oid);
    TLeitfaden stored;
    stored.SetOIDAsString(oid);
    stored.Read();
    stored.ReadLayoutSource();
    const QList<TLeitfadenLayoutNode> nodes = TLeitfadenLayout::Read(stored.LayoutSourceBytes());
    ASSERT_EQ(nodes.size(), 2);
    ASSERT_EQ(nodes[0].Children.size(), 2);
    EXPECT_EQ(nodes[0].Name, u"Grundstufe"_s);
    EXPECT_EQ(nodes[0].Children[0].Name, u"Einfädeln"_s);
    EXPECT_EQ(nodes[0].Children[1].Knotentyp, 1);
    const QString ueberholen = nodes[0].Children[1].OID;

    // The done points of the learner, through "Leitfaden...".
    openErledigt(u"btnLeitfaden_Formular"_s, [&](TfrmLeitfadenErledigt &d) {
        ChooseLookup(d.lcbAusbildung, u"Äbele, Anna"_s);
        ASSERT_NE(row(d.vstLeitfaden, u"Überholen"_s), nullptr);
        ChooseLookup(d.lcbFahrlehrer, u"Müller, Jo"_s);
        row(d.vstLeitfaden, u"Überholen"_s)->setCheckState(0, Qt::Checked);
        EXPECT_EQ(row(d.vstLeitfaden, u"Überholen"_s)->text(1), u"14.12.2026"_s);
        EXPECT_EQ(row(d.vstLeitfaden, u"Grundstufe"_s)->checkState(0), Qt::PartiallyChecked);
        EXPECT_TRUE(LayoutProblems(&d).isEmpty()) << LayoutProblems(&d).join(u"\n"_s).toStdString();
        SaveShot(&d, u"LeitfadenErledigt"_s);
        EXPECT_TRUE(d.btnTake->isEnabled());
        d.btnTake->Click();
        EXPECT_FALSE(d.btnTake->isEnabled());
        d.btnCancel->Click();
    });
    EXPECT_EQ(Count(u"LEITFADENPUNKT"_s), 1);
    EXPECT_EQ(
        Scalar(u"select FAHRLEHRER_OID from LEITFADENPUNKT where LEITFADENPUNKT_OID = :P1"_s, ueberholen),
        Mueller);

    // Reopened on the default guide: the mark is there and prints.
    openErledigt(u"btnLeitfaden_Standard"_s, [&](TfrmLeitfadenErledigt &d) {
        ChooseLookup(d.lcbAusbildung, u"Äbele, Anna"_s);
        QTreeWidgetItem *punkt = row(d.vstLeitfaden, u"Überholen"_s);
        ASSERT_NE(punkt, nullptr);
        EXPECT_EQ(punkt->checkState(0), Qt::Checked);
        EXPECT_EQ(punkt->text(1), u"14.12.2026"_s);
        EXPECT_EQ(punkt->text(2), u"Müller, Jo"_s);
        d.btnPreview->Click();
        // the print shows the tree again as stored
        punkt = row(d.vstLeitfaden, u"Überholen"_s);
        // unchecking the stored point deletes its row when taken over
        punkt->setCheckState(0, Qt::Unchecked);
        d.btnTake->Click();
        d.btnCancel->Click();
    });
    ASSERT_EQ(FServices->Shown.size(), 2);
    const QString erledigt = PdfText(PdfOf(FServices->Shown.last().Report));
    EXPECT_TRUE(erledigt.contains(u"Klasse B: Äbele, Anna"_s)) << erledigt.toStdString();
    EXPECT_TRUE(erledigt.contains(u"Müller, Jo"_s)) << erledigt.toStdString();
    EXPECT_EQ(Count(u"LEITFADENPUNKT"_s), 0);
}

// "Standard Leitfaden..." follows its template: deleted in the template list, the default is
// cleared and the item disabled; deleted at another workstation, the next click says so and
// clears it.
TEST_F(Leitfaden, ADeletedDefaultTemplateLeavesNoStandardGuide)
{
    const struct
    {
        const char *name;
        bool inDerListe;
        QStringList shown;
    } cases[] = {
        { "deleted in the template list", true,
            { u"Sind Sie sicher, dass Sie den Eintrag löschen wollen?"_s } },
        { "deleted at another workstation", false,
            { u"Der Standard-Leitfaden ist nicht mehr vorhanden."_s } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        storeGrundstufe();
        const QString oid = GetOptions().DefaultLeitfaden();
        FDataBase->RefreshCachedLists(); // as the main window does when it becomes active
        TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
        TfrmMain main;
        main.UpdateActions();
        QAction *standard = main.MenuAction(u"btnLeitfaden_Standard"_s);
        ASSERT_TRUE(standard->isEnabled());
        if (c.inDerListe) {
            ScopedModalPresenter presenter([&](QDialog &dialog) {
                auto *list = qobject_cast<TfrmLeitfadenVorlageList *>(&dialog);
                ASSERT_TRUE(list) << dialog.metaObject()->className();
                list->vlvList->SelectByOID(oid, false);
                list->ActionList->UpdateActions();
                list->actDeleteItem->Execute();
                list->btnCancel->Click();
            });
            main.ClickMenuItem(u"btnLeitfaden_Vorlage"_s);
        } else {
            Exec(u"delete from LEITFADEN where OID = :P1"_s, { oid });
            QStringList opened;
            ScopedModalPresenter presenter([&](QDialog &dialog) {
                opened << QString::fromLatin1(dialog.metaObject()->className());
                dialog.reject();
            });
            standard->trigger();
            EXPECT_EQ(opened, QStringList()) << "no guide to show";
        }
        main.UpdateActions();
        EXPECT_FALSE(standard->isEnabled());
        EXPECT_TRUE(GetOptions().DefaultLeitfaden().isEmpty());
        EXPECT_EQ(Count(u"LEITFADEN"_s), 0);
        EXPECT_EQ(Texts(messages), c.shown);
    }
}

TEST_F(Leitfaden, ACheckedStageStampsItsPointsAndSwitchingTheLearnerAsksFirst)
{
    storeGrundstufe();
    storeBen();
    TQuestionAnswers messages([](const MessageRequest &) { return mrNo; });
    openErledigt(u"btnLeitfaden_Standard"_s, [&](TfrmLeitfadenErledigt &d) {
        ChooseLookup(d.lcbAusbildung, u"Äbele, Anna"_s);
        ChooseLookup(d.lcbFahrlehrer, u"Müller, Jo"_s);
        ASSERT_NE(row(d.vstLeitfaden, u"Grundstufe"_s), nullptr);
        row(d.vstLeitfaden, u"Grundstufe"_s)->setCheckState(0, Qt::Checked);
        for (const QString &name : { u"Anfahren"_s, u"Bremsen"_s, u"Lenken"_s, u"Schalten"_s }) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(row(d.vstLeitfaden, name)->checkState(0), Qt::Checked);
            EXPECT_EQ(row(d.vstLeitfaden, name)->text(1), u"14.12.2026"_s);
            EXPECT_EQ(row(d.vstLeitfaden, name)->text(2), u"Müller, Jo"_s);
        }
        row(d.vstLeitfaden, u"Bremsen"_s)->setCheckState(0, Qt::Unchecked);
        EXPECT_EQ(row(d.vstLeitfaden, u"Grundstufe"_s)->checkState(0), Qt::PartiallyChecked);
        EXPECT_TRUE(row(d.vstLeitfaden, u"Bremsen"_s)->text(1).isEmpty());
        // another learner: asked; No discards the marks
        ChooseLookup(d.lcbAusbildung, u"Özdemir, Ben"_s);
        ASSERT_EQ(Texts(messages).size(), 1);
        EXPECT_EQ(
            Texts(messages).first(), u"Es wurden Daten geändert. Wollen Sie die Änderungen übernehmen?"_s);
        EXPECT_EQ(row(d.vstLeitfaden, u"Grundstufe"_s)->checkState(0), Qt::Unchecked);
        EXPECT_FALSE(d.btnTake->isEnabled());
        d.btnCancel->Click();
    });
    EXPECT_EQ(Count(u"LEITFADENPUNKT"_s), 0);
}

// Date and instructor of a done point are changed in their cells with the keyboard; a point
// that is not done has no cell editors; leaving the tree keeps the typed date.
TEST_F(Leitfaden, DateAndInstructorOfADonePointAreEditedInTheirCells)
{
    storeGrundstufe();
    const QString schaefer = store<TFahrlehrer>([](TFahrlehrer &f) {
        f.SetNachname(u"Schäfer"_s);
        f.SetVorname(u"Ida"_s);
        f.SetKlassen(1 << KlasseB);
    });
    ScopedMessagePresenter messages([](const MessageRequest &) { return mrNo; });
    openErledigt(u"btnLeitfaden_Standard"_s, [&](TfrmLeitfadenErledigt &d) {
        ShowActive(&d);
        ChooseLookup(d.lcbAusbildung, u"Äbele, Anna"_s);
        ChooseLookup(d.lcbFahrlehrer, u"Müller, Jo"_s);
        QTreeWidget *tree = d.vstLeitfaden;
        QTreeWidgetItem *anfahren = row(tree, u"Anfahren"_s);
        QTreeWidgetItem *bremsen = row(tree, u"Bremsen"_s);
        ASSERT_TRUE(anfahren && bremsen);
        const QRect check = tree->visualItemRect(anfahren);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
            QPoint(tree->visualRect(tree->indexFromItem(anfahren, 0)).left() + 10, check.center().y()));
        ASSERT_EQ(anfahren->checkState(0), Qt::Checked) << "the check box is clicked";
        EXPECT_EQ(anfahren->text(1), u"14.12.2026"_s);

        editCell(tree, bremsen, 1); // not done: no editor
        EXPECT_EQ(d.ActiveEditLink(), nullptr);

        editCell(tree, anfahren, 1);
        auto *datum = qobject_cast<TDatumEditLink *>(d.ActiveEditLink());
        ASSERT_NE(datum, nullptr);
        TypeInto(datum->Edit(), u"03.11.2026"_s);
        QTest::keyClick(KeyTarget(datum->Edit()), Qt::Key_Return);
        QCoreApplication::processEvents(); // the view ends the edit after the editor saw the key
        EXPECT_EQ(d.ActiveEditLink(), nullptr);
        EXPECT_EQ(anfahren->text(1), u"03.11.2026"_s);

        editCell(tree, anfahren, 2);
        auto *fahrlehrer = qobject_cast<TFahrlehrerEditLink *>(d.ActiveEditLink());
        ASSERT_NE(fahrlehrer, nullptr);
        PickByMouse(fahrlehrer->Lookup()->Combo(), u"Schäfer, Ida"_s);
        QTest::keyClick(KeyTarget(fahrlehrer->Lookup()), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(d.ActiveEditLink(), nullptr);
        EXPECT_EQ(anfahren->text(2), u"Schäfer, Ida"_s);

        // a date typed and then the presets clicked: the date is taken, the focus stays there
        editCell(tree, anfahren, 1);
        datum = qobject_cast<TDatumEditLink *>(d.ActiveEditLink());
        ASSERT_NE(datum, nullptr);
        TypeInto(datum->Edit(), u"04.11.2026"_s);
        QWidget *preset = KeyTarget(d.edtDatum);
        QTest::mouseClick(preset, Qt::LeftButton);
        EXPECT_EQ(d.ActiveEditLink(), nullptr);
        EXPECT_EQ(anfahren->text(1), u"04.11.2026"_s);
        EXPECT_TRUE(preset->hasFocus());

        ASSERT_TRUE(d.btnTake->isEnabled());
        QTest::mouseClick(d.btnTake, Qt::LeftButton);
        d.btnCancel->Click();
    });
    EXPECT_EQ(Count(u"LEITFADENPUNKT"_s), 1);
    EXPECT_EQ(Scalar(u"select FAHRLEHRER_OID from LEITFADENPUNKT"_s), schaefer);
    EXPECT_EQ(Scalar(u"select DATUM from LEITFADENPUNKT"_s).left(10), u"04.11.2026"_s);
    // the dialog's place is kept under its form identifier
    EXPECT_TRUE(TIniFile(GetWindowStateFileName()).SectionExists(u"LeitfadenErledigt"_s));
    EXPECT_TRUE(Texts(messages).isEmpty()) << Texts(messages).join(u'|').toStdString();
}

// A date typed into a stored point's cell counts as a change when the close box comes while
// the cell's editor is still open, as when the mouse clicks "Abbruch": the question comes
// first ("Nein" preselected), "Nein" keeps the dialog with the date, which "Übernehmen" stores.
TEST_F(Leitfaden, ADateStillInItsCellIsAskedForByTheCloseBox)
{
    storeGrundstufe();
    QList<MessageRequest> asked;
    ScopedMessagePresenter messages([&](const MessageRequest &r) {
        asked << r;
        return mrNo;
    });
    openErledigt(u"btnLeitfaden_Standard"_s, [&](TfrmLeitfadenErledigt &d) {
        ShowActive(&d);
        ChooseLookup(d.lcbAusbildung, u"Äbele, Anna"_s);
        ChooseLookup(d.lcbFahrlehrer, u"Müller, Jo"_s);
        QTreeWidget *tree = d.vstLeitfaden;
        QTreeWidgetItem *anfahren = row(tree, u"Anfahren"_s);
        ASSERT_TRUE(anfahren);
        ClickCheckOf(tree, anfahren);
        ASSERT_EQ(anfahren->checkState(0), Qt::Checked);
        ClickButton(d.btnTake);
        ASSERT_EQ(Scalar(u"select DATUM from LEITFADENPUNKT"_s).left(10), u"14.12.2026"_s);

        editCell(tree, anfahren, 1);
        auto *datum = qobject_cast<TDatumEditLink *>(d.ActiveEditLink());
        ASSERT_NE(datum, nullptr);
        TypeInto(datum->Edit(), u"05.11.2026"_s);
        ASSERT_TRUE(d.windowHandle());
        d.windowHandle()->close(); // the close box
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(
            asked.first().Text, u"Es wurden Änderungen vorgenommen. Wollen Sie die Änderungen verwerfen?"_s);
        EXPECT_EQ(asked.first().DefaultButton, mrNo);
        ASSERT_TRUE(d.isVisible());
        EXPECT_EQ(anfahren->text(1), u"05.11.2026"_s);
        ClickButton(d.btnTake);
        d.btnCancel->Click();
    });
    EXPECT_EQ(Scalar(u"select DATUM from LEITFADENPUNKT"_s).left(10), u"05.11.2026"_s);
}

// A double click on a point opens "Ausbildungspunkt" with the presets for a point not yet
// done; "Abbruch" leaves the point as it was, OK marks it done with the typed date and the
// chosen instructor, which "Übernehmen" stores; a done point opens with its own values.
TEST_F(Leitfaden, ThePointDialogMarksAPointDoneWithWhatWasEntered)
{
    storeGrundstufe();
    store<TFahrlehrer>([](TFahrlehrer &f) {
        f.SetNachname(u"Schäfer"_s);
        f.SetVorname(u"Ida"_s);
        f.SetKlassen(1 << KlasseB);
    });
    ScopedMessagePresenter messages([](const MessageRequest &) { return mrNo; });
    openErledigt(u"btnLeitfaden_Standard"_s, [&](TfrmLeitfadenErledigt &d) {
        ShowActive(&d);
        ChooseLookup(d.lcbAusbildung, u"Äbele, Anna"_s);
        ChooseLookup(d.lcbFahrlehrer, u"Müller, Jo"_s);
        QTreeWidget *tree = d.vstLeitfaden;
        QTreeWidgetItem *lenken = row(tree, u"Lenken"_s);
        ASSERT_NE(lenken, nullptr);
        const auto doubleClick = [&] {
            const QPoint at = tree->visualRect(tree->indexFromItem(lenken, 0)).center();
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        };
        const struct
        {
            const char *name;
            bool ok;
            Qt::CheckState state;
            QString datum, fahrlehrer;
        } cases[] = {
            { "Abbruch", false, Qt::Unchecked, {}, {} },
            { "OK", true, Qt::Checked, u"02.12.2026"_s, u"Schäfer, Ida"_s },
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            const int shown
                = withDialog<TfrmLeitfadenErledigtPunkt>(doubleClick, [&](TfrmLeitfadenErledigtPunkt &p) {
                      ShowActive(&p);
                      EXPECT_EQ(p.windowTitle(), u"Ausbildungspunkt"_s);
                      EXPECT_EQ(p.edtDatum->Text(), u"14.12.2026"_s) << "the preset date";
                      EXPECT_EQ(p.lcbFahrlehrer->Text(), u"Müller, Jo"_s) << "the preset instructor";
                      TypeInto(p.edtDatum, u"02.12.2026"_s);
                      LeaveEditor(p.edtDatum);
                      ChooseLookup(p.lcbFahrlehrer, u"Schäfer, Ida"_s);
                      ClickButton(c.ok ? p.btnOk : p.btnCancel);
                  });
            EXPECT_EQ(shown, 1);
            EXPECT_EQ(lenken->checkState(0), c.state);
            EXPECT_EQ(lenken->text(1), c.datum);
            EXPECT_EQ(lenken->text(2), c.fahrlehrer);
            EXPECT_EQ(Count(u"LEITFADENPUNKT"_s), 0) << "nothing written before Übernehmen";
        }
        // a done point opens with its own values
        const int shown
            = withDialog<TfrmLeitfadenErledigtPunkt>(doubleClick, [&](TfrmLeitfadenErledigtPunkt &p) {
                  EXPECT_EQ(p.edtDatum->Text(), u"02.12.2026"_s);
                  EXPECT_EQ(p.lcbFahrlehrer->Text(), u"Schäfer, Ida"_s);
                  ClickButton(p.btnCancel);
              });
        EXPECT_EQ(shown, 1);
        ASSERT_TRUE(d.btnTake->isEnabled());
        ClickButton(d.btnTake);
        ClickButton(d.btnCancel);
    });
    EXPECT_EQ(Count(u"LEITFADENPUNKT"_s), 1);
    EXPECT_EQ(Scalar(u"select DATUM from LEITFADENPUNKT"_s).left(10), u"02.12.2026"_s);
    EXPECT_EQ(
        Scalar(u"select f.NACHNAME from LEITFADENPUNKT p join FAHRLEHRER f on f.OID = p.FAHRLEHRER_OID"_s),
        u"Schäfer"_s);
    EXPECT_TRUE(Texts(messages).isEmpty()) << Texts(messages).join(u'|').toStdString();
}

// "Ja" to taking over the marks before another learner, and the save fails: the error shows,
// the learner stays chosen with the marks; once the database takes them, "Übernehmen" stores
// them.
TEST_F(Leitfaden, AFailedSaveAfterJaKeepsTheLearnerAndTheMarks)
{
    storeGrundstufe();
    storeBen();
    Forbid(u"LEITFADENPUNKT"_s, u"insert"_s);
    const int ja = mrYes;
    ScopedMessagePresenter messages(AnswerSaveQuestions(ja));
    openErledigt(u"btnLeitfaden_Standard"_s, [&](TfrmLeitfadenErledigt &d) {
        ChooseLookup(d.lcbAusbildung, u"Äbele, Anna"_s);
        ChooseLookup(d.lcbFahrlehrer, u"Müller, Jo"_s);
        QTreeWidgetItem *anfahren = row(d.vstLeitfaden, u"Anfahren"_s);
        ASSERT_NE(anfahren, nullptr);
        ClickCheckOf(d.vstLeitfaden, anfahren);
        ASSERT_EQ(anfahren->checkState(0), Qt::Checked);

        ChooseLookup(d.lcbAusbildung, u"Özdemir, Ben"_s);
        ASSERT_EQ(Texts(messages).size(), 2) << Texts(messages).join(u'|').toStdString();
        EXPECT_EQ(
            Texts(messages).first(), u"Es wurden Daten geändert. Wollen Sie die Änderungen übernehmen?"_s);
        EXPECT_EQ(messages.Requests().last().Icon, mtError);
        EXPECT_EQ(d.lcbAusbildung->Text(), u"Äbele, Anna"_s);
        anfahren = row(d.vstLeitfaden, u"Anfahren"_s);
        EXPECT_EQ(anfahren->checkState(0), Qt::Checked);
        EXPECT_EQ(anfahren->text(2), u"Müller, Jo"_s);
        EXPECT_TRUE(d.btnTake->isEnabled());
        EXPECT_EQ(Count(u"LEITFADENPUNKT"_s), 0);

        Allow(u"LEITFADENPUNKT"_s);
        d.btnTake->Click();
        EXPECT_EQ(Count(u"LEITFADENPUNKT"_s), 1);
        EXPECT_FALSE(d.btnTake->isEnabled());
        ChooseLookup(d.lcbAusbildung, u"Özdemir, Ben"_s);
        EXPECT_EQ(Texts(messages).size(), 2) << "nothing left to ask";
        EXPECT_EQ(row(d.vstLeitfaden, u"Anfahren"_s)->checkState(0), Qt::Unchecked);
        d.btnCancel->Click();
    });
    EXPECT_EQ(Scalar(u"select count(*) from LEITFADENPUNKT where AUSBILDUNG_OID = :P1"_s, Anna), u"1"_s);
}

// Another workstation stores a layout of the template while the designer is open here; a stage
// added here opens its dialog, and the designer's OK is refused with the message instead of
// storing over the other's layout. "Ja" reads the template again: the designer opens on the
// stored layout.
TEST_F(Leitfaden, ALayoutStoredElsewhereWhileTheDesignerIsOpenIsNotOverwritten)
{
    storeGrundstufe();
    const QString oid = GetOptions().DefaultLeitfaden();
    QStringList asked;
    TQuestionAnswers answers([&](const MessageRequest &r) {
        asked << r.Text;
        return mrYes;
    });
    const QList<QStringList> shown = designWhileStoredElsewhere(
        oid, 1, [&](TfrmLeitfadenVorlageDesign &d) { addNode(d, d.actAddStufe, u"Sonderfahrten"_s); });
    EXPECT_EQ(shown, (QList<QStringList> { { u"Grundstufe"_s }, { u"Aufbaustufe"_s } }));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.at(0).startsWith(ERecordChanged::ChangedMessage())) << asked.at(0).toStdString();
    EXPECT_EQ(storedStages(oid), QStringList { u"Aufbaustufe"_s });
}

// A deletion in the designer is refused because another workstation stored a layout meanwhile;
// "Nein" keeps the emptied tree in the designer, which is then left. "Vorlage bearbeiten" opens
// the designer again on the stored layout, and "Leitfaden / Vorlagendesign..." opens the list again
// without a message.
TEST_F(Leitfaden, AfterARefusedLayoutTheDesignerAndTheListOpenOnWhatIsStored)
{
    storeGrundstufe();
    const QString oid = GetOptions().DefaultLeitfaden();
    QStringList asked;
    TQuestionAnswers answers([&](const MessageRequest &r) {
        asked << r.Text;
        return r.Text.contains(u"neu geladen"_s) ? mrNo : mrYes;
    });
    const QList<QStringList> shown = designWhileStoredElsewhere(oid, 2, [](TfrmLeitfadenVorlageDesign &d) {
        d.vstLeitfaden->setCurrentItem(row(d.vstLeitfaden, u"Grundstufe"_s));
        d.ActionList->UpdateActions();
        d.actDeleteItem->Execute();
    });
    EXPECT_EQ(shown, (QList<QStringList> { { u"Grundstufe"_s }, {}, { u"Aufbaustufe"_s } }));
    ASSERT_EQ(asked.size(), 3) << asked.join(u"\n"_s).toStdString();
    EXPECT_TRUE(asked.at(1).startsWith(ERecordChanged::ChangedMessage())) << asked.at(1).toStdString();
    EXPECT_TRUE(asked.at(2).contains(u"Wollen Sie die Änderungen verwerfen?"_s)) << asked.at(2).toStdString();
    asked.clear();
    openList<TfrmLeitfadenVorlageList>(u"btnLeitfaden_Vorlage"_s,
        [&](TfrmLeitfadenVorlageList &list) { EXPECT_EQ(list.vlvList->RowCount(), 1); });
    EXPECT_EQ(asked, QStringList());
    EXPECT_EQ(storedStages(oid), QStringList { u"Aufbaustufe"_s });
}

namespace {

/// The line of the printed guide that names the point, its blanks folded.
QString printedLine(const QString &text, const QString &punkt)
{
    for (const QString &line : text.split(u'\n'))
        if (line.simplified().startsWith(punkt + u' '))
            return line.simplified();
    return {};
}

} // namespace

// The guide's print shows the marks as stored at the print: another workstation stores,
// changes or deletes a mark, or renames the instructor, while the dialog is open; the paper
// and then the tree show what is stored.
TEST_F(Leitfaden, ThePrintShowsTheMarksStoredAtThePrint)
{
    InstallStandardBerichte();
    storeGrundstufe();
    const QString leitfaden = GetOptions().DefaultLeitfaden();
    const struct
    {
        const char *name;
        QString sql;
        QVariantList params;
        QString punkt;
        QString printed;
        Qt::CheckState shown;
    } cases[] = {
        { "a mark stored elsewhere",
            u"insert into LEITFADENPUNKT (OID, LEITFADEN_OID, LEITFADENPUNKT_OID, AUSBILDUNG_OID, "
            u"FAHRLEHRER_OID, DATUM) values ('00000000000000L2', :P1, 'P000000000000010', :P2, :P3, "
            u"'2026-12-10 00:00:00')"_s,
            { leitfaden, Anna, Mueller }, u"Anfahren"_s, u"Anfahren ja 10.12.2026 Müller, Jo"_s,
            Qt::Checked },
        { "a mark deleted elsewhere", u"delete from LEITFADENPUNKT where OID = '00000000000000L1'"_s, {},
            u"Bremsen"_s, u"Bremsen nein"_s, Qt::Unchecked },
        { "a mark's date changed elsewhere",
            u"update LEITFADENPUNKT set DATUM = '2026-12-11 00:00:00' where OID = '00000000000000L1'"_s, {},
            u"Bremsen"_s, u"Bremsen ja 11.12.2026 Müller, Jo"_s, Qt::Checked },
        { "the instructor renamed elsewhere", u"update FAHRLEHRER set NACHNAME = 'Maier' where OID = :P1"_s,
            { Mueller }, u"Bremsen"_s, u"Bremsen ja 01.12.2026 Maier, Jo"_s, Qt::Checked },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Exec(u"delete from LEITFADENPUNKT"_s);
        Exec(u"update FAHRLEHRER set NACHNAME = 'Müller' where OID = :P1"_s, { Mueller });
        Exec(u"insert into LEITFADENPUNKT (OID, LEITFADEN_OID, LEITFADENPUNKT_OID, AUSBILDUNG_OID, "
             u"FAHRLEHRER_OID, DATUM) values ('00000000000000L1', :P1, 'P000000000000011', :P2, :P3, "
             u"'2026-12-01 00:00:00')"_s,
            { leitfaden, Anna, Mueller });
        FServices->Shown.clear();
        openErledigt(u"btnLeitfaden_Standard"_s, [&](TfrmLeitfadenErledigt &d) {
            ChooseLookup(d.lcbAusbildung, u"Äbele, Anna"_s);
            ASSERT_EQ(row(d.vstLeitfaden, u"Bremsen"_s)->checkState(0), Qt::Checked);
            Exec(c.sql, c.params); // the other workstation
            ClickButton(d.btnPreview);
            EXPECT_EQ(row(d.vstLeitfaden, c.punkt)->checkState(0), c.shown);
            EXPECT_FALSE(d.btnTake->isEnabled());
            ClickButton(d.btnCancel);
        });
        ASSERT_EQ(FServices->Shown.size(), 1);
        const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
        EXPECT_EQ(printedLine(text, c.punkt), c.printed) << text.toStdString();
    }
}

// Marks not taken over are offered before the print: "Nein" prints what is stored and keeps
// the marks on the screen; "Ja" stores them, and the paper shows them.
TEST_F(Leitfaden, UnsavedMarksArePrintedOnlyOnceTakenOver)
{
    InstallStandardBerichte();
    storeGrundstufe();
    int answer = mrNo;
    ScopedMessagePresenter messages(AnswerSaveQuestions(answer));
    openErledigt(u"btnLeitfaden_Standard"_s, [&](TfrmLeitfadenErledigt &d) {
        ChooseLookup(d.lcbAusbildung, u"Äbele, Anna"_s);
        ChooseLookup(d.lcbFahrlehrer, u"Müller, Jo"_s);
        ClickCheckOf(d.vstLeitfaden, row(d.vstLeitfaden, u"Lenken"_s));
        ClickButton(d.btnPreview);
        EXPECT_EQ(row(d.vstLeitfaden, u"Lenken"_s)->checkState(0), Qt::Checked);
        EXPECT_TRUE(d.btnTake->isEnabled());
        answer = mrYes;
        ClickButton(d.btnPreview);
        EXPECT_FALSE(d.btnTake->isEnabled());
        ClickButton(d.btnCancel);
    });
    EXPECT_EQ(Texts(messages),
        QStringList(2, u"Es wurden Daten geändert. Wollen Sie die Änderungen übernehmen?"_s));
    ASSERT_EQ(FServices->Shown.size(), 2);
    const QString nein = PdfText(PdfOf(FServices->Shown.first().Report));
    EXPECT_EQ(printedLine(nein, u"Lenken"_s), u"Lenken nein"_s) << nein.toStdString();
    const QString ja = PdfText(PdfOf(FServices->Shown.last().Report));
    EXPECT_EQ(printedLine(ja, u"Lenken"_s), u"Lenken ja 14.12.2026 Müller, Jo"_s) << ja.toStdString();
    EXPECT_EQ(Count(u"LEITFADENPUNKT"_s), 1);
}

// "Ja" to the question before the print, and the save fails: nothing is printed, the mark stays
// on the screen to be taken over, and the next "Vorschau..." saves and prints it.
TEST_F(Leitfaden, AFailedSaveAfterJaBeforeThePrintPrintsNothingAndKeepsTheMark)
{
    InstallStandardBerichte();
    storeGrundstufe();
    const int ja = mrYes;
    ScopedMessagePresenter messages(AnswerSaveQuestions(ja));
    openErledigt(u"btnLeitfaden_Standard"_s, [&](TfrmLeitfadenErledigt &d) {
        ChooseLookup(d.lcbAusbildung, u"Äbele, Anna"_s);
        ChooseLookup(d.lcbFahrlehrer, u"Müller, Jo"_s);
        ClickCheckOf(d.vstLeitfaden, row(d.vstLeitfaden, u"Lenken"_s));
        {
            TDatabaseOutOfReach server(DatabaseName());
            server.Cut();
            ClickButton(d.btnPreview);
            server.Restore();
        }
        EXPECT_TRUE(FServices->Shown.isEmpty());
        EXPECT_EQ(row(d.vstLeitfaden, u"Lenken"_s)->checkState(0), Qt::Checked);
        EXPECT_TRUE(d.btnTake->isEnabled());
        ClickButton(d.btnPreview);
        EXPECT_FALSE(d.btnTake->isEnabled());
        ClickButton(d.btnCancel);
    });
    const QString frage = u"Es wurden Daten geändert. Wollen Sie die Änderungen übernehmen?"_s;
    EXPECT_EQ(Texts(messages),
        (QStringList { frage, u"Die Verbindung zur Datenbank ist fehlgeschlagen."_s, frage }));
    ASSERT_EQ(FServices->Shown.size(), 1);
    const QString text = PdfText(PdfOf(FServices->Shown.first().Report));
    EXPECT_EQ(printedLine(text, u"Lenken"_s), u"Lenken ja 14.12.2026 Müller, Jo"_s) << text.toStdString();
    EXPECT_EQ(Count(u"LEITFADENPUNKT"_s), 1);
}

// A date still in its cell when "Vorschau..." is pressed without the focus leaving the cell (as
// its letter does) counts as entered: it is offered for saving, and the paper shows it.
TEST_F(Leitfaden, ADateStillInItsCellIsOfferedBeforeThePrint)
{
    InstallStandardBerichte();
    storeGrundstufe();
    const int ja = mrYes;
    ScopedMessagePresenter messages(AnswerSaveQuestions(ja));
    openErledigt(u"btnLeitfaden_Standard"_s, [&](TfrmLeitfadenErledigt &d) {
        ShowActive(&d);
        ChooseLookup(d.lcbAusbildung, u"Äbele, Anna"_s);
        ChooseLookup(d.lcbFahrlehrer, u"Müller, Jo"_s);
        QTreeWidgetItem *anfahren = row(d.vstLeitfaden, u"Anfahren"_s);
        ClickCheckOf(d.vstLeitfaden, anfahren);
        ClickButton(d.btnTake);
        editCell(d.vstLeitfaden, anfahren, 1);
        auto *datum = qobject_cast<TDatumEditLink *>(d.ActiveEditLink());
        ASSERT_NE(datum, nullptr);
        TypeInto(datum->Edit(), u"05.11.2026"_s);
        d.btnPreview->Click();
        EXPECT_EQ(d.ActiveEditLink(), nullptr);
        ClickButton(d.btnCancel);
    });
    EXPECT_EQ(Texts(messages),
        QStringList { u"Es wurden Daten geändert. Wollen Sie die Änderungen übernehmen?"_s });
    ASSERT_EQ(FServices->Shown.size(), 1);
    const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
    EXPECT_EQ(printedLine(text, u"Anfahren"_s), u"Anfahren ja 05.11.2026 Müller, Jo"_s) << text.toStdString();
    EXPECT_EQ(Scalar(u"select DATUM from LEITFADENPUNKT"_s).left(10), u"05.11.2026"_s);
}
