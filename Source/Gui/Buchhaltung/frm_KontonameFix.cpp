/*
 * Lets the user shorten the second part of a name until the composed caption fits
 * TKontoList::MaxKontonameLength. SetDataObject fills both editors from the object's properties; a
 * change of the second editor or an update of the action list then runs updateInfo, which measures
 * CandidateName and enables the accept button only while nothing is too long. Accepting copies the
 * candidate into FKontoname, and Execute hands that back through its out parameter.
 */
#include "Gui/Buchhaltung/frm_KontonameFix.h"

#include "Core/u_Utilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_KontoBOM.h"
#include "Platform/Persistence/PerObj.h"

#include <QApplication>

using namespace Qt::StringLiterals;

TfrmKontonameFix::TfrmKontonameFix(QWidget *owner)
    : TfrmCustomDialog(owner)
    , edtNachname(new TcxTextEdit)
    , edtVorname(new TcxTextEdit)
    , lblInfo(new QLabel)
{
    setWindowTitle(u"Kontoname zusammenstellen"_s);
    edtNachname->setObjectName(u"edtNachname"_s);
    edtVorname->setObjectName(u"edtVorname"_s);
    lblInfo->setObjectName(u"lblInfo"_s);
    edtNachname->setEnabled(false);
    btnCancel->setText(u"Abbruch"_s);
    btnOk = AddStripButton(
        u"btnOk"_s, u"Ü&bernehmen"_s,
        [this] {
            // Taken once at the click; until then Kontoname() is empty.
            FKontoname = CandidateName();
            SetModalResult(mrOk);
        },
        true);
    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(edtNachname, u"Erster Teil des Namens  -  Nachname:"_s).CaptionTop().ControlWidth(320);
    b->AddItem(edtVorname, u"Zweiter Teil des Namens  -  z.B. Vorname / (Spitzname):"_s)
        .CaptionTop()
        .ControlWidth(320);
    b->AddItem(lblInfo, {});
    b->EndGroup();
    b->FormAutoSize();
    connect(edtVorname, &TcxCustomEdit::EditValueChanged, this, [this] { updateInfo(); });
    ActionList->OnUpdate = [this] { updateInfo(); };
    updateInfo();
}

void TfrmKontonameFix::SetDataObject(QObject *value)
{
    TfrmCustomDialog::SetDataObject(value);
    // A null object gives empty texts, so both editors are cleared and do not keep earlier values.
    const auto text
        = [value](const char *name) { return value ? value->property(name).toString() : QString(); };
    edtNachname->SetText(text("Nachname"));
    edtVorname->SetText(FormatNameCaption(text("Vorname"), QString(), text("SpitzName")));
    edtVorname->setFocus();
    updateInfo();
}

QString TfrmKontonameFix::CandidateName() const
{
    // the second part takes the place of the first name
    return FormatNameCaption(edtVorname->Text(), edtNachname->Text(), QString());
}

void TfrmKontonameFix::updateInfo()
{
    // Signed, so that an excess shows as a negative number: with a limit of 30, a name of 33
    // letters gives -3 and the text names 3 too many. Exactly 0 is still accepted.
    const qsizetype left = TKontoList::MaxKontonameLength - CandidateName().size();
    QPalette palette = lblInfo->palette();
    if (left < 0) {
        lblInfo->setText(u"%1 Buchstaben zu viel"_s.arg(-left));
        palette.setColor(QPalette::WindowText, Qt::red);
    } else {
        lblInfo->setText(u"%1 Buchstaben möglich"_s.arg(left));
        // The label's own palette may still be red from the previous call, so the normal colour
        // comes from the application.
        palette.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
    }
    lblInfo->setPalette(palette);
    btnOk->setEnabled(left >= 0);
}

bool TfrmKontonameFix::Execute(const TPerObjAbs *fahrschueler, QString &name)
{
    std::unique_ptr<TfrmKontonameFix> dialog(Create<TfrmKontonameFix>());
    dialog->SetDataObject(const_cast<TPerObjAbs *>(fahrschueler));
    if (ShowModal(*dialog) != mrOk)
        return false;
    // On any other result the caller's name stays untouched.
    name = dialog->Kontoname();
    return true;
}

void InstallKontonameDialog()
{
    TKontoList::SetKontonameDialog([](const TPerObjAbs *fahrschueler, QString &name) {
        return TfrmKontonameFix::Execute(fahrschueler, name);
    });
}
