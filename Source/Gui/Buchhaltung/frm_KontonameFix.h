#pragma once
// Composes the name of a learner account whose full caption is longer than an account name
// may be: the last name stays, the second part is the user's to shorten.
#include "Gui/Customs/frm_CustomDialog.h"
#include "Platform/Widgets/Edits.h"

#include <QLabel>

class TPerObjAbs;

class TfrmKontonameFix : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TfrmKontonameFix(QWidget *owner = nullptr);
    /// The learner: last name and first name (with the nickname in brackets) go into the editors.
    void SetDataObject(QObject *value) override;

    /// The name the two parts make now.
    QString CandidateName() const;
    /// The composed name after "Übernehmen".
    const QString &Kontoname() const { return FKontoname; }

    /// Runs the dialog on the learner; true with name on "Übernehmen".
    static bool Execute(const TPerObjAbs *fahrschueler, QString &name);

    TcxTextEdit *edtNachname;
    TcxTextEdit *edtVorname;
    QLabel *lblInfo;
    TcxButton *btnOk;

private:
    /// The count of letters left (or too many) and the state of "Übernehmen".
    void updateInfo();
    QString FKontoname;
};

/// Lets the learner-account naming of the data model ask the user through this dialog.
void InstallKontonameDialog();
