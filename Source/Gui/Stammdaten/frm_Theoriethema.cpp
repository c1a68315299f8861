/*
 * Builds the topic dialog and keeps its two radio buttons, the class combo and the class set of
 * the edit copy in step. The class set alone decides which button is ticked on opening: 0 means
 * basic material, anything else class-specific material. A click on either button empties the set,
 * and the combo takes input just while the class-specific button is ticked and the dialog is not
 * read-only. ValidateInput refuses class-specific material without a class.
 */
#include "Gui/Stammdaten/frm_Theoriethema.h"

#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_TheoriethemaBOM.h"

#include <QButtonGroup>
#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace {

QRadioButton *materialRadio(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QRadioButton(caption, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

TfrmTheoriethema::TfrmTheoriethema(QWidget *owner)
    : TfrmStammdatenDialog(owner)
    , sedtIdxNummer(Bound(NewSpinEdit(u"sedtIdxNummer"_s, 0, 99999), u"IdxNummer"_s))
    , edtThema(Bound(NewTextEdit(u"edtThema"_s, 60), u"Thema"_s))
    , rbGrundstoff(materialRadio(u"rbGrundstoff"_s, u"Grundstoff"_s, this))
    , rbKlassenstoff(materialRadio(u"rbKlassenstoff"_s, u"Klassenspezifischer Stoff"_s, this))
    , ccbKlassen(NewKlassenCombo(u"ccbKlassen"_s))
    , memBemerkung(Bound(NewMemo(u"memBemerkung"_s), u"Bemerkung"_s))
{
    setWindowTitle(u"Theoriethema"_s);

    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    sedtIdxNummer->SetMinDigits(5);
    b->AddItem(sedtIdxNummer, u"Index:"_s).ControlWidth(80);
    b->AddItem(edtThema, u"Thema:"_s).ControlWidth(360);
    b->AddItem(rbGrundstoff, {});
    b->AddItem(rbKlassenstoff, {});
    b->AddItem(ccbKlassen, {}).ControlWidth(360);
    b->AddItem(memBemerkung, u"Bemerkung:"_s).CaptionTop().ControlHeight(60).AlignVertClient();
    FinishLayout(*b);

    // The layout puts the buttons into separate items: the group keeps them exclusive.
    auto *material = new QButtonGroup(this);
    material->addButton(rbGrundstoff);
    material->addButton(rbKlassenstoff);
    connect(material, &QButtonGroup::buttonClicked, this, [this] { materialChosen(); });
}

void TfrmTheoriethema::FormCreate()
{
    StorePlacementIn(u"Theoriethema"_s);
}

void TfrmTheoriethema::SetDataObject(QObject *value)
{
    TfrmStammdatenDialog::SetDataObject(value);
    const auto *thema = qobject_cast<const TTheoriethema *>(EditCopy());
    BeginUpdate();
    (thema && thema->Klassen() != 0 ? rbKlassenstoff : rbGrundstoff)->setChecked(true);
    EndUpdate();
    updateKlassenEnabled();
}

void TfrmTheoriethema::SetReadOnly(bool value)
{
    // The base class goes first, because updateKlassenEnabled asks ReadOnly() and must get the new
    // value.
    TfrmStammdatenDialog::SetReadOnly(value);
    rbGrundstoff->setEnabled(!value);
    rbKlassenstoff->setEnabled(!value);
    updateKlassenEnabled();
}

void TfrmTheoriethema::materialChosen()
{
    if (IsUpdating())
        return;
    // Both the combo and the copy are emptied, so that a switch between the two kinds does not
    // carry the former classes along.
    UncheckAllCheckComboItems(ccbKlassen);
    if (EditCopy())
        EditCopy()->setProperty("Klassen", 0);
    updateKlassenEnabled();
}

void TfrmTheoriethema::updateKlassenEnabled()
{
    ccbKlassen->setEnabled(rbKlassenstoff->isChecked() && !ReadOnly());
}

bool TfrmTheoriethema::ValidateInput()
{
    auto *thema = qobject_cast<TTheoriethema *>(EditCopy());
    if (!thema)
        return false;
    QStringList empty;
    if (thema->Thema().trimmed().isEmpty())
        empty << u"Thema"_s;
    // Bit 0 is the "no class" entry, so a set of 0 or 1 names no class: 1 is refused, while 5
    // passes and is stored below as 4.
    if (rbKlassenstoff->isChecked() && GetCheckedKlassen(ccbKlassen, false) <= 1)
        empty << u"Klassen"_s;
    if (!CheckMandatory(empty))
        return false;
    thema->SetKlassen(thema->Klassen() & ~1);
    return true;
}
