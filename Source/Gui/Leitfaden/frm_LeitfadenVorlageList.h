#pragma once
// The guide templates: added, edited and deleted here, their trees designed, and one of
// them checked as the default guide.
#include "Gui/Customs/frm_CustomSelectionDialog.h"
#include "Gui/Stammdaten/u_StammdatenList.h"

class TfrmLeitfadenVorlageList : public TfrmStammdatenList
{
    Q_OBJECT
public:
    explicit TfrmLeitfadenVorlageList(QWidget *owner = nullptr);

    /// "&Vorlage bearbeiten...": the designer on the focused template; a changed layout is stored.
    TAction *actEditVorlage;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;

private:
    void editVorlage();
    void defaultChecked(const TPerObjAbs *obj);
};

class QLabel;

/// "Leitfaden": chooses a template, the default one preselected.
class TfrmLeitfadenSelection : public TfrmCustomSelectionDialog
{
    Q_OBJECT
public:
    explicit TfrmLeitfadenSelection(QWidget *owner = nullptr);

    /// Says, over the empty list, how a guide is made; hidden while there are guides.
    QLabel *lblKeinLeitfaden;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;
};
