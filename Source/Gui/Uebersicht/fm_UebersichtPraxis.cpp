#include "Gui/Uebersicht/fm_UebersichtPraxis.h"

#include "Core/u_ObserverManager.h"
#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "Core/u_ViewManager.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Uebersicht/frm_SplitPraxisfahrstunde.h"
#include "Gui/Uebersicht/frm_UebersichtFahrstunde.h"
#include "Models/u_BVRechteBOM.h"
#include "Models/u_BenutzerManager.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_FahrzeugBOM.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_MainBOM.h"
#include "Models/u_RDOFahrschuelerPraxis.h"
#include "Platform/Rtl/Color.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/ActionList.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/ObjectListView.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QHeaderView>
#include <QLabel>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int RechtPraxis = 2;

enum TSpalte { colStatus, colDatum, colKlasse, colStart, colDauer, colArt, colFahrzeug, colFahrlehrer };

const TPraxisfahrstunde *lessonOf(const TPerObjAbs *obj)
{
    return qobject_cast<const TPraxisfahrstunde *>(obj);
}

TListColumn derived(const QString &caption, int width, std::function<QString(const TPraxisfahrstunde &)> text)
{
    TListColumn column;
    column.Caption = caption;
    column.Width = width;
    column.Derive = [text = std::move(text)](const TPerObjAbs *obj) {
        const TPraxisfahrstunde *lesson = lessonOf(obj);
        return lesson ? text(*lesson) : QString();
    };
    return column;
}

QString fahrtartName(const QString &key)
{
    QString name;
    if (const TdmDataBase *dm = TdmDataBase::Instance())
        dm->GetPraxisFahrtartName(key, name);
    return name;
}

QString fahrzeugCaption(const QString &oid)
{
    QString caption;
    if (const TdmDataBase *dm = TdmDataBase::Instance())
        dm->GetFahrzeugCaption(oid, caption);
    return caption;
}

QString fahrlehrerCaption(const QString &oid)
{
    QString caption;
    if (const TdmDataBase *dm = TdmDataBase::Instance())
        dm->GetFahrlehrerCaption(oid, caption);
    return caption;
}

bool askPrinted(const QString &text)
{
    return ShowMessageDlg(text, mtWarning, mbYes | mbNo) == mrYes;
}

} // namespace

TfmUebersichtPraxis::TfmUebersichtPraxis(QWidget *parent)
    : TfmCustomModule(parent)
    , ListFrame(TfmCustomModule::Create<TfmCustomListFrame>(this))
    , pnlInfo(new QWidget(this))
    , lblInfoText(new QLabel(pnlInfo))
    , actSplitFahrstunde(ListFrame->ActionList->AddNamed(
          u"actSplitFahrstunde"_s, u"Auf&teilen"_s, u"Fahrstunde aufteilen"_s, -1, u"UebersichtPraxis"_s))
{
    setObjectName(u"fmUebersichtPraxis"_s);
    ListFrame->setObjectName(u"ListFrame"_s);
    pnlInfo->setObjectName(u"pnlInfo"_s);
    lblInfoText->setObjectName(u"lblInfoText"_s);
    lblInfoText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *info = new QVBoxLayout(pnlInfo);
    info->setContentsMargins(6, 4, 6, 4);
    info->addWidget(lblInfoText);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ListFrame, 1);
    layout->addWidget(pnlInfo);

    ListFrame->tbToolbar->addSeparator();
    ListFrame->tbToolbar->addAction(actSplitFahrstunde);

    TtiVTListView *list = ListFrame->vlvList;
    list->AddColumn(derived({}, 24, [](const TPraxisfahrstunde &) { return QString(); }));
    list->AddColumn(u"Datum"_s, u"Datum"_s, 100, lckDate, u"dd.mm.yyyy"_s);
    list->AddColumn(derived(u"Klasse"_s, 60, [](const TPraxisfahrstunde &l) {
        return KlassenManager().GetKlasseName(static_cast<TFSKlasse>(l.Klasse()));
    }));
    list->AddColumn(derived(u"Start"_s, 60, [](const TPraxisfahrstunde &l) {
        return l.Start() == 0 ? QString() : FormatDateTime(u"hh:nn"_s, l.Start());
    }));
    list->AddColumn(derived(
        u"Dauer (Std.)"_s, 90, [](const TPraxisfahrstunde &l) { return FormatPraxisStunden(l.Dauer()); }));
    list->AddColumn(
        derived(u"Art"_s, 100, [](const TPraxisfahrstunde &l) { return fahrtartName(l.Fahrtart()); }));
    list->AddColumn(derived(
        u"Fahrzeug"_s, 140, [](const TPraxisfahrstunde &l) { return fahrzeugCaption(l.FahrzeugOID()); }));
    list->AddColumn(derived(u"Fahrlehrer"_s, 105,
        [](const TPraxisfahrstunde &l) { return fahrlehrerCaption(l.FahrlehrerOID()); }));

    list->OnItemInsert = [this](TtiVTListView *) { InsertItem(); };
    list->OnItemEdit
        = [this](TtiVTListView *, TPerObjAbs *item) { EditItem(qobject_cast<TPraxisfahrstunde *>(item)); };
    ListFrame->actDeleteListItem->OnExecute
        = [this] { DeleteItem(qobject_cast<TPraxisfahrstunde *>(ListFrame->vlvList->FocusedObject())); };
    actSplitFahrstunde->OnExecute = [this] { SplitFahrstunde(); };
    ListFrame->actPrintPreview->OnExecute = [this] { PrintPreview(); };
    connect(list, &TtiVTListView::FocusChanged, this, [this] { focusChanged(); });
    connect(list, &TtiVTListView::SelectionChanged, this, [this] { focusChanged(); });
}

void TfmUebersichtPraxis::InitModule()
{
    TfmCustomModule::InitModule();
    FEntryEditable = FEntryUnprinted = true;
    TtiVTListView *list = ListFrame->vlvList;
    list->Model()->SetSort(colDatum, Qt::AscendingOrder);
    list->Tree()->header()->setSortIndicator(colDatum, Qt::AscendingOrder);
    list->OnBeforeItemErase = [](TtiVTListView *, int, const TPerObjAbs *obj) {
        const TAusbildungPraxisFarbenSettings &farben = *GetOptions().Ausbildung()->PraxisFarben();
        const TPraxisfahrstunde *lesson = lessonOf(obj);
        if (!farben.BandFarbe() || !lesson || lesson->Fahrtart().isEmpty())
            return QColor();
        const QString art = lesson->Fahrtart();
        if (art == u"F"_s)
            return ColorToQColor(farben.BandUebungsfahrt());
        if (art == u"U"_s)
            return ColorToQColor(farben.BandUeberlandfahrt());
        if (art == u"A"_s)
            return ColorToQColor(farben.BandAutobahnfahrt());
        if (art == u"N"_s)
            return ColorToQColor(farben.BandNachtfahrt());
        return QColor(Qt::white);
    };
    ListFrame->actPrintPreview->setVisible(true);
    ObserverManager().SubjectPraxisfahrstunde()->AttachModule(this);
    FAttached = true;
}

void TfmUebersichtPraxis::DoneModule()
{
    if (FAttached)
        ObserverManager().SubjectPraxisfahrstunde()->DetachModule(this);
    FAttached = false;
    ListFrame->vlvList->SetData(nullptr);
    TfmCustomModule::DoneModule();
}

TAusbildung *TfmUebersichtPraxis::Ausbildung() const
{
    return qobject_cast<TAusbildung *>(DataObject());
}

void TfmUebersichtPraxis::SetDataObject(QObject *value)
{
    TfmCustomModule::SetDataObject(value);
    TAusbildung *ausbildung = Ausbildung();
    if (TdmDataBase *dm = TdmDataBase::Instance(); dm && ausbildung) {
        EnsureRead(dm->Cached<TFahrlehrerList>());
        EnsureRead(dm->Cached<TFahrzeugList>());
        EnsureRead(&ausbildung->Kostenposten());
        EnsureRead(&ausbildung->Rechnungen());
        EnsureRead(&ausbildung->Praxisfahrstunden());
    }
    ListFrame->vlvList->SetData(ausbildung ? &ausbildung->Praxisfahrstunden() : nullptr);
    UpdateReadOnly();
    focusChanged();
    UpdateInfoText();
}

void TfmUebersichtPraxis::SetReadOnly(bool value)
{
    TfmCustomModule::SetReadOnly(value);
    ListFrame->SetReadOnly(value);
    updateActions();
}

void TfmUebersichtPraxis::ModuleShown()
{
    ListFrame->ModuleShown();
}

void TfmUebersichtPraxis::RefreshModule(QObject *dataObject)
{
    if (dataObject != DataObject()) {
        SetDataObject(dataObject);
        return;
    }
    TtiVTListView *list = ListFrame->vlvList;
    const QString oid = list->FocusedOID();
    list->SetData(Ausbildung() ? &Ausbildung()->Praxisfahrstunden() : nullptr);
    list->ClearFocus();
    list->SelectByOID(oid, true);
    focusChanged();
    UpdateInfoText();
}

void TfmUebersichtPraxis::UpdateReadOnly()
{
    const TAusbildung *ausbildung = Ausbildung();
    if (ausbildung && !ausbildung->Aktiv()) {
        SetReadOnly(true);
        return;
    }
    SetReadOnly(IsAccessReadOnly(
        RequireAccess(BenutzerManager().Rechte().RechteFahrschuelerInfo()->GetAccessRight(RechtPraxis))));
}

void TfmUebersichtPraxis::SubjectChanged(TCustomSubject *)
{
    if (isVisible())
        RefreshModule(DataObject());
}

void TfmUebersichtPraxis::UpdateInfoText()
{
    const TAusbildung *ausbildung = Ausbildung();
    lblInfoText->setText(ausbildung
            ? Format(u"Anzahl der Einträge: %d"_s, { ausbildung->Praxisfahrstunden().Count() })
            : QString());
}

TRechnung *TfmUebersichtPraxis::RechnungOf(const TPraxisfahrstunde *lesson) const
{
    const TAusbildung *ausbildung = Ausbildung();
    if (!ausbildung || !lesson)
        return nullptr;
    const TKostenposten *posten = ausbildung->FindKostenpostenByQuellLink(lesson->OIDAsString());
    if (!posten || IsNullOID(posten->RechnungOID()))
        return nullptr;
    return qobject_cast<TRechnung *>(ausbildung->Rechnungen().Find(posten->RechnungOID()));
}

void TfmUebersichtPraxis::focusChanged()
{
    FEntryEditable = FEntryUnprinted = true;
    if (const TRechnung *rechnung = RechnungOf(lessonOf(ListFrame->vlvList->FocusedObject()))) {
        FEntryEditable = !rechnung->IsGebucht();
        FEntryUnprinted = !rechnung->IsGedruckt();
    }
    updateActions();
}

void TfmUebersichtPraxis::updateActions()
{
    const bool editable = !ReadOnly() && FEntryEditable;
    const bool row = ListFrame->vlvList->SelectedCount() > 0;
    ListFrame->actEditListItem->setVisible(editable);
    ListFrame->actViewListItem->setVisible(!editable);
    ListFrame->actDeleteListItem->setVisible(editable);
    ListFrame->actViewListItem->setEnabled(row);
    actSplitFahrstunde->setVisible(editable && FEntryUnprinted);
    actSplitFahrstunde->setEnabled(row);
}

void TfmUebersichtPraxis::InsertItem()
{
    TAusbildung *ausbildung = Ausbildung();
    if (!ausbildung)
        return;
    auto lesson = std::make_unique<TPraxisfahrstunde>();
    lesson->SetAusbildungOID(ausbildung->OIDAsString());
    lesson->SetFahrtart(u"F"_s);
    lesson->SetDauer(2 * GetOptions().NormalFahrstundendauer);
    if (!TfrmCustomDialog::ExecuteOwned<TfrmUebersichtFahrstunde>(this, lesson.get(), false))
        return;
    TPraxisfahrstunde *added = lesson.release();
    ausbildung->Praxisfahrstunden().Add(added);
    try {
        ausbildung->SaveNewFahrstundeWithPosten(added);
    } catch (...) {
        ausbildung->Praxisfahrstunden().Remove(added);
        throw;
    }
    ListFrame->vlvList->Refresh();
    ListFrame->vlvList->SetFocusedObject(added);
    ObserverManager().SubjectKostenposten()->NotifyChange(ChangeKind::Added);
    UpdateInfoText();
}

void TfmUebersichtPraxis::EditItem(TPraxisfahrstunde *lesson)
{
    if (!lesson)
        return;
    focusChanged();
    if (!FEntryEditable || ReadOnly()) {
        TfrmCustomDialog::ExecuteOwned<TfrmUebersichtFahrstunde>(this, lesson, true);
        return;
    }
    const TOptionsFragenSettings &fragen = *GetOptions().Fragen();
    if (!FEntryUnprinted && fragen.AskCanEditGedruckteRechnung()
        && !askPrinted(u"Der Eintrag gehört zu einer Rechnung, die schon gedruckt wurde.\r\n"
                       u"Wollen Sie den Eintrag trotzdem bearbeiten?"_s))
        return;
    TPraxisfahrstunde clone;
    clone.Assign(*lesson);
    if (!TfrmCustomDialog::ExecuteOwned<TfrmUebersichtFahrstunde>(this, &clone, false)
        || clone.IsSameAs(lesson))
        return;
    const bool billed = clone.Fahrtart().compare(lesson->Fahrtart(), Qt::CaseInsensitive) != 0
        || clone.Klasse() != lesson->Klasse() || clone.Datum() != lesson->Datum()
        || clone.Dauer() != lesson->Dauer();
    if (!FEntryUnprinted && billed && fragen.AskCanSaveGedruckteRechnung()
        && ShowMessageBox(u"Die Änderungen die Sie im Eintrag vorgenommen haben, haben\r\n"
                          u"auch Einfluss auf die Rechung, in der der Eintrag verbucht ist.\r\n"
                          u"Wollen Sie wirklich den Eintrag speichern?"_s,
               mtWarning, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
            != IDYES)
        return;
    TPraxisfahrstunde before;
    before.Assign(*lesson);
    lesson->Assign(clone);
    lesson->SetDirty(true);
    try {
        lesson->Save();
    } catch (...) {
        lesson->Assign(before);
        lesson->SetObjectState(posClean);
        throw;
    }
    updateFahrstundePosten(&before, lesson);
    ListFrame->vlvList->Resort();
}

void TfmUebersichtPraxis::updateFahrstundePosten(
    const TPraxisfahrstunde *lesson, const TPraxisfahrstunde *edited)
{
    TAusbildung *ausbildung = Ausbildung();
    TKostenposten *posten
        = ausbildung ? ausbildung->FindKostenpostenByQuellLink(edited->OIDAsString()) : nullptr;
    if (!posten)
        return;
    const auto alt = ausbildung->CreateFahrstundePosten(lesson);
    const auto neu = ausbildung->CreateFahrstundePosten(edited);
    if (!neu)
        return;
    posten->SetBuchtext(neu->Buchtext());
    if (alt && posten->Betrag() == alt->Betrag())
        posten->SetBetrag(neu->Betrag());
    posten->SetSteuersatz(neu->Steuersatz());
    posten->SetDirty(true);
    posten->Save();
    ObserverManager().SubjectKostenposten()->NotifyChange(ChangeKind::Changed);
}

void TfmUebersichtPraxis::DeleteItem(TPraxisfahrstunde *lesson)
{
    TAusbildung *ausbildung = Ausbildung();
    if (!lesson || !ausbildung)
        return;
    focusChanged();
    if (!FEntryEditable)
        return;
    if (FEntryUnprinted) {
        if (!ConfirmDelete(1))
            return;
    } else if (GetOptions().Fragen()->AskCanDeleteItemAusGdrRechnung()
        && !askPrinted(u"Der Eintrag gehört zu einer Rechnung, die schon gedruckt wurde.\r\n"
                       u"Wenn Sie den Eintrag löschen, hat das auch Einfluss auf die\r\n"
                       u"Rechnung, in der der Eintrag verbucht ist.\r\n\r\n"
                       u"Wollen Sie den Eintrag trotzdem löschen?"_s))
        return;
    const bool hadPosten = ausbildung->FindKostenpostenByQuellLink(lesson->OIDAsString()) != nullptr;
    ausbildung->DeleteFahrstundeWithPosten(lesson);
    ListFrame->vlvList->RemoveObject(lesson);
    if (hadPosten)
        ObserverManager().SubjectKostenposten()->NotifyChange(ChangeKind::Deleted);
    if (ListFrame->vlvList->RowCount() > 0)
        ListFrame->vlvList->SetFocusedObject(ListFrame->vlvList->ObjectAt(0));
    UpdateInfoText();
}

void TfmUebersichtPraxis::SplitFahrstunde()
{
    TAusbildung *ausbildung = Ausbildung();
    auto *lesson = qobject_cast<TPraxisfahrstunde *>(ListFrame->vlvList->FocusedObject());
    if (!ausbildung || !lesson)
        return;
    if (lesson->Start() == 0 || lesson->Dauer() <= 0) {
        ShowMessageDlg(
            u"Eine Fahrstunde ohne Startzeit oder Dauer kann nicht aufgeteilt werden."_s, mtError, mbOK);
        return;
    }
    std::unique_ptr<TfrmUebersichtSplitPraxisfahrstunde> dialog(
        TfrmCustomDialog::Create<TfrmUebersichtSplitPraxisfahrstunde>(this));
    dialog->SetDataObject(lesson);
    dialog->SetReadOnly(ReadOnly());
    if (ShowModal(*dialog) != mrOk)
        return;
    const TSplitManager &manager = dialog->SplitManager();
    QList<TAusbildung::TFahrstundenTeil> teile;
    for (int i = 0; i < manager.Count(); ++i)
        teile << TAusbildung::TFahrstundenTeil { manager.Rows(i).Start, manager.Rows(i).Dauer,
            manager.Rows(i).Fahrtart };
    if (const TKostenposten *posten = ausbildung->FindKostenpostenByQuellLink(lesson->OIDAsString())) {
        const auto computed = ausbildung->CreateFahrstundePosten(lesson);
        if (computed && computed->Betrag() != posten->Betrag())
            ShowMessageDlg(u"Der Betrag des zugehörigen Kostenpostens wurde von Hand geändert.\r\n"
                           u"Bei Aufteilung der Fahrstunde werden alle Beträge neue berechnet.\r\n"
                           u"Bitte überprüfen Sie die neuen Einträge in der Kostenübersicht."_s,
                mtWarning, mbOK);
    }
    ausbildung->SaveFahrstundeSplit(lesson, teile);
    ListFrame->vlvList->Refresh();
    ListFrame->vlvList->Resort();
    ListFrame->vlvList->SetFocusedObject(lesson);
    ObserverManager().SubjectKostenposten()->NotifyChange(ChangeKind::Added);
    UpdateInfoText();
}

void TfmUebersichtPraxis::PrintPreview()
{
    TdmReport *report = TdmReport::Instance();
    const TAusbildung *ausbildung = Ausbildung();
    if (!report || !ausbildung)
        return;
    TtiVTListView *list = ListFrame->vlvList;
    TPerObjList rows;
    for (int row = 0; row < list->RowCount(); ++row) {
        const TPraxisfahrstunde *lesson = lessonOf(list->ObjectAt(row));
        if (!lesson)
            continue;
        auto *r = new TRDOFahrschuelerPraxis;
        r->SetDatum(lesson->Datum());
        r->SetStart(lesson->Start());
        r->SetDauer(FormatPraxisStunden(lesson->Dauer()));
        r->SetFahrlehrer(fahrlehrerCaption(lesson->FahrlehrerOID()));
        r->SetFahrzeug(fahrzeugCaption(lesson->FahrzeugOID()));
        r->SetFahrtartKey(lesson->Fahrtart());
        r->SetKlasse(KlassenManager().GetKlasseName(static_cast<TFSKlasse>(lesson->Klasse())));
        rows.Add(r);
    }
    if (!report->PrepareReportByRID(16200, &rows))
        return;
    report->SetStringVariable(u"FahrschuelerName"_s, ausbildung->FahrschuelerCaption());
    report->ShowPreparedReport(false);
}
