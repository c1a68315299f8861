/*
 * Edits one print alignment, a name and two millimetre offsets, and draws the resulting shift on a
 * target. A change in either spin edit, or a new data object, runs moveDot, which passes both
 * offsets to SetVersatz. That turns them into a pixel position and requests a repaint, and
 * paintEvent works from the stored position alone.
 */
#include "Gui/Berichte/frm_Druckausrichtung.h"

#include "Gui/Customs/u_LayoutBuilder.h"

#include <QPainter>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The range of 50 mm either way also keeps the dot on the target: at 2 pixels per millimetre its
// corner runs from 14 to 214, so with its 12 pixels it ends at 226 of 240.
TcxTISpinEdit *millimetreEdit(const QString &name, double increment, QWidget *parent)
{
    auto *spin = new TcxTISpinEdit(parent);
    spin->setObjectName(name);
    spin->SetValueType(vtFloat);
    spin->SetDecimals(1);
    spin->SetRange(-50, 50);
    spin->SetIncrement(increment);
    return spin;
}

} // namespace

// --- target -------------------------------------------------------------------------------------

TDruckausrichtungTarget::TDruckausrichtungTarget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"pbCanvas"_s);
    setFixedSize(240, 240);
}

void TDruckausrichtungTarget::SetVersatz(double oben, double links)
{
    // A corner at 114 centres the 12-pixel dot on 120. Truncation goes towards zero, so 0.4 mm
    // gives 0.8 and does not move the dot, while -3.7 mm gives -7 and the corner 107.
    FRedDot
        = QPoint(static_cast<int>(std::trunc(links * 2)) + 114, static_cast<int>(std::trunc(oben * 2)) + 114);
    update();
}

void TDruckausrichtungTarget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    p.setPen(QPen(Qt::black, 2));
    p.drawRect(20, 20, 200, 200);
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    // The radii of 80, 60, 40 and 20 pixels stand for 40, 30, 20 and 10 mm; the square around them
    // marks 50 mm.
    for (const int diameter : { 160, 120, 80, 40 })
        p.drawEllipse(QPoint(120, 120), diameter / 2, diameter / 2);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(120, 10, 120, 230);
    p.drawLine(10, 120, 230, 120);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 128));
    p.drawEllipse(114, 114, 12, 12);
    // The way from the centre to the shifted position.
    p.setPen(QPen(QColor(0, 128, 0), 2));
    p.setBrush(Qt::NoBrush);
    const int x = FRedDot.x() + 4;
    p.drawLine(120, 118, x, 118);
    p.drawLine(x, 118, x, FRedDot.y() - 2);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::red);
    // Painted last, so that the red dot covers the navy one while neither offset reaches half a
    // millimetre.
    p.drawEllipse(FRedDot.x(), FRedDot.y(), 12, 12);
}

// --- dialog -------------------------------------------------------------------------------------

TfrmDruckausrichtung::TfrmDruckausrichtung(QWidget *owner)
    : TfrmStammdatenDialog(owner)
    , edtName(Bound(NewTextEdit(u"edtName"_s, 40), u"Name"_s))
    // The upper button moves the print up, that is lowers the offset.
    , sedtVersatzOben(Bound(millimetreEdit(u"sedtVersatzOben"_s, -1, this), u"VersatzOben"_s))
    , sedtVersatzLinks(Bound(millimetreEdit(u"sedtVersatzLinks"_s, 1, this), u"VersatzLinks"_s))
    , pbCanvas(new TDruckausrichtungTarget(this))
{
    setWindowTitle(u"Druckausrichtung"_s);
    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(edtName, u"Name:"_s).ControlWidth(240);
    b->BeginRowGroup();
    b->AddItem(sedtVersatzOben, u"Versatz oben:"_s).ControlWidth(70);
    b->AddLabel(u"[mm]"_s, 0, 0);
    b->EndGroup();
    b->BeginRowGroup();
    b->AddItem(sedtVersatzLinks, u"Versatz links:"_s).ControlWidth(70);
    b->AddLabel(u"[mm]"_s, 0, 0);
    b->EndGroup();
    b->AddItem(pbCanvas, {}).AlignHorz(ahCenter);
    FinishLayout(*b);
    for (TcxTISpinEdit *spin : { sedtVersatzOben, sedtVersatzLinks })
        connect(spin, &TcxCustomEdit::EditValueChanged, this, [this] { moveDot(); });
}

void TfrmDruckausrichtung::FormCreate()
{
    StorePlacementIn(u"Druckausrichtung"_s);
}

void TfrmDruckausrichtung::SetDataObject(QObject *value)
{
    // The base class goes first because moveDot reads the edits and not the data object.
    TfrmStammdatenDialog::SetDataObject(value);
    moveDot();
}

void TfrmDruckausrichtung::moveDot()
{
    pbCanvas->SetVersatz(sedtVersatzOben->Value(), sedtVersatzLinks->Value());
}

// The name is the one mandatory entry; the offsets are already bounded by their edits' range.
bool TfrmDruckausrichtung::ValidateInput()
{
    return CheckMandatory(edtName->Text().isEmpty() ? QStringList { u"Name"_s } : QStringList());
}
