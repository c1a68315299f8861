#pragma once
// "Übersicht Landratsamtsanträge": the applications handed in from 18 months ago to two
// months ahead, with the days their approval is still valid; approvals about to run out
// are yellow, run-out ones red.
#include "Gui/Customs/frm_CustomFilteredListDialog.h"

#include <memory>

class TLandratsamtsantrag;
class TLandratsamtsantragList;

class TfrmLandratsamtsantragList : public TfrmCustomFilteredListDialog
{
    Q_OBJECT
public:
    explicit TfrmLandratsamtsantragList(QWidget *owner = nullptr);
    ~TfrmLandratsamtsantragList() override;
    /// Inherited; the letter filter reads the learner's caption.
    void AfterConstruction() override;
    /// Whatever is passed: the applications of the period, read now.
    void SetDataObject(QObject *value) override;

    /// The row colour of an approved application; invalid for others and valid approvals.
    static QColor WarnFarbe(const TLandratsamtsantrag &antrag);

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;

private:
    void insertItem();
    void editItem(TPerObjAbs *obj);
    /// After a change of the row's caption: the letter filter keeps its letter when the
    /// row still passes it, else shows every letter.
    void showChanged(TLandratsamtsantrag *antrag);
    /// The applications of the period as stored now, under the letter chosen; a failed read
    /// raises and leaves the rows as they were.
    void readStored();
    std::unique_ptr<TLandratsamtsantragList> FList;
};
