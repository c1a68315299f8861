#pragma once
// The print alignments: a list of its own, read from the database when shown. From the
// main menu the alignments can only be edited, not added or deleted.
#include "Gui/Stammdaten/u_StammdatenList.h"

#include <memory>

class TDruckausrichtungList;

class TfrmDruckausrichtungList : public TfrmStammdatenList
{
    Q_OBJECT
public:
    explicit TfrmDruckausrichtungList(QWidget *owner = nullptr);
    ~TfrmDruckausrichtungList() override;

    /// The main menu's way: editing only, with the right's read-only state.
    static void ExecuteFromMenu(bool readOnly);

protected:
    void FormCreate() override;

private:
    std::unique_ptr<TDruckausrichtungList> FList;
};
