#pragma once
// "Preislisten": the cached price lists, edited in the price manager and saved at once;
// a price list that trainings use is not deleted.
#include "Gui/Stammdaten/u_StammdatenList.h"

class TfrmPreislisteList : public TfrmStammdatenList
{
    Q_OBJECT
public:
    explicit TfrmPreislisteList(QWidget *owner = nullptr);

protected:
    void FormCreate() override;
};
