// Every dialog and page the program offers, opened as the user opens it, at its default
// size, with rows of realistic length in its lists: no text outside the window, no cut
// caption, no list column cut beside free width, no covered button, no window larger than
// the screen, no tool-bar button without an image among ones with images.
#include "QuestionDefaults.h"
#include "ShellTestSupport.h"

#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Customs/frm_CustomOutBarDialog.h"
#include "Gui/Customs/frm_CustomTreePaneDialog.h"
#include "Gui/Ersteinrichtung/frm_Ersteinrichtung.h"
#include "Gui/frm_LoginDialog.h"
#include "Gui/frm_Main.h"
#include "LayoutCheck.h"
#include "Models/u_AusbildungKlassen.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_FahrprueferBOM.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_FahrzeugBOM.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_MainBOM.h"
#include "Models/u_PlanungBOM.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/u_MessageWindow.h"
#include "UserActions.h"

#include <QAction>
#include <QDialog>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace Qt::StringLiterals;

namespace {

// Falls back to the class name, so a window without a title still gets a usable part in the path.
QString titleOf(const QWidget &w)
{
    return w.windowTitle().isEmpty() ? QString::fromLatin1(w.metaObject()->className()) : w.windowTitle();
}

// Walks a dialog and collects what it finds instead of asserting, so one run reports the problems
// of all windows together. Inspect checks the dialog and its pages by way of Check; forEachModule
// opens further dialogs from a page and hands them back to Inspect, with the path of that page as
// their parent. The path therefore grows with the depth and tells where a problem was found.
class DialogInspector
{
public:
    // Every problem, under the path of windows and pages it was found on.
    QStringList Problems;
    // The path of each checked window or page. The test searches it at the end to prove that the
    // walk reached the expected places.
    QStringList Seen;
    int Picked = 0; // lookup entries picked with the mouse

    void Check(QWidget &window, const QString &path)
    {
        // layout requests climb one nesting level per pass, then the resizes and the labels'
        // answers to them
        for (int i = 0; i < 40; ++i)
            QCoreApplication::processEvents();
        // Noted before the checks, so a place counts as reached whether or not it has problems.
        Seen << path;
        for (const QString &p : LayoutProblems(&window) + AltLetterClashes(&window) + ToolBarGaps(&window))
            Problems << path + u": "_s + p;
        // Comes after the layout checks, because picking entries changes the texts that they
        // measure. The picture taken next therefore shows the picked entries.
        pickFirstEntries(window, path);
        // The path serves as a file name, so slashes and blanks become underscores: "Info / Info"
        // gives "Info___Info". The copy is needed because replace changes the string in place.
        SaveShot(&window, QString(path).replace(u'/', u'_').replace(u' ', u'_'));
    }

    // The dialog, each of its pages, and the dialogs its pages add items with.
    void Inspect(QDialog &dialog, const QString &parent)
    {
        const QString path = parent.isEmpty() ? titleOf(dialog) : parent + u" / "_s + titleOf(dialog);
        // Covers the dialog as it opens, including the first page of its tabs; that is why the
        // loop over the tabs starts at 1.
        Check(dialog, path);
        for (QTabWidget *tabs : dialog.findChildren<QTabWidget *>()) {
            // findChildren searches the whole tree, so it can also return tabs that are hidden or
            // that sit in a child window. Those are not part of what the user sees in this dialog.
            if (!tabs->isVisible() || tabs->window() != &dialog)
                continue;
            for (int i = 1; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                Check(dialog, path + u" / "_s + tabs->tabText(i).remove(u'&'));
            }
            // Returns to the first page, so the following steps start from the tab the checks
            // began with.
            tabs->setCurrentIndex(0);
        }
        // Dialogs with an out bar or a tree of pages share forEachModule and differ only in how a
        // module is brought up; wizards count their pages instead. A dialog of another kind is
        // finished after its tabs.
        if (auto *outBar = qobject_cast<TfrmCustomOutBarDialog *>(&dialog))
            forEachModule(
                outBar->ModuleManager, [&](TModuleInfo *m) { outBar->ClickItem(m); }, dialog, path);
        else if (auto *treePane = qobject_cast<TfrmCustomTreePaneDialog *>(&dialog))
            forEachModule(
                treePane->ModuleManager,
                [&](TModuleInfo *m) {
                    // by node: several pages share a caption ("Farben")
                    for (QTreeWidgetItemIterator it(treePane->vstNavBar); *it; ++it)
                        if (TfrmCustomTreePaneDialog::NodeModule(*it) == m) {
                            // Selecting the node and then calling ShowFocusedModule brings the
                            // page up at once, so Check does not look at the page before it.
                            treePane->vstNavBar->setCurrentItem(*it);
                            treePane->ShowFocusedModule();
                        }
                },
                dialog, path);
        else if (auto *wizard = qobject_cast<TCustomWizardForm *>(&dialog))
            for (int i = 0; i < wizard->PageCount(); ++i) {
                // The page is ensured before it becomes current, so the index refers to a page
                // that exists. The path counts from one: index 0 is reported as "Seite 1".
                wizard->EnsurePage(i);
                wizard->PageControl->setCurrentIndex(i);
                Check(dialog, path + u" / Seite "_s + QString::number(i + 1));
            }
    }

private:
    // Every lookup the user can open takes the first entry clicked in its open list.
    void pickFirstEntries(QWidget &window, const QString &path)
    {
        for (TcxLookupComboBox *box : window.findChildren<TcxLookupComboBox *>()) {
            // A hidden, disabled or read-only box offers the user no choice, so it can't fail to
            // take one.
            if (!box->isVisible() || !box->isEnabled() || box->ReadOnly())
                continue;
            OpenList(box->Combo());
            // Counted only after opening, because a box may read its entries at that moment. An
            // empty list is no problem of the layout and is passed over.
            if (box->Combo()->count() == 0)
                continue;
            ClickListRow(box->Combo(), 0);
            // Both halves are needed: the value must not be blank, and the text shown must be that
            // of the first row. A box that shows the text without storing a value is caught by the
            // first half, a box that keeps another entry by the second.
            if (box->EditValue().toString().trimmed().isEmpty() || box->Text() != box->Combo()->itemText(0))
                Problems << path + u": "_s + box->objectName()
                        + u" did not take the entry picked in its list"_s;
            // Counts the attempt even when the box did not take the entry. It shows that boxes
            // with entries were met at all; the failures are in Problems.
            ++Picked;
        }
    }

    void forEachModule(TModuleManager *manager, const std::function<void(TModuleInfo *)> &show,
        QDialog &dialog, const QString &path)
    {
        // The modules are gathered before the first one is shown, so the walk over the categories
        // is finished when pages and dialogs start to open.
        QList<TModuleInfo *> modules;
        for (int c = 0; c < manager->CategoryCount(); ++c)
            for (int i = 0; i < manager->GetCategory(c)->ModuleCount(); ++i)
                modules << manager->GetCategory(c)->GetModule(i);
        for (TModuleInfo *module : modules) {
            show(module);
            const QString pagePath = path + u" / "_s + module->Caption;
            Check(dialog, pagePath);
            // Looked at after show, which is what brings up the page; a module that still has no
            // frame offers nothing to operate.
            if (!module->Frame)
                continue;
            // Receives the dialogs that the actions below open and inspects them in the same way,
            // which is where the recursion happens. It lives for one module only, so pagePath
            // always names the page the dialog came from.
            ScopedModalPresenter child([&](QDialog &d) { Inspect(d, pagePath); });
            // the folder choice of the paths of a page
            for (auto *edit : module->Frame->findChildren<TcxButtonEdit *>())
                if (edit->objectName().startsWith(u"edtPrintCopiesFilePath"_s) && edit->OnButtonClick) {
                    // Calls the handler directly with button 1 instead of clicking. One path edit
                    // per page is enough, hence the break.
                    edit->OnButtonClick(1);
                    break;
                }
            auto *list = qobject_cast<TfmCustomListFrame *>(module->Frame.data());
            if (!list)
                continue;
            // a new entry, and the first entry edited
            for (TAction *action : { list->actAddListItem, list->actEditListItem }) {
                // Editing needs a focused row, so the first one is focused just before. With an
                // empty list nothing is focused, and the test on the action below decides whether
                // it runs.
                if (action == list->actEditListItem && list->vlvList->RowCount() > 0)
                    list->vlvList->SetFocusedObject(list->vlvList->ObjectAt(0), true);
                // The state of the actions depends on the focus that was just set; without the
                // update the next test could read the state from before.
                list->UpdateActions();
                if (action->isVisible() && action->isEnabled())
                    action->Execute();
            }
        }
    }
};

class DialogLayout : public ShellDatabaseFixture
{
protected:
    // Rows of realistic length in the lists that the dialogs show: names with umlauts and
    // hyphens, an open exam, a planned lesson of yesterday.
    void seedRows(const QString &fahrschuleOID)
    {
        // Two notations for the same class: teacher, car, examiner and training take a mask, here
        // 1 << fskB, while the exam and the lesson take the plain number fskB.
        const int klasseB = 1 << fskB;
        TFahrlehrer lehrer;
        lehrer.SetVorname(u"Hannelore"_s);
        lehrer.SetNachname(u"Müller-Weiß"_s);
        lehrer.SetGeburtsdatum(EncodeDate(1971, 3, 14));
        lehrer.SetTelefon1(u"0931 4711-23"_s);
        lehrer.SetMobiltelefon(u"0171 2345678"_s);
        lehrer.SetKlassen(klasseB);
        lehrer.Save();
        TFahrzeug golf;
        golf.SetBezeichnung(u"VW Golf Variant Comfortline"_s);
        golf.SetKennzeichen(u"WÜ-LZ 1234"_s);
        golf.SetKlassen(klasseB);
        golf.Save();
        TFahrpruefer pruefer;
        pruefer.SetVorname(u"Friedrich"_s);
        pruefer.SetNachname(u"Schmidt-Bräuninger"_s);
        pruefer.SetGeburtsdatum(EncodeDate(1966, 11, 2));
        pruefer.SetKlassen(klasseB);
        pruefer.Save();
        TAusbildungsart art;
        art.SetName(u"Ersterwerb Klasse B"_s);
        art.SetIsVisibleInFahrausbildung(true);
        art.Save();
        TFahrschueler schueler;
        schueler.SetVorname(u"Maximilian"_s);
        schueler.SetNachname(u"Lüdenscheidt-Schmidt"_s);
        // 29 February is a valid date here because 2008 is a leap year.
        schueler.SetGeburtsdatum(EncodeDate(2008, 2, 29));
        schueler.SetTelefon1(u"0931 55 66 77"_s);
        schueler.SetMobiltelefon(u"0160 98765432"_s);
        schueler.Save();
        TAusbildung ausbildung;
        // From here on rows refer to others by OID, so learner, training type, teacher, car and
        // examiner are saved first, and the training before its exam and lesson.
        ausbildung.SetFahrschuelerOID(schueler.OIDAsString());
        ausbildung.SetFahrschuleOID(fahrschuleOID);
        ausbildung.SetAusbildungsartOID(art.OIDAsString());
        ausbildung.SetKlassenBeantragt(klasseB);
        ausbildung.SetAktiv(true);
        ausbildung.Save();
        TPruefungstermin pruefung;
        pruefung.SetAusbildungOID(ausbildung.OIDAsString());
        pruefung.SetFahrprueferOID(pruefer.OIDAsString());
        // Relative to the current day, so the exam lies a week ahead and the lesson one day back
        // whenever the test runs.
        pruefung.SetDatum(Today() + 7);
        pruefung.SetKlasse(fskB);
        pruefung.SetPruefart(u"T"_s);
        pruefung.SetErgebnis(u"O"_s);
        pruefung.Save();
        TPlanungItemList plan;
        auto *fahrstunde = new TPlanungFahrstundeItem;
        fahrstunde->SetFahrschuleOID(fahrschuleOID);
        fahrstunde->SetFahrlehrerOID(lehrer.OIDAsString());
        fahrstunde->SetAusbildungOID(ausbildung.OIDAsString());
        fahrstunde->SetFahrzeugOID(golf.OIDAsString());
        fahrstunde->SetFahrtart(u"U"_s);
        fahrstunde->SetKlasse(fskB);
        fahrstunde->SetDatum(Today() - 1);
        fahrstunde->SetStart(EncodeTime(9, 30));
        fahrstunde->SetDauer(90);
        plan.Add(fahrstunde);
        plan.Save();
    }
};

} // namespace

TEST_F(DialogLayout, EveryDialogAndPageShowsEveryControlWhole)
{
    // One inspector for the whole test: it gathers the dialogs of the start and those of the menu,
    // and is judged only at the end.
    DialogInspector inspector;
    // Answers every message with cancel, so that none of them blocks the walk and dialogs left
    // after an inspection are not confirmed.
    TQuestionAnswers messages([](const MessageRequest &) { return mrCancel; });
    {
        // The empty parent makes each path start with the title of the dialog. The block ends this
        // presenter before the menu loop sets up its own.
        ScopedModalPresenter presenter([&](QDialog &d) { inspector.Inspect(d, {}); });
        TfrmErsteinrichtung::Execute();
        std::unique_ptr<TfrmLoginDialog> login(TBaseForm::Create<TfrmLoginDialog>());
        ShowModal(*login);
    }

    // a user, so that lists have a row to edit
    TBenutzer benutzer;
    benutzer.SetNachname(u"Weiß"_s);
    benutzer.SetAnmeldename(u"mweiss"_s);
    benutzer.SetPasswortHash(TBenutzer::MakePasswortHash(u"alt"_s, "fixed-salt-16byt", 1000));
    benutzer.OID().GetNextValue();
    // Computed after the values above are set and before Save, so the stored row carries the
    // checksum that belongs to them.
    benutzer.UpdatePruefsumme();
    benutzer.Save();

    // a branch, a training type and a learner with a training, so that lookups have entries
    TFahrschule filiale;
    filiale.SetName(u"Mitte"_s);
    filiale.Save();
    // The shared list may have been read before the branch was saved. It is emptied and read again
    // so that the lookups offer the new row.
    TdmDataBase::Instance()->Cached<TFahrschuleList>()->Clear();
    TdmDataBase::Instance()->Cached<TFahrschuleList>()->Read();
    GetOptions().SetFahrschuleOID(filiale.OIDAsString());
    TAusbildungsart art;
    art.SetName(u"Normal"_s);
    art.SetIsVisibleInFahrausbildung(true);
    art.Save();
    TFahrschueler schueler;
    schueler.SetVorname(u"Anna"_s);
    schueler.SetNachname(u"Berger"_s);
    schueler.Save();
    TAusbildung ausbildung;
    ausbildung.SetFahrschuelerOID(schueler.OIDAsString());
    ausbildung.SetFahrschuleOID(filiale.OIDAsString());
    ausbildung.SetAusbildungsartOID(art.OIDAsString());
    ausbildung.SetKlassenBeantragt(1 << AusbildungKlassen::fskB);
    ausbildung.Save();
    seedRows(filiale.OIDAsString());

    TfrmMain form;
    BenutzerManager().LoginMasterAdmin();
    BenutzerManager().SetLoggedIn(true);
    // Needs the login above: the items take their state from the rights of the current user.
    form.UpdateActions();
    for (const TMainMenuItem &item : MainMenuItems()) {
        // Leaves out entries without a target and those whose function the shell doesn't offer;
        // there is no dialog to expect from them.
        if (!item.Target || !IsShellFunctionAvailable(QString::fromUtf16(item.Target)))
            continue;
        // Strips the marks of the menu, so a caption such as "&Info..." gives the path part
        // "Info".
        const QString caption = QString::fromUtf16(item.Caption).remove(u'&').remove(u"..."_s);
        ScopedModalPresenter presenter([&](QDialog &d) { inspector.Inspect(d, caption); });
        form.ClickMenuItem(QString::fromUtf16(item.Component));
    }
    // Guards against a walk that found no problem because it went nowhere. filter matches parts of
    // a string, so "Info" is also found within a longer path.
    for (const QString &expected :
        { u"Ersteinrichtung"_s, u"Benutzerverwaltung / Rechteverwaltung / Benutzer"_s, u"Einstellungen"_s,
            u"Nachschlagelisten"_s, u"Info"_s })
        EXPECT_TRUE(inspector.Seen.filter(expected).size() > 0) << expected.toStdString();
    // Without at least one pick the check of the lookups would have passed on nothing.
    EXPECT_GT(inspector.Picked, 0);
    // Joins all findings into one message, one per line with its path.
    EXPECT_TRUE(inspector.Problems.isEmpty()) << inspector.Problems.join(u"\n"_s).toStdString();
}
