#include "Gui/Stammdaten/u_StammdatenDialog.h"

#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_LkpPostleitzahlBOM.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QMenu>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmStammdatenDialog::TfrmStammdatenDialog(QWidget *owner)
    : TfrmCustomSimpleDialog(owner)
    , pmKlassen(new QMenu(this))
{
    pmKlassen->setObjectName(u"pmKlassen"_s);
    QAction *all = pmKlassen->addAction(u"Alle Einträge markieren"_s);
    all->setObjectName(u"mnuAlleMarkieren"_s);
    QAction *none = pmKlassen->addAction(u"Markierung(en) aufheben"_s);
    none->setObjectName(u"mnuMarkierungAufheben"_s);
    connect(all, &QAction::triggered, this, [this] {
        CheckAllCheckComboItems(FMenuCombo);
        storeKlassen(FMenuCombo);
    });
    connect(none, &QAction::triggered, this, [this] {
        UncheckAllCheckComboItems(FMenuCombo);
        storeKlassen(FMenuCombo);
    });
    connect(pmKlassen, &QMenu::aboutToShow, this, [this] { updateKlassenMenu(); });
}

void TfrmStammdatenDialog::SetDataObject(QObject *value)
{
    TfrmCustomSimpleDialog::SetDataObject(value);
    TPerObjAbs *copy = EditCopy();
    if (!copy)
        return;
    BeginUpdate();
    for (const TBinding &b : FBindings)
        TIDataBinding(b.Edit)->Bind(copy, b.Property);
    for (TcxCheckComboBox *combo : FKlassenCombos)
        SetCheckedKlassen(combo, copy->property("Klassen").toInt());
    EndUpdate();
}

TcxTITextEdit *TfrmStammdatenDialog::NewTextEdit(const QString &name, int maxLength)
{
    auto *edit = new TcxTITextEdit(this);
    edit->setObjectName(name);
    edit->SetMaxLength(maxLength);
    return edit;
}

TcxTIMemo *TfrmStammdatenDialog::NewMemo(const QString &name)
{
    auto *memo = new TcxTIMemo(this);
    memo->setObjectName(name);
    return memo;
}

TcxTICheckBox *TfrmStammdatenDialog::NewCheckBox(const QString &name, const QString &caption)
{
    auto *box = new TcxTICheckBox(caption, this);
    box->setObjectName(name);
    FitCheckBoxWidth(box);
    return box;
}

TcxTIDateEdit *TfrmStammdatenDialog::NewDateEdit(const QString &name)
{
    auto *edit = new TcxTIDateEdit(this);
    edit->setObjectName(name);
    return edit;
}

TcxTISpinEdit *TfrmStammdatenDialog::NewSpinEdit(const QString &name, int minValue, int maxValue)
{
    auto *spin = new TcxTISpinEdit(this);
    spin->setObjectName(name);
    spin->SetValueType(vtInt);
    spin->SetRange(minValue, maxValue);
    return spin;
}

TcxLookupComboBox *TfrmStammdatenDialog::NewStaticLookup(const QString &name, TPerObjList *list)
{
    auto *box = new TcxLookupComboBox(this);
    box->setObjectName(name);
    box->SetDataBinding(std::make_unique<TcxTIEditDataBinding>(box));
    box->SetImmediatePost(true);
    SetupStaticLookupComboBox(box, list);
    return box;
}

TcxCheckComboBox *TfrmStammdatenDialog::NewKlassenCombo(const QString &name)
{
    auto *combo = new TcxCheckComboBox(this);
    combo->setObjectName(name);
    FillAllKlassenCheckComboBox(combo);
    SetCheckComboDropDownRows(combo, combo->ItemCount());
    AddMarkItemsButton(combo, [this, combo](int) {
        FMenuCombo = combo;
        PopupMenuBelowEdit(combo, pmKlassen);
    });
    connect(combo, &TcxCustomEdit::EditValueChanged, this, [this, combo] { storeKlassen(combo); });
    FKlassenCombos.append(combo);
    FMenuCombo = combo;
    return combo;
}

void TfrmStammdatenDialog::storeKlassen(TcxCheckComboBox *combo)
{
    if (combo && !IsUpdating() && EditCopy())
        EditCopy()->setProperty("Klassen", GetCheckedKlassen(combo, false));
}

void TfrmStammdatenDialog::updateKlassenMenu()
{
    const QList<QAction *> actions = pmKlassen->actions();
    const int checked = CountCheckedComboItems(FMenuCombo);
    const int count = FMenuCombo ? FMenuCombo->ItemCount() : 0;
    actions.at(0)->setEnabled(checked < count);
    actions.at(1)->setEnabled(checked > 0);
}

void TfrmStammdatenDialog::AddBankverbindungPage(ILayoutBuilder &b, TcxTITextEdit *edtKreditinstitut)
{
    b.BeginPageTab(u"&Zahlungsverkehr"_s);
    b.BeginBox(u" Bankverbindung "_s);
    b.AddItem(edtKreditinstitut, u"Kreditinstitut:"_s).ControlWidth(220);
    b.AddItem(Bound(NewTextEdit(u"edtZweigstelle"_s, 40), u"Zweigstelle"_s), u"Zweigstelle:"_s)
        .ControlWidth(220);
    b.AddItem(Bound(NewTextEdit(u"edtBankleitzahl"_s, 10), u"Bankleitzahl"_s), u"Bankleitzahl:"_s)
        .ControlWidth(100);
    b.AddItem(Bound(NewTextEdit(u"edtKontonummer"_s, 10), u"Kontonummer"_s), u"Kontonummer:"_s)
        .ControlWidth(100);
    b.EndGroup();
    b.EndGroup();
}

void TfrmStammdatenDialog::AddBemerkungBox(ILayoutBuilder &b)
{
    b.BeginBox(u" Bemerkung "_s).AlignVertClient();
    b.AddItem(Bound(NewMemo(u"memBemerkung"_s), u"Bemerkung"_s), {}).ControlHeight(50).AlignVertClient();
    b.EndGroup();
}

void TfrmStammdatenDialog::CompleteAddress(TcxCustomEdit *edtPLZ, TcxCustomEdit *edtOrt)
{
    auto complete = [this](TcxCustomEdit *typed, TcxCustomEdit *other, bool fromPLZ) {
        TdmDataBase *dm = TdmDataBase::Instance();
        if (IsUpdating() || !EditCopy() || !dm)
            return;
        typed->PostEditValue();
        const QString text = typed->Text().trimmed();
        if (text.isEmpty() || !other->Text().trimmed().isEmpty())
            return;
        auto *postleitzahlen = dm->Cached<TLkpPostleitzahlList>();
        EnsureRead(postleitzahlen);
        for (int i = 0; i < postleitzahlen->Count(); ++i) {
            const auto *entry = qobject_cast<const TLkpPostleitzahl *>(postleitzahlen->Items(i));
            if (entry && (fromPLZ ? entry->PLZ() : entry->Ort()).compare(text, Qt::CaseInsensitive) == 0) {
                EditCopy()->setProperty(fromPLZ ? "Ort" : "PLZ", fromPLZ ? entry->Ort() : entry->PLZ());
                TIDataBinding(other)->RefreshEditor();
                return;
            }
        }
    };
    connect(edtPLZ, &TcxCustomEdit::EditValueChanged, this, [=] { complete(edtPLZ, edtOrt, true); });
    connect(edtOrt, &TcxCustomEdit::EditValueChanged, this, [=] { complete(edtOrt, edtPLZ, false); });
}

void TfrmStammdatenDialog::AddPreviewButton(int rid)
{
    AddStripButton(u"btnPreview"_s, u"&Vorschau..."_s, [this, rid] {
        TdmReport *report = TdmReport::Instance();
        if (report && EditCopy() && PostEditorValues())
            report->ShowReportByRID(rid, EditCopy());
    });
}

void TfrmStammdatenDialog::FinishLayout(ILayoutBuilder &b)
{
    b.EndGroup();
    b.FormSizeable();
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(b.LayoutControl());
}

bool TfrmStammdatenDialog::CheckMandatory(const QStringList &emptyFields)
{
    if (emptyFields.isEmpty())
        return true;
    TMessageWindow msg;
    msg.AddLine(QString::fromUtf16(InputErrorHeader));
    for (const QString &field : emptyFields)
        msg.AddBulletFmt(QString::fromUtf16(MsgFieldEmpty), { field });
    msg.ShowError();
    return false;
}
