#pragma once
// The login as the user does it: the entry picked, the password typed, OK clicked.
#include "QuestionDefaults.h"
#include "UserActions.h"

#include "Gui/frm_LoginDialog.h"
#include "Models/u_BenutzerManager.h"
#include "Platform/Widgets/Forms.h"

#include <memory>

/// Logs in through the login dialog: the entry of anmeldename (empty: the master
/// administrator's), the password typed, OK clicked; on success the main window's confirmation
/// follows. False when the dialog refused; its message is answered with OK.
inline bool LogInThroughDialog(const QString &anmeldename, const QString &password)
{
    std::unique_ptr<TfrmLoginDialog> dialog(TBaseForm::Create<TfrmLoginDialog>());
    dialog->show();
    dialog->cbBenutzer->SetItemIndex(static_cast<int>(dialog->cbBenutzer->Items().indexOf(anmeldename)));
    TypeInto(dialog->edtLoginName, password);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    if (FormModalResult(dialog.get()) != mrOk)
        return false;
    BenutzerManager().SetLoggedIn(true);
    return true;
}
