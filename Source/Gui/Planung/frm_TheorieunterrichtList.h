#pragma once
// The theory lessons of a period, each once however many learners attended: added,
// edited (with their participants) and deleted here, and printed as a list.
#include "Gui/Customs/frm_CustomListDialog.h"

#include <memory>

class TTheorieUnterrichtUebersichtList;
class TZeitraumBar;

class TfrmTheorieunterrichtList : public TfrmCustomListDialog
{
    Q_OBJECT
public:
    explicit TfrmTheorieunterrichtList(QWidget *owner = nullptr);
    ~TfrmTheorieunterrichtList() override;

    /// The list's own overview; the data object is not used.
    void SetDataObject(QObject *value) override;
    /// Asks, then deletes the lesson of every training that attended, in one transaction.
    void DeleteSelectedItems(bool &handled) override;

    /// Computes the period from start date and entry and reads the lessons again.
    /// Reads the lessons of the period; false, the message shown, when the read failed.
    bool ReadList();
    TTheorieUnterrichtUebersichtList *List() const { return FList.get(); }

    TZeitraumBar *pnlZeitraum;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;

private:
    void insertItem();
    void editItem(TPerObjAbs *obj);
    void printList();

    std::unique_ptr<TTheorieUnterrichtUebersichtList> FList;
};

/// The order of the list: by the column's text (the date by its value); equal topics,
/// durations or instructors by date, earliest first, in either direction.
int CompareTheorieunterricht(const TPerObjAbs *a, const TPerObjAbs *b, int column, Qt::SortOrder order);
