#pragma once
// The user dialog: names, login name, remark, active flag, the password (twice) and the
// rights profile. The password is stored only as its digest; the editors start with the
// stored digest, so that OK without touching them keeps it.
#include "Gui/Customs/cxTIEdits.h"
#include "Gui/Customs/frm_CustomSimpleDialog.h"

class TBenutzer;

class TfrmBenutzer : public TfrmCustomSimpleDialog
{
    Q_OBJECT
public:
    explicit TfrmBenutzer(QWidget *owner = nullptr);
    /// Inherited (the copy), then the bindings, the stored digest in both password
    /// editors and the profile combo.
    void SetDataObject(QObject *value) override;
    /// Both names empty, no login name or no password: one list of every problem.
    bool ValidateInput() override;
    /// The passwords must agree; a password typed anew becomes the copy's digest.
    void OkClick() override;

    TcxTITextEdit *edtVorname;
    TcxTITextEdit *edtNachname;
    TcxTITextEdit *edtAnmeldename;
    TcxTIMemo *memBemerkung;
    TcxTICheckBox *chkAktiv;
    TcxTextEdit *edtPasswort1;
    TcxTextEdit *edtPasswort2;
    TcxComboBox *cbBenutzerrecht;

protected:
    void FormCreate() override;
    /// The logged-in user can neither deactivate himself nor change his own profile.
    void showEvent(QShowEvent *event) override;

private:
    TBenutzer *copy() const;
    /// What the first password editor showed when the user was set: the digest's text.
    QString FShownPasswort;
};

/// Only the rights profile of a user.
class TfrmBVLinkBenutzerrecht : public TfrmCustomSimpleDialog
{
    Q_OBJECT
public:
    explicit TfrmBVLinkBenutzerrecht(QWidget *owner = nullptr);
    void SetDataObject(QObject *value) override;

    TcxTextEdit *edtName;
    TcxComboBox *cbBenutzerrecht;

protected:
    void FormCreate() override;
};
