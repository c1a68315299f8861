#pragma once
// The edit dialog of one appointment: subject, begin and end with their times, a remark.
// "Ganztägig" is not stored: it stands for both times being no time.
#include "Gui/Customs/cxTIEdits.h"
#include "Gui/Customs/frm_CustomSimpleDialog.h"

class TdxLayoutItem;
class TTermin;

class TfrmTermin : public TfrmCustomSimpleDialog
{
    Q_OBJECT
public:
    explicit TfrmTermin(QWidget *owner = nullptr);

    /// Inherited (the copy), then the editors bound and "Ganztägig" from the two times.
    void SetDataObject(QObject *value) override;
    /// The subject must not be empty, the end not before the begin.
    bool ValidateInput() override;

    TcxTITextEdit *edtBetreff;
    TcxTIDateEdit *edtBeginnDatum;
    TcxTITimeEdit *edtBeginnZeit;
    TcxTIDateEdit *edtEndeDatum;
    TcxTITimeEdit *edtEndeZeit;
    TcxCheckBox *chkGanztaegig;
    TcxTIMemo *memBemerkung;

protected:
    void FormCreate() override;

private:
    TTermin *copy() const;
    void edtBeginnDatumChanged();
    void chkGanztaegigChanged();
    void showTimes(bool visible);

    TdxLayoutItem *FBeginnZeitItem = nullptr;
    TdxLayoutItem *FEndeZeitItem = nullptr;
};
