#pragma once
// The edit dialog of one task: subject, the day from which it is presented, its due day,
// whether it is done, a remark, and when it was created and changed.
#include "Gui/Customs/cxTIEdits.h"
#include "Gui/Customs/frm_CustomSimpleDialog.h"

#include <QLabel>

class TAufgabe;

class TfrmAufgabe : public TfrmCustomSimpleDialog
{
    Q_OBJECT
public:
    explicit TfrmAufgabe(QWidget *owner = nullptr);

    /// Inherited (the copy), then the editors bound and the created/changed line.
    void SetDataObject(QObject *value) override;
    /// A done task whose contents were changed asks before it is stored; the subject must
    /// not be empty, the presentation not start after the due day. An accepted change of
    /// a stored task gets now as its change time.
    bool ValidateInput() override;

    TcxTITextEdit *edtBetreff;
    TcxTIDateEdit *edtBeginnVorlage;
    TcxTIDateEdit *edtFaelligkeitAm;
    TcxTICheckBox *chkErledigt;
    TcxTIMemo *memBemerkung;
    QLabel *lblInfo;

protected:
    void FormCreate() override;

private:
    TAufgabe *copy() const;
    /// False when the user keeps the dialog open or drops the changes.
    bool confirmChangedDoneTask(const TAufgabe &stored, const TAufgabe &edited);
};
