#pragma once
// The learners with a first-letter filter, active ones unless all are asked for: adding
// and editing keep each learner's account in step; deleting asks every question first and
// then removes the learner with its trainings without data and its account at once.
#include "Gui/Customs/frm_CustomFilteredListDialog.h"

class TcxCheckBox;
class TFahrschueler;

class TfrmFahrschuelerList : public TfrmCustomFilteredListDialog
{
    Q_OBJECT
public:
    explicit TfrmFahrschuelerList(QWidget *owner = nullptr);
    /// Inherited; the letter filter reads the last name and leaves inactive learners out
    /// unless all are shown.
    void AfterConstruction() override;

    /// Without a list the cached learners (and the cached trainings) are read and shown.
    void SetDataObject(QObject *value) override;
    /// Deletes the focused learner as described above.
    void DeleteSelectedItems(bool &handled) override;

    bool OnlyActive() const { return FOnlyActive; }
    void SetOnlyActive(bool value);

    /// "Auch geladene nicht aktive Einträge anzeigen".
    TcxCheckBox *chkShowAllItems;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;

private:
    void insertItem();
    void editItem(TPerObjAbs *obj);
    void printList();
    /// Letters and rows anew; all letters when the learner's name is not under the
    /// selected one.
    void showLearner(const TFahrschueler *fahrschueler);

    bool FOnlyActive = true;
};
