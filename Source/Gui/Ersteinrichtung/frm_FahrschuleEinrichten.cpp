/*
 * Asks for the school's name and address in a modal form and stores them for the whole
 * installation. Execute decides from the options whether the form is needed at all. The
 * constructor ties the editors to a TWSDFahrschule object, and OkClick moves the typed values
 * through that object: post, check, save, close.
 */
#include "Gui/Ersteinrichtung/frm_FahrschuleEinrichten.h"

#include "Core/u_Options.h"
#include "Gui/Customs/frm_CustomSimpleDialog.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Gui/Ersteinrichtung/u_ErsteinrichtungWSD.h"

#include <QLabel>

using namespace Qt::StringLiterals;

TfrmFahrschuleEinrichten::TfrmFahrschuleEinrichten(QWidget *owner)
    : TfrmCustomDialog(owner)
    , lblHinweis(new QLabel(u"Für diese Installation sind Name und Anschrift der Fahrschule noch nicht "
                            u"eingetragen. Sie stehen im Briefkopf der Ausbildungsverträge, Rechnungen und "
                            u"Bescheinigungen und im Titel des Programms."_s))
    , Editoren(ClientArea())
    , btnOk(AddStripButton(
          u"btnOk"_s, u"&Ok"_s, [this] { OkClick(); }, true))
    , Daten(new TWSDFahrschule(this))
{
    setWindowTitle(u"Fahrschule einrichten"_s);
    btnCancel->setText(u"&Abbruch"_s);
    lblHinweis->setObjectName(u"lblHinweis"_s);
    lblHinweis->setWordWrap(true);
    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(lblHinweis, {}).ControlWidth(420);
    b->AddSeparator();
    Editoren.AddTo(*b);
    b->EndGroup();
    b->FormSizeable();
    // Daten read the stored identity in its own constructor, so there are values to bind by now.
    Editoren.Bind(Daten);
}

TfrmFahrschuleEinrichten::~TfrmFahrschuleEinrichten() = default;

void TfrmFahrschuleEinrichten::FormCreate()
{
    StorePlacementIn(u"FahrschuleEinrichten"_s);
}

bool TfrmFahrschuleEinrichten::Execute()
{
    // A name of nothing but spaces counts as missing. False is also returned after a cancel, so
    // callers can't tell "not needed" from "refused".
    if (!GetOptions().FahrschuleName().trimmed().isEmpty())
        return false;
    return ExecuteModal<TfrmFahrschuleEinrichten>(nullptr, false) == mrOk;
}

void TfrmFahrschuleEinrichten::OkClick()
{
    // Posting comes first because CollectProblems and SaveData read Daten, not the editors.
    if (TcxCustomEdit *invalid = PostOwnedEditValues(this)) {
        ShowEditorError(invalid);
        return;
    }
    const QStringList problems = Daten->CollectProblems();
    if (!problems.isEmpty()) {
        TMessageWindow msg;
        msg.AddLine(QString::fromUtf16(InputErrorHeader));
        for (const QString &problem : problems)
            msg.AddBullet(problem);
        msg.ShowError();
        Editoren.edtName->setFocus();
        return;
    }
    Daten->SaveData(); // a failure raises: the button shows its message, the dialog stays open
    // Reached only when SaveData returned normally, so mrOk means that the identity is stored.
    SetModalResult(mrOk);
}
