#pragma once
// The examiners of the licensing authority: adding, editing, deleting and printing.
#include "Gui/Stammdaten/u_StammdatenList.h"

class TfrmFahrprueferList : public TfrmStammdatenList
{
    Q_OBJECT
public:
    explicit TfrmFahrprueferList(QWidget *owner = nullptr);

protected:
    void FormCreate() override;
};
