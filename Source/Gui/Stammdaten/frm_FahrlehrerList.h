#pragma once
// The instructors of the school, active ones unless asked for all; adding, editing, guarded
// deleting and printing the shown rows.
#include "Gui/Stammdaten/u_StammdatenList.h"

class TfrmFahrlehrerList : public TfrmStammdatenList
{
    Q_OBJECT
public:
    explicit TfrmFahrlehrerList(QWidget *owner = nullptr);

protected:
    void FormCreate() override;
};
