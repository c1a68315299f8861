#pragma once
// A check list of plain texts under a top area, with "Alle Einträge markieren" and
// "Markierung(en) aufheben" (the choice of forms to print).
#include "Gui/Customs/frm_CustomDialog.h"
#include "Platform/Widgets/Edits.h"

#include <QMenu>

class TfrmCustomAuswahlDialog : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TfrmCustomAuswahlDialog(QWidget *owner = nullptr);

    QWidget *pnlTopArea;
    TcxCheckListBox *clbAuswahl;
    QMenu *pmAuswahl;
    /// Enabled while some item is not checked.
    TAction *actMarkAllLBItems;
    /// Enabled while some item is checked.
    TAction *actUnmarkAllLBItems;
};
