#pragma once
// The branches of the school: the head office and the subsidiaries. They belong to the
// installation: the list edits their contact data and prints, but neither adds nor deletes.
#include "Gui/Stammdaten/u_StammdatenList.h"

class TfrmFahrschuleList : public TfrmStammdatenList
{
    Q_OBJECT
public:
    explicit TfrmFahrschuleList(QWidget *owner = nullptr);

protected:
    void FormCreate() override;
};
