#pragma once
// The master administrator changes the organisation's master password: the current one, the
// new one twice. Only its digest is stored; the keys of the exchange between the branches and
// the login at the export server change with it, which the dialog asks about first.
#include "Gui/Customs/frm_CustomDialog.h"

class QLineEdit;
class TcxCheckBox;

class TfrmMasterPasswort : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TfrmMasterPasswort(QWidget *owner = nullptr);
    ~TfrmMasterPasswort() override;

    /// Shows the dialog to the master administrator; raises NoAccessMessage for anybody else.
    /// True when the master password was changed.
    static bool Execute();

    QLineEdit *edtBisher;
    QLineEdit *edtPasswort1;
    QLineEdit *edtPasswort2;
    TcxCheckBox *chkPasswortInPlaneText;
    TcxButton *btnOk;

private:
    void OkClick();
    /// The field with the problem focused and its text selected.
    static void FocusField(QLineEdit *edit);
};
