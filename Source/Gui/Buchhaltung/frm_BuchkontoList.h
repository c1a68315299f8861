#pragma once
// The cash and bank ledger accounts of every client: adding, editing, guarded deleting
// and printing.
#include "Gui/Stammdaten/u_StammdatenList.h"

class TfrmBuchkontoList : public TfrmStammdatenList
{
    Q_OBJECT
public:
    explicit TfrmBuchkontoList(QWidget *owner = nullptr);

protected:
    void FormCreate() override;
};
