/*
 * Lets the master administrator replace the master password. Execute checks the user and the kind
 * of installation before a dialog exists; OkClick then checks the current password, checks the new
 * one, asks for confirmation and saves, in that order. A step that fails returns with the dialog
 * still open, and mrOk is set only after a successful save, which is what Execute reports as true.
 * Without a stored master password the field for the current one is hidden and its check is
 * skipped.
 */
#include "Gui/Berechtigung/frm_MasterPasswort.h"

#include "Core/u_Options.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_BenutzerManager.h"
#include "Models/u_InstallationBOM.h"
#include "Platform/Rest/DBEProtocol.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/Edits.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

// Fields start masked; the check box of the dialog later switches the echo mode of all three
// together.
QLineEdit *passwordEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

// All three fields are created even when no current password is asked for, so the echo mode switch
// and the destructor can treat them alike.
TfrmMasterPasswort::TfrmMasterPasswort(QWidget *owner)
    : TfrmCustomDialog(owner)
    , edtBisher(passwordEdit(u"edtBisher"_s, ClientArea()))
    , edtPasswort1(passwordEdit(u"edtPasswort1"_s, ClientArea()))
    , edtPasswort2(passwordEdit(u"edtPasswort2"_s, ClientArea()))
    , chkPasswortInPlaneText(new TcxCheckBox(u"Passwort im Klartext anzeigen"_s, ClientArea()))
{
    setWindowTitle(u"Master-Passwort ändern"_s);
    chkPasswortInPlaneText->setObjectName(u"chkPasswortInPlaneText"_s);
    connect(chkPasswortInPlaneText, &TcxCheckBox::EditValueChanged, this, [this] {
        const auto mode = chkPasswortInPlaneText->Checked() ? QLineEdit::Normal : QLineEdit::Password;
        for (QLineEdit *edit : { edtBisher, edtPasswort1, edtPasswort2 })
            edit->setEchoMode(mode);
    });
    btnOk = AddStripButton(
        u"btnOk"_s, u"OK"_s, [this] { OkClick(); }, true);
    btnCancel->setText(u"&Abbruch"_s);
    // an installation of an earlier build may have none yet
    const bool gesetzt = !GetOptions().MasterPasswort().isEmpty();

    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    if (gesetzt)
        b->AddItem(edtBisher, u"Bisheriges Master-Passwort:"_s).CaptionWidth(170).ControlWidth(220);
    b->AddItem(edtPasswort1, u"Neues Master-Passwort:"_s).CaptionWidth(170).ControlWidth(220);
    b->AddItem(edtPasswort2, u"Passwort wiederholen:"_s).CaptionWidth(170).ControlWidth(220);
    // The blank caption of the same width lines the check box up with the edit fields above.
    b->AddItem(chkPasswortInPlaneText, u" "_s).CaptionWidth(170).AlignHorz(ahLeft);
    b->EndGroup();
    b->FormAutoSize();
    // More than appearance: OkClick reads this visibility to decide whether the current password
    // must be checked.
    edtBisher->setVisible(gesetzt);
    (gesetzt ? edtBisher : edtPasswort1)->setFocus();
}

TfrmMasterPasswort::~TfrmMasterPasswort()
{
    // the typed passwords leave no copy in the fields' memory
    for (QLineEdit *edit : { edtBisher, edtPasswort1, edtPasswort2 }) {
        QString text = edit->text();
        // QString shares its buffer between copies. The field gives up its reference first,
        // because wiping text while the field still shared it could detach and overwrite just a
        // copy.
        edit->clear();
        SecureClear(text);
    }
}

bool TfrmMasterPasswort::Execute()
{
    if (!BenutzerManager().IsMasterAdmin())
        RaiseNoAccess();
    // a branch that changed it would cut itself off from its organisation
    if (IsFilialeInstallation()) {
        ShowMessageDlg(QString::fromUtf16(MsgMasterPasswortNurZentrale), mtInformation, mbOK);
        return false;
    }
    TfrmMasterPasswort *dialog = Create<TfrmMasterPasswort>();
    return RunModal(dialog, nullptr, false) == mrOk;
}

void TfrmMasterPasswort::FocusField(QLineEdit *edit)
{
    edit->selectAll();
    edit->setFocus();
}

void TfrmMasterPasswort::OkClick()
{
    // isVisibleTo(this) reflects the setVisible call of the constructor and does not depend on the
    // dialog itself being on screen, as isVisible() would.
    const bool gesetzt = edtBisher->isVisibleTo(this);
    if (gesetzt && !CheckMasterPasswort(edtBisher->text())) {
        ShowMessageDlg(u"Das bisherige Master-Passwort ist falsch."_s, mtError, mbOK);
        FocusField(edtBisher);
        return;
    }
    // The problems are collected and shown in one message; the focus goes to the first of the two
    // new fields whichever entry caused them.
    if (const QStringList problems = MasterPasswortProbleme(edtPasswort1->text(), edtPasswort2->text());
        !problems.isEmpty()) {
        TMessageWindow msg;
        msg.AddLine(QString::fromUtf16(InputErrorHeader));
        for (const QString &problem : problems)
            msg.AddBullet(problem);
        msg.ShowError();
        FocusField(edtPasswort1);
        return;
    }
    // Nothing has been written up to here, and any answer but Yes leaves it that way with the
    // dialog still open.
    if (ShowMessageDlg(
            u"Mit dem Master-Passwort ändern sich die Schlüssel, mit denen die Filialen ihre Daten "
            "austauschen, und die Anmeldung am DBE-Server. Die Filialen übernehmen das neue "
            "Master-Passwort mit einer neuen Organisationsdatei (\"lenzora-setup "
            "--organisation-speichern\"), der DBE-Server mit dem neuen Anmelde-Hash "
            "(\"lenzora-setup --dbe-anmeldung\").\r\n\r\n"
            "Wollen Sie das Master-Passwort wirklich ändern?"_s,
            mtConfirmation, mbYes | mbNo, mrNo)
        != mrYes)
        return;
    try {
        SaveMasterPasswort(edtPasswort1->text());
    } catch (const Exception &e) {
        // the stored password stays; the input too, for another try
        ShowMessageDlg(e.Message(), mtError, mbOK);
        return;
    }
    ShowMessageDlg(u"Das Master-Passwort ist geändert."_s, mtInformation, mbOK);
    // Reached only when SaveMasterPasswort returned without raising, so Execute never reports a
    // change that was not stored.
    done(mrOk);
}
