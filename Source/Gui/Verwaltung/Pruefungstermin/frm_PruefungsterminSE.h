#pragma once
// Registers many learners at once for one exam (date, class, kind, examiner) and records
// the results of the exams already registered for it; everything is written together.
#include "Gui/Customs/frm_CustomDialog.h"
#include "Platform/Rtl/DateTime.h"

#include <QPointer>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TAusbildung;
class TcxCheckBox;
class TcxComboBox;
class TcxDateEdit;
class TcxLookupComboBox;
class TPruefungstermin;

class TfrmPruefungsterminSE : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TfrmPruefungsterminSE(QWidget *owner = nullptr);
    ~TfrmPruefungsterminSE() override;

    /// Reads the cached learners, examiners and trainings and binds the editors.
    void SetDataObject(QObject *value) override;
    void SetReadOnly(bool value) override;

    /// One listed training.
    struct TNodeObject
    {
        QPointer<TAusbildung> BaseItem;
        QString Ergebnis;
        /// The training already has an open exam for this entry (ExamOID).
        bool Bestand = false;
        QString ExamOID;
        bool Checked = false;
        bool Modified = false;
    };
    const QList<TNodeObject> &Nodes() const { return FNodes; }
    /// Checks or unchecks a new candidate as the user does; existing rows stay.
    void SetNodeChecked(int row, bool checked);
    /// Sets the result of a checked or existing row by its key ("O", "B", "D", "N").
    void SetNodeErgebnis(int row, const QString &ergebnis);

    /// Writes the checked and changed rows; false (after the message) when that failed.
    bool SaveEntries();

    TcxDateEdit *dedDatum;
    TcxComboBox *cbKlasse;
    TcxLookupComboBox *lcbPruefart;
    TcxLookupComboBox *lcbFahrpruefer;
    TcxCheckBox *chkAlleTermine;
    QTreeWidget *tvEintraege;
    QLabel *lblAusgewaehlt;
    TcxButton *btnOk;

protected:
    void FormCreate() override;

private:
    /// Before date, class or kind take a new value: asks to save pending entries. False when
    /// the user answered "Ja" and the save failed.
    bool entryChanging();
    /// Date, class and kind of the listed entry back into their editors.
    void showEntry();
    /// The candidates of the entry in the editors; keepInput: the ticks and results entered
    /// for the listed entry stay with their trainings.
    void buildList(bool keepInput = false);
    void showNodes();
    void updateCount();
    int klasse() const;
    QString pruefart() const;

    QList<TNodeObject> FNodes;
    QList<int> FKlassen; // the class ordinals behind cbKlasse
    // The entry's values the listed rows were made for.
    TDateTime FDatum = 0;
    int FKlasse = 0;
    QString FPruefart;
    QString FFahrprueferOID;
};
