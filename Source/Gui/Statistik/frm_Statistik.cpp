/*
 * Hosts the statistic frames below a toolbar with a selector. Choosing an entry activates its
 * frame in the working area, and UpdateActions then computes it if it counts as modified. Later
 * changes of a frame's selection come back through its OnModified callback and are gathered by
 * scheduleUpdate into one run of UpdateActions. The selector works by position: its items are the
 * captions of the category's modules in their order, so an item index is also a module index.
 */
#include "Gui/Statistik/frm_Statistik.h"

#include "Core/u_Options.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Statistik/fm_CustomStatistik.h"
#include "Gui/Statistik/fm_StatistikAuswahl.h"
#include "Gui/Statistik/fm_StatistikFahrlehrer.h"
#include "Gui/Statistik/fm_StatistikFahrpruefer.h"
#include "Platform/Report/ReportPreview.h"
#include "Platform/Widgets/Edits.h"

#include <QFrame>
#include <QLabel>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmStatistik::TfrmStatistik(QWidget *owner)
    : TfrmCustomMainModule(owner)
    , tbStatistik(new QToolBar(this))
    , lblStatistik(new QLabel(u"Auswahl &Statistik:"_s, this))
    , cbStatistik(new TcxComboBox(this))
    , tbtnUpdate(new QToolButton(this))
    , tbtnPint(new QToolButton(this))
    , pnlWorkingArea(new QWidget(this))
{
    setObjectName(u"frmStatistik"_s);
    tbStatistik->setObjectName(u"tbStatistik"_s);
    SetToolBarTabStops(tbStatistik);
    tbStatistik->setMovable(false);
    lblStatistik->setMinimumWidth(110);
    lblStatistik->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblStatistik->setContentsMargins(4, 0, 4, 0);
    // The buddy is the inner combo box, so the label's shortcut puts the focus straight into the
    // selector.
    lblStatistik->setBuddy(cbStatistik->Combo());
    cbStatistik->setObjectName(u"cbStatistik"_s);
    cbStatistik->SetDropDownListStyle(lsFixedList);
    cbStatistik->SetImmediatePost(true);
    cbStatistik->setMinimumWidth(250);
    tbtnUpdate->setObjectName(u"tbtnUpdate"_s);
    tbtnUpdate->setText(u"&Neu berechnen"_s);
    tbtnUpdate->setToolTip(u"Neu berechnen"_s);
    tbtnUpdate->setIcon(QIcon::fromTheme(u"view-refresh"_s));
    tbtnUpdate->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbtnPint->setObjectName(u"tbtnPint"_s);
    tbtnPint->setText(u"&Drucken..."_s);
    tbtnPint->setToolTip(u"Drucken"_s);
    tbtnPint->setIcon(QIcon::fromTheme(u"document-print"_s));
    tbtnPint->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbStatistik->addWidget(lblStatistik);
    tbStatistik->addSeparator();
    tbStatistik->addWidget(cbStatistik);
    tbStatistik->addSeparator();
    tbStatistik->addWidget(tbtnUpdate);
    tbStatistik->addSeparator();
    tbStatistik->addWidget(tbtnPint);

    auto *bvlTopSpacer = new QFrame(this);
    bvlTopSpacer->setFrameShape(QFrame::HLine);
    bvlTopSpacer->setFrameShadow(QFrame::Sunken);
    pnlWorkingArea->setObjectName(u"pnlWorkingArea"_s);
    auto *work = new QVBoxLayout(pnlWorkingArea);
    work->setContentsMargins(0, 0, 0, 0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbStatistik);
    layout->addWidget(bvlTopSpacer);
    layout->addWidget(pnlWorkingArea, 1);

    TModuleManager *modules = ModuleManager();
    modules->AddModule<TfmStatistikFahrpruefer>(u"Statistik Fahrprüfer"_s);
    modules->AddModule<TfmStatistikUmsatz>(u"Statistik Umsatz"_s);
    modules->AddModule<TfmStatistikFahrzeug>(u"Statistik Fahrzeug"_s);
    modules->AddModule<TfmStatistikFahrlehrerSchulungen>(u"Statistik Fahrlehrer - Schulungen"_s);
    modules->AddModule<TfmStatistikFahrlehrerFahrstunden>(u"Statistik Fahrlehrer - Fahrstunden"_s);
    modules->AddModule<TfmStatistikFahrlehrerUnterricht>(u"Statistik Fahrlehrer - Unterricht"_s);
    modules->AddModule<TfmStatistikAusbildungen>(u"Statistik Ausbildung - Fahrstunden"_s);
    modules->AddModule<TfmStatistikFahrstundennachweis>(u"Statistik Fahrstundennachweis - Fahrlehrer"_s);
    modules->AddModule<TfmStatistikUebersichtAusbildungen>(u"Übersicht - Ausbildungen"_s);
    // Has to come after the registrations, as the number of drop-down rows is taken from the
    // module count.
    SetComboDropDownRows(cbStatistik, modules->DefaultCategory()->ModuleCount());

    connect(cbStatistik, &TcxCustomEdit::EditValueChanged, this, [this] { cbStatistikEditValueChanged(); });
    connect(tbtnUpdate, &QToolButton::clicked, this, [this] { tbtnUpdateClick(); });
    connect(tbtnPint, &QToolButton::clicked, this, [this] { tbtnPintClick(); });
    // No statistic is shown yet, so this first call leaves both buttons disabled.
    UpdateActions();
}

void TfrmStatistik::InitMainModule()
{
    TModuleCategory *category = ModuleManager()->FindCategory(u"Default"_s);
    if (!category)
        return;
    QStringList captions;
    for (int i = 0; i < category->ModuleCount(); ++i)
        captions << category->GetModule(i)->Caption;
    // The lock keeps the filling and the reset to -1 from being handled as a choice of the user.
    cbStatistik->LockChangeEvents(true);
    cbStatistik->SetItems(captions);
    cbStatistik->SetItemIndex(-1);
    cbStatistik->LockChangeEvents(false);
}

void TfrmStatistik::cbStatistikEditValueChanged()
{
    const int index = cbStatistik->ItemIndex();
    TModuleCategory *category = ModuleManager()->FindCategory(u"Default"_s);
    // The index is -1 while nothing is chosen and must not reach GetModule.
    if (index < 0 || !category)
        return;
    ShowStatistik(category->GetModule(index));
}

void TfrmStatistik::ShowStatistik(TModuleInfo *entry)
{
    if (!entry)
        return;
    // Painting is suspended while the frames are exchanged, so no half-built state shows. Any
    // return added before it is switched on again would leave the area frozen.
    pnlWorkingArea->setUpdatesEnabled(false);
    ModuleManager()->ActivateModule(entry, pnlWorkingArea);
    // The frame is fetched after the activation, so that a frame created by it is found. The
    // callback is set again on each showing, which simply replaces the former one.
    if (auto *frame = qobject_cast<TfmCustomStatistik *>(entry->Frame.data()))
        frame->OnModified = [this] { scheduleUpdate(); };
    pnlWorkingArea->setUpdatesEnabled(true);
    pnlWorkingArea->update();
    UpdateActions();
}

TfmCustomStatistik *TfrmStatistik::ActiveStatistik() const
{
    TModuleInfo *active = ModuleManager()->ActiveModule();
    return active ? qobject_cast<TfmCustomStatistik *>(active->Frame.data()) : nullptr;
}

void TfrmStatistik::UpdateActions()
{
    TfmCustomStatistik *statistik = ActiveStatistik();
    // Both buttons need an up-to-date statistic with at least one page; an empty preview leaves
    // them disabled.
    const bool ready = statistik && !statistik->IsModified() && statistik->Preview->PageCount() > 0;
    tbtnUpdate->setEnabled(ready);
    tbtnPint->setEnabled(ready);
    // The buttons were just disabled for the modified state. The state is read anew after the
    // computation, because a refused selection may leave the frame modified or without pages, and
    // then they stay disabled.
    if (statistik && statistik->IsModified()) {
        statistik->RefreshStatistik();
        const bool built = !statistik->IsModified() && statistik->Preview->PageCount() > 0;
        tbtnUpdate->setEnabled(built);
        tbtnPint->setEnabled(built);
    }
}

void TfrmStatistik::scheduleUpdate()
{
    // Several changes before the next pass of the event loop lead to one computation: if three
    // editors change in a row, the first call starts the timer and the other two end here.
    if (FUpdateScheduled)
        return;
    FUpdateScheduled = true;
    // Disabled at once, not only when the timer fires, so the outdated pages cannot be printed in
    // between.
    tbtnUpdate->setEnabled(false);
    tbtnPint->setEnabled(false);
    // A timer of 0 fires after the waiting events are handled. With this as context object, the
    // call is dropped if the module is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Reset before the computation, so a change reported during it can schedule another run.
        FUpdateScheduled = false;
        UpdateActions();
    });
}

void TfrmStatistik::tbtnUpdateClick()
{
    if (TfmCustomStatistik *statistik = ActiveStatistik()) {
        // Recomputes even if the selection is unchanged, which is what picks up changed data.
        // UpdateActions follows because the page count may differ now.
        statistik->RefreshStatistik();
        UpdateActions();
    }
}

void TfrmStatistik::tbtnPintClick()
{
    if (TfmCustomStatistik *statistik = ActiveStatistik())
        statistik->Preview->Print();
}
