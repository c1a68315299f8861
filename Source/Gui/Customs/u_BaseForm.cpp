/*
 * Places dialogs on showing and saves their placement on destruction. AfterConstruction sets the
 * storage file and section before FormCreate runs; going from hidden to visible runs ShowStep
 * before the window appears. TBaseLayoutForm builds its layout once, ahead of that positioning.
 */
#include "Gui/Customs/u_BaseForm.h"

#include "Core/u_FileUtils.h"
#include "Platform/Widgets/Edits.h"

#include <limits>

using namespace Qt::StringLiterals;

TBaseForm::TBaseForm(QWidget *owner)
    : QDialog(owner)
    , Placement(new TFormStorage(this))
{
    Placement->SetActive(false);
}

TBaseForm::~TBaseForm()
{
    if (FShown && UsesStoredPlacement())
        Placement->SaveFormPlacement();
}

void TBaseForm::AfterConstruction()
{
    Placement->IniFileName = GetWindowStateFileName();
    Placement->IniSection = GetFormIdent(this);
    FormCreate();
}

bool TBaseForm::UsesStoredPlacement() const
{
    // ShowStep may have switched FPosition to centring for want of a stored placement. Without
    // this test the destructor would then not save where the user left the window.
    if (FPositionForced)
        return true;
    switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter:
    case poMainFormCenter:
    case poOwnerFormCenter:
        return false;
    default:
        return true;
    }
}

void TBaseForm::SetEditsReadOnly(const QList<QObject *> &edits, bool readOnly)
{
    for (QObject *obj : edits)
        if (auto *edit = qobject_cast<TcxCustomEdit *>(obj))
            edit->SetReadOnly(readOnly);
}

void TBaseForm::setVisible(bool visible)
{
    // Showing a form that is already visible must not move it again.
    if (visible && !isVisible()) {
        ShowStep();
        FShown = true;
    }
    QDialog::setVisible(visible);
}

void TBaseForm::ShowStep()
{
    if (UsesStoredPlacement()) {
        if (Placement->PlacementStored()) {
            Placement->RestoreFormPlacement();
        } else if (pos() == QPoint(0, 0)) {
            // Nothing is stored and the form is still at the origin, so it is centred this time.
            FPositionForced = true;
            FPosition = poMainFormCenter;
        }
    }
    ApplyFormPosition(this, FPosition);
}

TBaseLayoutForm::TBaseLayoutForm(QWidget *owner)
    : TBaseForm(owner)
    , LayoutControl(new TdxLayoutControl(this))
{
    LayoutControl->move(0, 0);
}

void TBaseLayoutForm::ShowStep()
{
    if (!FLayoutBuilt) {
        BuildLayout();
        AfterBuildLayout();
        FLayoutBuilt = true;
    }
    TBaseForm::ShowStep();
}
