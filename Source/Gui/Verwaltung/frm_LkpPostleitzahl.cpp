#include "Gui/Verwaltung/frm_LkpPostleitzahl.h"

#include "Core/u_Utilities.h"
#include "Platform/Widgets/PublishedProperties.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QGridLayout>

using namespace Qt::StringLiterals;

TfrmLkpPostleitzahl::TfrmLkpPostleitzahl(QWidget *owner)
    : TfrmCustomSimpleDialog(owner)
    , lblPLZ(new QLabel(u"&Postleitzahl:"_s))
    , lblOrt(new QLabel(u"&Ort:"_s))
    , edtPLZ(new TcxTIMaskEdit)
    , edtOrt(new TcxTITextEdit)
{
    setWindowTitle(u"Eintrag Postleitzahl"_s);
    auto *grid = new QGridLayout(ClientArea());
    grid->setContentsMargins(8, 8, 8, 0);
    edtPLZ->setObjectName(u"edtPLZ"_s);
    edtOrt->setObjectName(u"edtOrt"_s);
    edtPLZ->SetMaskKind(emkRegExprEx);
    edtPLZ->SetEditMask(u"\\d\\d\\d\\d\\d?"_s);
    edtPLZ->SetBeepOnError(true);
    edtOrt->SetMaxLength(40);
    lblPLZ->setBuddy(edtPLZ);
    lblOrt->setBuddy(edtOrt);
    grid->addWidget(lblPLZ, 0, 0);
    grid->addWidget(edtPLZ, 0, 1);
    grid->addWidget(lblOrt, 1, 0);
    grid->addWidget(edtOrt, 1, 1);
    grid->setRowStretch(2, 1);
    resize(300, 112 + pnlButtons->height());
}

void TfrmLkpPostleitzahl::FormCreate()
{
    StorePlacementIn(u"LkpPostleitzahl"_s);
}

void TfrmLkpPostleitzahl::SetDataObject(QObject *value)
{
    TfrmCustomSimpleDialog::SetDataObject(value);
    edtPLZ->DataBinding()->Bind(EditCopy(), u"PLZ"_s);
    edtOrt->DataBinding()->Bind(EditCopy(), u"Ort"_s);
}

bool TfrmLkpPostleitzahl::ValidateInput()
{
    // Postcode entries are known by their two properties.
    QObject *item = EditCopy();
    if (!HasPublishedProperty(item, u"PLZ"_s) || !HasPublishedProperty(item, u"Ort"_s))
        return true;
    const QString plz = GetPropValue(item, u"PLZ"_s).toString().trimmed();
    const QString ort = GetPropValue(item, u"Ort"_s).toString().trimmed();
    TMessageWindow msg;
    msg.AddLine(QString::fromUtf16(InputErrorHeader));
    if (plz.isEmpty())
        msg.AddBulletFmt(QString::fromUtf16(MsgFieldEmpty), { u"Postleitzahl"_s });
    if (!IsValidPLZ(plz))
        msg.AddBulletFmt(
            u"Das Eingabefeld \"%s\" muß einen Wert zwischen 1000 und 99999 haben."_s, { u"Postleitzahl"_s });
    if (ort.isEmpty())
        msg.AddBulletFmt(QString::fromUtf16(MsgFieldEmpty), { u"Ort"_s });
    if (msg.BulletCount() == 0)
        return true;
    msg.AddEmptyLine();
    msg.AddLine(u"Der Eintrag kann nicht in die Vorschlagsliste aufgenommen werden!"_s);
    msg.ShowError();
    return false;
}

void TfrmLkpPostleitzahl::showEvent(QShowEvent *event)
{
    TfrmCustomSimpleDialog::showEvent(event);
    if (edtOrt->Text().isEmpty() && edtOrt->isEnabled())
        edtOrt->setFocus();
    if (edtPLZ->Text().isEmpty() && edtPLZ->isEnabled())
        edtPLZ->setFocus();
}
