#pragma once
// The accounting clients; the main client is painted in the main colour. Adding, editing,
// guarded deleting and printing.
#include "Gui/Stammdaten/u_StammdatenList.h"

class TfrmMandantList : public TfrmStammdatenList
{
    Q_OBJECT
public:
    explicit TfrmMandantList(QWidget *owner = nullptr);

protected:
    void FormCreate() override;
};
