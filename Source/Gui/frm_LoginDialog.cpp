/*
 * Checks a chosen user and password and hands the result to the user manager. ShowStep reads the
 * users and fills the combo box and FItems in parallel, so that a position in one is the same
 * position in the other. The OK button leads to btnOkClick, which either logs in or passes through
 * refuse, and refuse keeps the dialog open. FItems only borrows the users; the list in Benutzer is
 * what the dialog owns.
 */
#include "Gui/frm_LoginDialog.h"

#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_BVBenutzerBOM.h"
#include "Models/u_BenutzerManager.h"
#include "Models/u_InstallationBOM.h"
#include "Platform/Persistence/Log.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

TfrmLoginDialog::TfrmLoginDialog(QWidget *owner)
    : TBaseForm(owner)
    , cbBenutzer(new TcxComboBox(this))
    , edtLoginName(new TcxTextEdit(this))
    , btnOk(new TcxButton(u"&Ok"_s, this))
    , btnCancel(new TcxButton(u"&Abbruch"_s, this))
{
    setObjectName(u"frmLoginDialog"_s);
    setWindowTitle(u"Passwort Dialog"_s);
    cbBenutzer->setObjectName(u"cbBenutzer"_s);
    cbBenutzer->SetDropDownListStyle(lsFixedList);
    cbBenutzer->SetImmediatePost(true);
    edtLoginName->setObjectName(u"edtLoginName"_s);
    edtLoginName->SetPasswordMode(true);
    btnOk->setObjectName(u"btnOk"_s);
    btnOk->setDefault(true);
    btnOk->setFixedSize(90, 25);
    // btnOkClick never sets mrOk itself: success relies on this result of the button, and refuse
    // takes it back with mrNone.
    btnOk->ModalResult = mrOk;
    btnOk->OnClick = [this] { btnOkClick(); };
    btnCancel->setObjectName(u"btnCancel"_s);
    btnCancel->setFixedSize(90, 25);
    btnCancel->ModalResult = mrCancel;
    btnCancel->SetCancel(true);

    auto b = CreateLayoutControl(this);
    b->BeginFrame();
    lblBenutzer = b->AddItem(cbBenutzer, u"Benutzername:"_s).ControlWidth(180).Item()->CaptionLabel();
    lblLoginName = b->AddItem(edtLoginName, u"Passwort:"_s).ControlWidth(180).Item()->CaptionLabel();
    b->EndGroup();
    b->AddFormBar({}, { btnOk, btnCancel }, 0, 0).EndGroup();
    b->FormAutoSize();
    setTabOrder(cbBenutzer, edtLoginName);
}

TfrmLoginDialog::~TfrmLoginDialog() = default;

void TfrmLoginDialog::FormCreate()
{
    SetPosition(poMainFormCenter);
    Benutzer = std::make_unique<TBenutzerList>();
}

void TfrmLoginDialog::ShowStep()
{
    TBaseForm::ShowStep();
    // Emptied before the list is read again, so that no pointer to a user of an earlier read
    // remains.
    FItems.clear();
    QStringList names;
    RunGuarded([this] { Benutzer->Read(); });
    // the empty first entry is the master administrator
    FItems << nullptr;
    names << QString();
    for (int i = 0; i < Benutzer->Count(); ++i) {
        // An inactive user is left out of both lists alike. With A active, B inactive and C
        // active, FItems holds nullptr, A, C, and combo row 2 is C.
        TBenutzer *user = Benutzer->GetItems(i);
        if (!user->Aktiv())
            continue;
        FItems << user;
        names << user->Anmeldename();
    }
    cbBenutzer->SetItems(names);
    cbBenutzer->SetItemIndex(0);
    cbBenutzer->Combo()->setCurrentIndex(0);
    cbBenutzer->setFocus();
}

TBenutzer *TfrmLoginDialog::UserAt(int index) const
{
    // An index outside the list also gives nullptr, the same answer as for the master
    // administrator, so callers must check the range themselves where the difference matters.
    return FItems.value(index);
}

void TfrmLoginDialog::refuse(const QString &message, QWidget *focus)
{
    SetFormModalResult(this, mrNone);
    ShowMessageDlg(message, mtError, mbOK);
    if (focus == edtLoginName)
        edtLoginName->SelectAll();
    focus->setFocus();
}

void TfrmLoginDialog::btnOkClick()
{
    edtLoginName->PostEditValue();
    const QString password = edtLoginName->Text();
    // by position: two users may share a login name, and the master entry's text is empty
    const int index = cbBenutzer->Combo()->currentIndex();
    if (index < 0 || index >= FItems.size()) {
        refuse(u"Es wurde kein Benutzername eingegeben!"_s, cbBenutzer);
        return;
    }
    TBenutzer *user = FItems.at(index);
    if (!user) {
        if (CheckMasterPasswort(password))
            BenutzerManager().LoginMasterAdmin();
        else
            refuse(u"Falsches Passwort!"_s, edtLoginName);
        return;
    }
    // Rights and checksum come before the password, so a record that fails either is refused
    // whatever was typed. The focus then goes to the user, as another password would not help.
    if (!user->HasBenutzerrecht()) {
        refuse(u"Kein gültiges Benutzerrecht vorhanden!\r\nDie Anmeldung wird abgebrochen..."_s, cbBenutzer);
        return;
    }
    if (!user->IsPruefsummeGueltig()) {
        refuse(u"Der Datensatz wurde manipuliert!\r\nDie Anmeldung wird abgebrochen..."_s, cbBenutzer);
        return;
    }
    if (!user->CheckPasswort(password)) {
        refuse(u"Falsches Passwort!"_s, edtLoginName);
        return;
    }
    BenutzerManager().Login(user);
    // a digest of the earlier unsalted form is replaced now that the password is known
    try {
        // The login is already done here. A failed save is logged and does not undo it, and the
        // next login can try the renewal again.
        if (user->UpgradePasswortHash(password))
            user->Save();
    } catch (const Exception &e) {
        LogError(u"Passwort-Hash von %1 nicht erneuert: %2"_s.arg(user->Anmeldename(), e.Message()));
    }
}
