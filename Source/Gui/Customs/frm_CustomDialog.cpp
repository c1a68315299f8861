#include "Gui/Customs/frm_CustomDialog.h"

#include "Core/u_FileUtils.h"
#include "DataModules/dm_DataBase.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <algorithm>

TfrmCustomDialog::TfrmCustomDialog(QWidget *owner)
    : QDialog(owner)
    , pnlButtons(new QWidget(this))
    , bvlBottom(new QFrame(pnlButtons))
    , btnCancel(new TcxButton(pnlButtons))
    , FormStorage(new TFormStorage(this))
    , ActionList(new TActionList(this))
    , FClientArea(new QWidget(this))
    , FButtonRow(new QHBoxLayout)
{
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(2, 2, 2, 2);
    main->setSpacing(0);
    main->addWidget(FClientArea, 1);
    main->addWidget(pnlButtons);

    // The strip keeps the designed positions: a line 8 pixels high, the buttons 90 x 25
    // at top 19, the cancel button's right edge 13 pixels from the window's.
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->setFixedHeight(50);
    auto *strip = new QVBoxLayout(pnlButtons);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    bvlBottom->setObjectName(QStringLiteral("bvlBottom"));
    bvlBottom->setFrameShape(QFrame::HLine);
    bvlBottom->setFrameShadow(QFrame::Sunken);
    bvlBottom->setFixedHeight(8);
    strip->addWidget(bvlBottom);
    FButtonRow->setContentsMargins(0, 11, 11, 6);
    FButtonRow->setSpacing(15);
    FButtonRow->addStretch(1);
    strip->addLayout(FButtonRow);

    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setFixedSize(90, 25);
    btnCancel->SetCancel(true);
    FButtonRow->addWidget(btnCancel);
    // Bound to the actual class's override when clicked.
    btnCancel->OnClick = [this] { CancelClick(); };

    FormStorage->setObjectName(QStringLiteral("FormStorage"));
    ActionList->setObjectName(QStringLiteral("ActionList"));
}

TfrmCustomDialog::~TfrmCustomDialog() = default;

void TfrmCustomDialog::UseCachedLists()
{
    if (TdmDataBase *dm = TdmDataBase::Instance())
        dm->RefreshCachedLists();
}

void TfrmCustomDialog::AfterConstruction()
{
    FormCreate();
}

bool TfrmCustomDialog::ValidateInput()
{
    return true;
}

void TfrmCustomDialog::CancelClick()
{
    SetModalResult(mrCancel);
}

void TfrmCustomDialog::SetReadOnly(bool value)
{
    FReadOnly = value;
}

void TfrmCustomDialog::SetDataObject(QObject *value)
{
    FDataObject = value;
}

void TfrmCustomDialog::SubjectChanged(TCustomSubject *)
{
}

void TfrmCustomDialog::StorePlacementIn(const QString &section)
{
    FormStorage->IniFileName = GetWindowStateFileName();
    FormStorage->IniSection = section;
    FormStorage->SetActive(true);
}

void TfrmCustomDialog::AddStripButton(TcxButton *button)
{
    button->setParent(pnlButtons);
    // 90 wide, or as wide as a longer caption needs
    button->setFixedSize(std::max(90, button->sizeHint().width()), 25);
    FButtonRow->insertWidget(FButtonRow->indexOf(btnCancel), button);
}

TcxButton *TfrmCustomDialog::AddStripButton(
    const QString &name, const QString &caption, std::function<void()> onClick, bool isDefault)
{
    auto *button = new TcxButton(caption, pnlButtons);
    button->setObjectName(name);
    button->setDefault(isDefault);
    button->OnClick = std::move(onClick);
    AddStripButton(button);
    return button;
}

bool EscapeAsCancel(QDialog &dialog, QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier)
        return false;
    TcxButton *cancel = FindCancelButton(&dialog);
    if (!cancel)
        return false;
    cancel->Click();
    return true;
}

bool CloseAsCancel(QDialog &dialog, QCloseEvent *event)
{
    if (!dialog.isVisible()) {
        event->accept();
        return true;
    }
    TcxButton *cancel = FindCancelButton(&dialog);
    if (!cancel)
        return false;
    cancel->Click();
    event->setAccepted(!dialog.isVisible());
    return true;
}

void TfrmCustomDialog::keyPressEvent(QKeyEvent *event)
{
    if (!EscapeAsCancel(*this, event))
        QDialog::keyPressEvent(event);
}

void TfrmCustomDialog::closeEvent(QCloseEvent *event)
{
    if (!CloseAsCancel(*this, event))
        QDialog::closeEvent(event);
}

void TfrmCustomDialog::showEvent(QShowEvent *event)
{
    // Never smaller than the content asks for: an unresized dialog already took its size
    // hint; a designed or stored size grows where it would cut a control. The minimum
    // size stays the layout's, so that it follows texts set later.
    const QSize content = minimumSizeHint();
    if (content.isValid())
        resize(size().expandedTo(content));
    QDialog::showEvent(event);
    ActionList->UpdateActions();
}

int TfrmCustomDialog::RunModal(TfrmCustomDialog *dialog, QObject *data, bool readOnly)
{
    const auto release = qScopeGuard([dialog] {
        dialog->hide();
        dialog->deleteLater();
    });
    {
        // the dialog's creation has just brought the cached lists up to date
        const TdmDataBase::TCheckedScope checked(TdmDataBase::Instance());
        dialog->SetDataObject(data);
        dialog->SetReadOnly(readOnly);
    }
    const int result = ShowModal(*dialog);
    QCoreApplication::processEvents();
    return result;
}
