/*
 * Feeds print dialogs with trainings and branches from the data module's cached lists, and carries
 * the date and place from one dialog to the next in the global options. A cached list goes through
 * EnsureRead before it is used, so a dialog may be the first to need it. Values are put into
 * controls between BeginUpdate and EndUpdate, and VorlageDatenToggled returns early while such a
 * bracket is open; this keeps values set by code apart from the user's input.
 */
#include "Gui/Berichte/u_DruckAuswahl.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/cxTIEdits.h"
#include "Gui/Customs/frm_CustomDialog.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_MainBOM.h"

void FillFahrausbildungen(TPerObjList &target)
{
    // Ownership is switched off before the list is cleared or filled: the trainings belong to the
    // cache, and an owning list would delete them with itself.
    target.SetOwnsObjects(false);
    target.Clear();
    TdmDataBase *dm = TdmDataBase::Instance();
    if (!dm)
        return;
    EnsureRead(dm->Cached<TFahrschuelerList>());
    auto *ausbildungen = dm->Cached<TAusbildungList>();
    EnsureRead(ausbildungen);
    for (int i = 0; i < ausbildungen->Count(); ++i) {
        TAusbildung *a = ausbildungen->Items(i);
        const TAusbildungsart *art = a->GetAusbildungsart();
        if (art && art->IsVisibleInFahrausbildung())
            target.Add(a);
    }
}

void ReadStoredDetails(const TAusbildung &ausbildung, TAusbildungDetailList &list)
{
    list.Clear();
    // The OID has to be set before Read, as it is the only thing here that tells the list whose
    // rows to fetch.
    list.OID().SetAsString(ausbildung.OIDAsString());
    list.Read();
}

void SetupFahrschuleLookup(TcxLookupComboBox *combo)
{
    TdmDataBase *dm = TdmDataBase::Instance();
    if (!dm)
        return;
    auto *fahrschulen = dm->Cached<TFahrschuleList>();
    EnsureRead(fahrschulen);
    SetupLookupComboBox(combo, fahrschulen);
}

const TFahrschule *AusstellendeFahrschule(const TAusbildung *ausbildung)
{
    TdmDataBase *dm = TdmDataBase::Instance();
    if (!dm)
        return nullptr;
    EnsureRead(dm->Cached<TFahrschuleList>());
    const TFahrschule *eigene = ausbildung ? dm->FindFahrschule(ausbildung->FahrschuleOID()) : nullptr;
    return eigene ? eigene : dm->FindFahrschule(GetOptions().FahrschuleOID());
}

QString PreselectAusbildung(
    TfrmCustomDialog &dialog, TcxLookupComboBox *ausbildung, TcxLookupComboBox *fahrschule)
{
    const TOptions &options = GetOptions();
    dialog.BeginUpdate();
    if (fahrschule)
        fahrschule->SetEditValue(options.FahrschuleOID());
    ausbildung->SetEditValue(options.AktuelleAusbildungOID);
    dialog.EndUpdate();
    // Read back from the control and not from the options, so the caller learns what the combo box
    // really holds.
    return ausbildung->EditValue().toString();
}

void OfferVorlageDaten(bool &aktiv, TDateTime &datum, QString &ort)
{
    const TOptions &options = GetOptions();
    // When the flag is off, datum and ort keep whatever the caller put into them.
    aktiv = options.IsVorlageDaten;
    if (!aktiv)
        return;
    datum = options.VorlageDatum;
    ort = options.VorlageOrt;
}

void RememberVorlageDaten(TDateTime datum, const QString &ort)
{
    TOptions &options = GetOptions();
    options.VorlageDatum = datum;
    options.VorlageOrt = ort;
}

void BindVorlageDaten(TfrmCustomDialog &dialog, QObject *data, TcxCustomEdit *check, const QString &aktiv,
    TcxCustomEdit *datumEdit, const QString &datum, TcxCustomEdit *ortEdit, const QString &ort)
{
    dialog.BeginUpdate();
    TIDataBinding(check)->Bind(data, aktiv);
    TIDataBinding(datumEdit)->Bind(data, datum);
    TIDataBinding(ortEdit)->Bind(data, ort);
    dialog.EndUpdate();
    // The flag is looked up by property name; a name that data does not have gives an invalid
    // value, which counts as false and locks both editors.
    const bool open = data->property(aktiv.toUtf8().constData()).toBool();
    datumEdit->setEnabled(open);
    ortEdit->setEnabled(open);
}

bool CheckEmptyFields(const QStringList &fields)
{
    if (fields.isEmpty())
        return true;
    TMessageWindow msg;
    msg.AddLine(QString::fromUtf16(InputErrorHeader));
    for (const QString &field : fields)
        msg.AddBulletFmt(QString::fromUtf16(MsgFieldEmpty), { field });
    msg.ShowError();
    return false;
}

void VorlageDatenToggled(const TfrmCustomDialog &dialog, TcxCustomEdit *check, const bool &checked,
    TDateTime &datum, QString &ort, TcxCustomEdit *datumEdit, TcxCustomEdit *ortEdit)
{
    if (dialog.IsUpdating())
        return;
    // checked refers to the variable behind the check box, so the new state must be posted before
    // checked is read below.
    check->PostEditValue();
    GetOptions().IsVorlageDaten = checked;
    datumEdit->setEnabled(checked);
    ortEdit->setEnabled(checked);
    if (!checked)
        return;
    datum = Today();
    // Emptied first, so that without a data module no earlier town stays behind.
    ort.clear();
    if (TdmDataBase *dm = TdmDataBase::Instance())
        dm->GetFahrschuleOrt(GetOptions().FahrschuleOID(), ort);
    // The variables were changed behind the editors, which therefore have to fetch them again.
    TIDataBinding(datumEdit)->RefreshEditor();
    TIDataBinding(ortEdit)->RefreshEditor();
}

TcxTICheckBox *NamedCheckBox(const QString &name, const QString &caption, QWidget *parent)
{
    auto *box = new TcxTICheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}
