#pragma once
// The contact list of learners: the trainings of the chosen branches and training types,
// marked by hand or through the instructors who gave them practical lessons, printed
// with the learners' addresses under a free header text.
#include "Gui/Customs/frm_CustomDialog.h"
#include "Models/u_FahrlehrerZuordnungen.h"

#include <QSet>

class QTreeWidget;
class QTreeWidgetItem;
class TcxCheckComboBox;
class TcxMemo;

class TfrmFahrschuelerKontaktliste : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TfrmFahrschuelerKontaktliste(QWidget *owner = nullptr);
    /// Reads the cached lists and fills the choices: every branch and training type, no
    /// instructor.
    void SetDataObject(QObject *value) override;

    /// Rows of the trainings that pass the branch and training-type choice.
    void RefreshList();
    /// The marks of the index shown as check states: by hand checked, by instructor mixed.
    void UpdateChecks();
    void MarkAll(bool mark);
    void PrintPreview();
    /// The training OID of a row.
    static QString RowOID(const QTreeWidgetItem *row);

    TcxCheckComboBox *ccbFahrschule;
    TcxCheckComboBox *ccbAusbildungsart;
    QTreeWidget *vlvList;
    TcxButton *btnMarkierung;
    QAction *actAlleMarkieren;
    QAction *actMarkierungAufheben;
    TcxCheckComboBox *ccbFahrlehrer;
    TcxMemo *memKopfzeile;
    TcxButton *btnPreview;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void rowChanged(QTreeWidgetItem *row);
    void fahrlehrerChanged();

    TZuordnungIndexList FIndex;
    QSet<QString> FFahrschulen;
    QSet<QString> FAusbildungsarten;
};
