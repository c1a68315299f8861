/*
 * Lets the user pick one or two of the classes in WahlKlassen. A change in either box is written
 * at once into the edit copy, and fillBoxes then rebuilds both boxes from that copy, so a class
 * chosen in one disappears from the other. The edit copy is the only state; the boxes merely
 * mirror it.
 */
#include "Gui/Stammdaten/frm_AusbildungAuswahlKlassen.h"

#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QLabel>

using namespace Qt::StringLiterals;

void TAusbildungAuswahlKlassenData::Assign(const TPerObjAbs &source)
{
    TPerObjAbs::Assign(source);
    // WahlKlassen is no Q_PROPERTY but a plain member, so it is carried over by hand; a source of
    // another type leaves it unchanged.
    if (const auto *other = qobject_cast<const TAusbildungAuswahlKlassenData *>(&source))
        WahlKlassen = other->WahlKlassen;
}

TfrmAusbildungAuswahlKlassen::TfrmAusbildungAuswahlKlassen(QWidget *owner)
    : TfrmStammdatenDialog(owner)
    , cbKlasse1(new TcxImageComboBox(this))
    , cbKlasse2(new TcxImageComboBox(this))
{
    setWindowTitle(u"Auswahl Klassen"_s);
    cbKlasse1->setObjectName(u"cbKlasse1"_s);
    cbKlasse2->setObjectName(u"cbKlasse2"_s);
    for (TcxImageComboBox *box : { cbKlasse1, cbKlasse2 })
        connect(box, &TcxCustomEdit::EditValueChanged, this, [this, box] {
            auto *data = qobject_cast<TAusbildungAuswahlKlassenData *>(EditCopy());
            // fillBoxes sets item indexes between BeginUpdate and EndUpdate; without this test
            // those settings would be written back and start another refill.
            if (!data || IsUpdating())
                return;
            const auto klasse = static_cast<TFSKlasse>(GetSelectedKlasse(box));
            if (box == cbKlasse1)
                data->SetKlasse1(klasse);
            else
                data->SetKlasse2(klasse);
            fillBoxes();
        });
    auto *label = new QLabel(u"Klasse(n) für den Bericht auswählen:"_s, this);
    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(label, {});
    b->AddItem(cbKlasse1, u"Klasse 1:"_s).ControlWidth(120);
    b->AddItem(cbKlasse2, u"Klasse 2:"_s).ControlWidth(120);
    FinishLayout(*b);
}

void TfrmAusbildungAuswahlKlassen::SetDataObject(QObject *value)
{
    TfrmStammdatenDialog::SetDataObject(value);
    // Runs after the base call because fillBoxes reads the edit copy.
    fillBoxes();
}

void TfrmAusbildungAuswahlKlassen::fillBoxes()
{
    const auto *data = qobject_cast<const TAusbildungAuswahlKlassenData *>(EditCopy());
    if (!data)
        return;
    BeginUpdate();
    const auto fill = [data](TcxImageComboBox *box, TFSKlasse chosen, TFSKlasse other) {
        // The other box's class is masked out of the offer: a set of 0110 with 0010 chosen
        // opposite leaves 0100. With fskNone opposite nothing is removed.
        FillKlassenComboBox(box, data->WahlKlassen & ~(other == fskNone ? 0 : KlasseBit(other)));
        box->SetDropDownRows(box->ItemCount());
        // Stays -1, an empty box, while no class is chosen.
        int index = -1;
        for (int i = 0; i < box->ItemCount() && chosen != fskNone; ++i)
            if (box->ItemAt(i).Value.toInt() == chosen)
                index = i;
        box->SetItemIndex(index);
    };
    fill(cbKlasse1, data->Klasse1(), data->Klasse2());
    fill(cbKlasse2, data->Klasse2(), data->Klasse1());
    EndUpdate();
}

bool TfrmAusbildungAuswahlKlassen::ValidateInput()
{
    const auto *data = qobject_cast<const TAusbildungAuswahlKlassenData *>(EditCopy());
    // Either box alone suffices, so a lone second class is accepted too.
    if (!data || data->Klasse1() != fskNone || data->Klasse2() != fskNone)
        return true;
    TMessageWindow msg;
    msg.AddLine(u"Es muss mindestens eine Klasse angegeben werden."_s);
    msg.ShowError();
    return false;
}
