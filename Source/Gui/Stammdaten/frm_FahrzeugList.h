#pragma once
// The vehicles of the school, active ones unless asked for all; adding (with the next free
// index number), editing, guarded deleting and printing the shown rows.
#include "Gui/Stammdaten/u_StammdatenList.h"

class TfrmFahrzeugList : public TfrmStammdatenList
{
    Q_OBJECT
public:
    explicit TfrmFahrzeugList(QWidget *owner = nullptr);

protected:
    void FormCreate() override;
};
