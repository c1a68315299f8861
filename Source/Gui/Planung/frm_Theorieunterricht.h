#pragma once
// One theory lesson with its participants: branch, date, topic, duration and instructor,
// and every training that may attend, checked when it attended. OK writes the
// participants' rows to match, all in one transaction.
#include "Gui/Stammdaten/u_StammdatenDialog.h"

class QLabel;
class TtiVTListView;

class TfrmTheorieunterricht : public TfrmStammdatenDialog
{
    Q_OBJECT
public:
    explicit TfrmTheorieunterricht(QWidget *owner = nullptr);
    ~TfrmTheorieunterricht() override;

    /// The lesson event: a lesson without training; its participants are the trainings
    /// that hold the same lesson.
    void SetDataObject(QObject *value) override;
    void SetReadOnly(bool value) override;
    /// Date, topic, a checked participant, duration and instructor; all errors together.
    bool ValidateInput() override;
    /// Validates, then makes the participants' rows match; a failed save keeps the dialog open.
    void OkClick() override;

    /// The number of checked participants.
    int CheckedCount() const;
    /// The attendance list (report 15200) of the checked participants, after validation.
    void ShowAnwesenheitsliste();

    TcxLookupComboBox *lcbFahrschule;
    TcxTIDateEdit *dedDatum;
    TcxLookupComboBox *lcbTheoriethema;
    TcxTISpinEdit *speDauer;
    TcxLookupComboBox *lcbFahrlehrer;
    TtiVTListView *vlvTeilnehmer;
    QLabel *lblAusgewaehlt;
    QAction *actAlleMarkieren;
    QAction *actMarkierungAufheben;
    TcxButton *btnPreview;

protected:
    void FormCreate() override;

private:
    /// The topic's classes filter instructors and participants; the participants are
    /// checked when they hold the edited lesson.
    void themaChanged();
    void updateDauerColor();
    void updateCount();
    int klassenFilter() const;

    std::unique_ptr<TPerObjList> FFahrlehrer; // the instructors offered, not owned
    std::unique_ptr<TPerObjList> FTeilnehmer; // the trainings offered, not owned
};
