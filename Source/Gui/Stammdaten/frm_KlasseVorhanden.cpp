/*
 * Edits one held licence class. The ordinary fields are bound by property name, but the class
 * combo is connected by hand in both directions: SetDataObject selects the item for the stored
 * class, and the change handler writes the user's choice to the edit copy. The update state keeps
 * the first direction from setting off the second.
 */
#include "Gui/Stammdaten/frm_KlasseVorhanden.h"

#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_KlasseVorhandenBOM.h"

using namespace Qt::StringLiterals;

TfrmKlasseVorhanden::TfrmKlasseVorhanden(QWidget *owner)
    : TfrmStammdatenDialog(owner)
    , cbKlasse(new TcxImageComboBox(this))
    , edtErteiltAm(Bound(NewDateEdit(u"edtErteiltAm"_s), u"ErteiltAm"_s))
{
    setWindowTitle(u"Vorhande Klasse"_s);
    cbKlasse->setObjectName(u"cbKlasse"_s);
    // Filled before the handler is connected, and before the row count is set from the number of
    // items, so that the whole list drops down without scrolling.
    FillAllKlassenComboBox(cbKlasse);
    cbKlasse->SetDropDownRows(cbKlasse->ItemCount());
    connect(cbKlasse, &TcxCustomEdit::EditValueChanged, this, [this] {
        // Ignored during an update, because the change then comes from SetDataObject and not from
        // the user.
        if (auto *k = qobject_cast<TKlasseVorhanden *>(EditCopy()); k && !IsUpdating())
            k->SetKlasse(GetSelectedKlasse(cbKlasse));
    });
    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(cbKlasse, u"Klasse:"_s).ControlWidth(120);
    b->AddItem(edtErteiltAm, u"Erteilt am:"_s).ControlWidth(110);
    b->AddItem(Bound(NewTextEdit(u"edtBehoerde"_s, 40), u"Behoerde"_s), u"Behörde:"_s).ControlWidth(220);
    b->AddItem(Bound(NewTextEdit(u"edtListenNummer"_s, 20), u"ListenNummer"_s), u"Listen-Nr.:"_s)
        .ControlWidth(160);
    b->AddItem(Bound(NewTextEdit(u"edtScheinNummer"_s, 20), u"ScheinNummer"_s), u"Führerschein-Nr.:"_s)
        .ControlWidth(160);
    b->AddItem(Bound(NewDateEdit(u"edtProbezeitEnde"_s), u"ProbezeitEnde"_s), u"Probezeitende:"_s)
        .ControlWidth(110);
    FinishLayout(*b);
}

void TfrmKlasseVorhanden::FormCreate()
{
    StorePlacementIn(u"KlasseVorhanden"_s);
}

void TfrmKlasseVorhanden::SetDataObject(QObject *value)
{
    // Must run first: the edit copy read below belongs to the object handed over here.
    TfrmStammdatenDialog::SetDataObject(value);
    const auto *k = qobject_cast<const TKlasseVorhanden *>(EditCopy());
    BeginUpdate();
    // Stays -1, meaning no selection, when there is no object or its class is not among the items.
    // The search ends at the first match. If the third item carries the class, index becomes 2.
    int index = -1;
    for (int i = 0; k && i < cbKlasse->ItemCount() && index < 0; ++i)
        if (cbKlasse->ItemAt(i).Value.toInt() == k->Klasse())
            index = i;
    cbKlasse->SetItemIndex(index);
    EndUpdate();
}

// Class 0 stands for none chosen. The edit copy is checked, which the combo's handler has kept up
// to date.
bool TfrmKlasseVorhanden::ValidateInput()
{
    const auto *k = qobject_cast<const TKlasseVorhanden *>(EditCopy());
    return CheckMandatory(k && k->Klasse() == 0 ? QStringList { u"Klasse"_s } : QStringList());
}
