#pragma once
// "Zusatzkostenliste": the ready-made extra costs of the learner accounts, edited in their
// dialog and saved at once.
#include "Gui/Stammdaten/u_StammdatenList.h"

class TfrmZusatzkostenList : public TfrmStammdatenList
{
    Q_OBJECT
public:
    explicit TfrmZusatzkostenList(QWidget *owner = nullptr);

protected:
    void FormCreate() override;

private:
    /// A new item whose booking text another item has already (in any letter case) is
    /// stored only when the user wants it.
    bool editItem(TPerObjAbs *obj, bool readOnly);
};
