/*
 * Edits a training type on two tabs, one for its name and default values and one for its three
 * contract templates. Most editors are bound to a property by name, but the template combos are
 * filled by hand from FBerichte and store the OID of the chosen template. A combo's row number is
 * also the index into FBerichte, so both must always be refilled together, as FillBerichtCombos
 * does. It runs whenever a data object is set and when the reload button is clicked.
 */
#include "Gui/Stammdaten/frm_Ausbildungsart.h"

#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_BerichtBOM.h"
#include "Platform/Rtl/Exception.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

constexpr int AusbildungsvertragRID = 30100;

// The fixed list style permits only listed entries, which the mapping from row to template depends
// on: free text would have no OID.
TcxComboBox *berichtCombo(const QString &name, QWidget *parent)
{
    auto *combo = new TcxComboBox(parent);
    combo->setObjectName(name);
    combo->SetDropDownListStyle(lsFixedList);
    return combo;
}

// A spin edit of months or years with its unit beside it.
QWidget *withUnit(TcxSpinEdit *spin, const QString &unit, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    spin->setFixedWidth(60);
    layout->addWidget(spin);
    layout->addWidget(new QLabel(unit, row));
    layout->addStretch(1);
    return row;
}

} // namespace

TfrmAusbildungsart::TfrmAusbildungsart(QWidget *owner)
    : TfrmStammdatenDialog(owner)
    , edtName(Bound(NewTextEdit(u"edtName"_s, 25), u"Name"_s))
    , sedtMindestalter(Bound(NewSpinEdit(u"sedtMindestalter"_s, 0, 100), u"Mindestalter"_s))
    , sedtPraxisvorlauf(Bound(NewSpinEdit(u"sedtPraxisvorlauf"_s, 0, 24), u"Praxisvorlauf"_s))
    , sedtTheorievorlauf(Bound(NewSpinEdit(u"sedtTheorievorlauf"_s, 0, 24), u"Theorievorlauf"_s))
    , chkVorgabenAktiv(
          Bound(NewCheckBox(u"chkVorgabenAktiv"_s, u"Vorgaben verwenden (ersetzt Standardwerte)"_s),
              u"VorgabenAktiv"_s))
    , cbAusbildungsvertrag(berichtCombo(u"cbAusbildungsvertrag"_s, this))
    , cbZusatzvertrag1(berichtCombo(u"cbZusatzvertrag1"_s, this))
    , cbZusatzvertrag2(berichtCombo(u"cbZusatzvertrag2"_s, this))
    , btnResetBerichtList(new TcxButton(u"Neu einlesen..."_s, this))
    , FBerichte(std::make_unique<TBerichtList>())
{
    setWindowTitle(u"Ausbildungsart"_s);
    // Set before the first Read, so that the list is already restricted to this kind of template
    // when SetDataObject fills the combos.
    FBerichte->BerichtRID = AusbildungsvertragRID;
    btnResetBerichtList->setObjectName(u"btnResetBerichtList"_s);
    btnResetBerichtList->OnClick = [this] { FillBerichtCombos(); };

    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->BeginPage({});
    b->BeginPageTab(u"Allge&meines"_s);
    b->AddItem(edtName, u"Name:"_s).ControlWidth(220);
    b->BeginBox(u" Vorgaben "_s);
    b->AddItem(withUnit(sedtMindestalter, u"[Jahre]"_s, this), u"Mindestalter:"_s);
    b->AddItem(withUnit(sedtPraxisvorlauf, u"[Monat(e)]"_s, this), u"Vorlauf Praxis:"_s);
    b->AddItem(withUnit(sedtTheorievorlauf, u"[Monat(e)]"_s, this), u"Vorlauf Theorie:"_s);
    b->AddItem(chkVorgabenAktiv, {});
    b->EndGroup();
    b->AddItem(Bound(NewMemo(u"memBemerkung"_s), u"Bemerkung"_s), u"Bemerkung:"_s)
        .CaptionTop()
        .ControlHeight(50)
        .AlignVertClient();
    b->EndGroup();
    b->BeginPageTab(u"&Berichte"_s);
    b->BeginBox(u" Formulare "_s);
    b->AddItem(cbAusbildungsvertrag, u"Ausbildungsvertrag:"_s).ControlWidth(220);
    b->AddItem(cbZusatzvertrag1, u"Zusatzvertrag 1:"_s).ControlWidth(220);
    b->AddItem(cbZusatzvertrag2, u"Zusatzvertrag 2:"_s).ControlWidth(220);
    b->AddItem(btnResetBerichtList, {}).AlignHorz(ahRight);
    b->EndGroup();
    b->EndGroup();
    b->EndGroup();
    FinishLayout(*b);

    // QComboBox::activated is emitted only for a choice by the user, not when the index is set in
    // code. The property name is captured by value; it points to a string literal and so outlives
    // the loop.
    for (const auto &[combo, property] : berichtChoices()) {
        connect(combo->Combo(), &QComboBox::activated, this, [this, property = property](int index) {
            // The index is checked against FBerichte because it is used there directly: with three
            // templates only 0 to 2 pass.
            if (IsUpdating() || !EditCopy() || index < 0 || index >= FBerichte->Count())
                return;
            EditCopy()->setProperty(property, FBerichte->GetItems(index)->OIDAsString());
        });
    }
}

// Defined here, where TBerichtList is complete; the header only declares it forward, and
// unique_ptr needs the full type to delete it.
TfrmAusbildungsart::~TfrmAusbildungsart() = default;

// The single place that pairs combos with properties; both the storing in the constructor and the
// showing in FillBerichtCombos go through it.
QList<std::pair<TcxComboBox *, const char *>> TfrmAusbildungsart::berichtChoices() const
{
    return { { cbAusbildungsvertrag, "AusbildungsvertragOID" }, { cbZusatzvertrag1, "Zusatzvertrag1OID" },
        { cbZusatzvertrag2, "Zusatzvertrag2OID" } };
}

void TfrmAusbildungsart::FormCreate()
{
    StorePlacementIn(u"Ausbildungsart"_s);
}

void TfrmAusbildungsart::SetDataObject(QObject *value)
{
    TfrmStammdatenDialog::SetDataObject(value);
    // The base call comes first, since the selection is looked up in the edit copy.
    FillBerichtCombos();
}

void TfrmAusbildungsart::SetReadOnly(bool value)
{
    TfrmStammdatenDialog::SetReadOnly(value);
    // The reload button is hidden as well when the dialog is read-only.
    btnResetBerichtList->setVisible(!value);
}

void TfrmAusbildungsart::FillBerichtCombos()
{
    // Emptied and set back to posEmpty before reading, so that a reload starts afresh instead of
    // adding to the earlier rows.
    FBerichte->Clear();
    FBerichte->SetObjectState(posEmpty);
    // A failed read is reported and the method carries on, so the combos are still refilled from
    // whatever the list then holds.
    try {
        FBerichte->Read();
    } catch (const Exception &e) {
        ShowMessageDlg(e.Message(), mtError, mbOK);
    }
    // Must precede the collecting of captions: sorting later would shift the rows of FBerichte
    // against those of the combos.
    FBerichte->SortByName();
    QStringList captions;
    for (int i = 0; i < FBerichte->Count(); ++i)
        captions << FBerichte->GetItems(i)->Caption();
    const TPerObjAbs *copy = EditCopy();
    BeginUpdate();
    for (const auto &[combo, property] : berichtChoices()) {
        combo->SetItems(captions);
        // With templates A, B and C and the OID of B stored, the search ends at index 1. An empty
        // or unknown OID leaves -1 and shows no choice; the stored OID itself is not altered by
        // that.
        int found = -1;
        const QString oid = copy ? copy->property(property).toString() : QString();
        for (int i = 0; i < FBerichte->Count() && found < 0 && !oid.isEmpty(); ++i)
            if (FBerichte->GetItems(i)->OIDAsString() == oid)
                found = i;
        combo->SetItemIndex(found);
    }
    EndUpdate();
}

bool TfrmAusbildungsart::ValidateInput()
{
    const auto *a = qobject_cast<const TAusbildungsart *>(EditCopy());
    // A name of blanks counts as missing. Without an edit copy of this type nothing is reported as
    // missing.
    return CheckMandatory(a && a->Name().trimmed().isEmpty() ? QStringList { u"Name"_s } : QStringList());
}
