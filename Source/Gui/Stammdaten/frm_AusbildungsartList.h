#pragma once
// The training types: adding, editing and guarded deleting; the list is not printed.
#include "Gui/Stammdaten/u_StammdatenList.h"

class TfrmAusbildungsartList : public TfrmStammdatenList
{
    Q_OBJECT
public:
    explicit TfrmAusbildungsartList(QWidget *owner = nullptr);

protected:
    void FormCreate() override;
};
