#include "Gui/Berichte/frm_DruckABBescheinigung.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "Gui/Berichte/u_DruckAuswahl.h"
#include "Gui/Customs/frm_CustomSimpleDialog.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_AusbildungKlassen.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_KlasseVorhandenBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_RDOABBescheinigungKompakt.h"
#include "Models/u_RDOABBescheinigungMofa.h"
#include "Models/u_RDOABBescheinigungPraxis.h"
#include "Models/u_RDOABBescheinigungTheorie.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ABBescheinigung {

int KlassenMaske(TArt art)
{
    switch (art) {
    case aMofa:
        return 0x40000;
    case aPraxis:
        return 0x387FE;
    case aPraxisBus:
        return 0x7800;
    case aTheorie:
    case aKompakt:
        return 0x3FFFE;
    }
    return 0;
}

bool Accepts(TArt art, const TAusbildung &ausbildung)
{
    bool visible = false;
    TdmDataBase::FilterVisibleAusbildung(&ausbildung, visible);
    return visible && (ausbildung.KlassenBeantragt() & KlassenMaske(art)) != 0;
}

} // namespace ABBescheinigung

namespace {

using ABBescheinigung::TArt;

struct TArtInfo
{
    const char *caption;
    const char *placement;
    int reportId;
};

const TArtInfo Arten[] = {
    { "Ausbildungsbescheinigung Mofa", "DruckABBescheinigungMofa", 17108 },
    { "Ausbildungsbescheinigung Praxis", "DruckABBescheinigungPraxis", 17100 },
    { "Ausbildungsbescheinigung Praxis Bus", "DruckABBescheinigungPraxisBus", 17102 },
    { "Ausbildungsbescheinigung Theorie", "DruckABBescheinigungTheorie", 17104 },
    { "Ausbildungsbescheinigung Kompakt", "DruckABBescheinigungKompakt", 17106 },
};

} // namespace

TfrmDruckABBescheinigung::TfrmDruckABBescheinigung(TArt art, QWidget *owner)
    : TfrmCustomDialog(owner)
    , lcbFahrschule(NamedEdit<TcxLookupComboBox>(u"lcbFahrschule"_s, this))
    , lcbAusbildung(NamedEdit<TcxLookupComboBox>(u"lcbAusbildung"_s, this))
    , cbKlasse(NamedEdit<TcxImageComboBox>(u"cbKlasse"_s, this))
    , edtPruefungsdatumTheorie(NamedEdit<TcxTIDateEdit>(u"edtPruefungsdatumTheorie"_s, this))
    , chkAusreichendTheorie(
          NamedCheckBox(u"chkAusreichendTheorie"_s, u"Ausreichend Unterricht erhalten"_s, this))
    , edtPruefungsdatumPraxis(NamedEdit<TcxTIDateEdit>(u"edtPruefungsdatumPraxis"_s, this))
    , chkAusreichendPraxis(
          NamedCheckBox(u"chkAusreichendPraxis"_s, u"Ausreichend Unterricht erhalten"_s, this))
    , chkIsVorlageDaten(NamedCheckBox(u"chkIsVorlageDaten"_s, u"Datum und Ort"_s, this))
    , edtVorlageDatum(NamedEdit<TcxTIDateEdit>(u"edtVorlageDatum"_s, this))
    , edtVorlageOrt(NamedEdit<TcxTITextEdit>(u"edtVorlageOrt"_s, this))
    , FArt(art)
{
    setWindowTitle(QString::fromUtf8(Arten[art].caption));
    FAusbildungen.SetOwnsObjects(false);
    edtVorlageOrt->SetMaxLength(40);
    const bool kompakt = art == ABBescheinigung::aKompakt;

    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(lcbFahrschule, u"Fahrschule:"_s).ControlWidth(300);
    b->AddItem(lcbAusbildung, u"Ausbildung:"_s).ControlWidth(300);
    if (hasKlasse())
        b->AddItem(cbKlasse, u"Klasse:"_s).ControlWidth(120);
    else
        cbKlasse->hide();
    if (kompakt) {
        b->BeginBox(u" Nicht bestandene Prüfungen "_s);
        b->BeginRowGroup();
        b->AddItem(edtPruefungsdatumTheorie, u"Theorie:"_s).ControlWidth(110);
        b->AddItem(chkAusreichendTheorie, {});
        b->EndGroup();
        b->BeginRowGroup();
        b->AddItem(edtPruefungsdatumPraxis, u"Praxis:"_s).ControlWidth(110);
        b->AddItem(chkAusreichendPraxis, {});
        b->EndGroup();
        b->EndGroup();
    } else {
        for (QWidget *w : std::initializer_list<QWidget *> { edtPruefungsdatumTheorie, chkAusreichendTheorie,
                 edtPruefungsdatumPraxis, chkAusreichendPraxis })
            w->hide();
    }
    b->BeginBox(u" Unterschrift "_s);
    b->AddItem(chkIsVorlageDaten, {});
    b->AddItem(edtVorlageDatum, u"Datum:"_s).ControlWidth(110);
    b->AddItem(edtVorlageOrt, u"Ort:"_s).ControlWidth(220);
    b->EndGroup();
    b->EndGroup();
    for (TcxTICheckBox *box : { chkAusreichendTheorie, chkAusreichendPraxis, chkIsVorlageDaten })
        FitCheckBoxWidth(box);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(b->LayoutControl());

    btnPreview = AddStripButton(u"btnPreview"_s, u"&Vorschau..."_s, Guarded([this] { Preview(); }), true);
    MakeCloseButton(btnCancel);

    connect(lcbFahrschule, &TcxCustomEdit::EditValueChanged, this,
        [this] { FData.FahrschuleOID = lcbFahrschule->EditValue().toString(); });
    connect(lcbAusbildung, &TcxCustomEdit::EditValueChanged, this, [this] { ausbildungChanged(); });
    connect(cbKlasse, &TcxCustomEdit::EditValueChanged, this, [this] {
        if (const int klasse = GetSelectedKlasse(cbKlasse))
            FData.Klasse = klasse;
    });
    connect(chkIsVorlageDaten, &TcxCustomEdit::EditValueChanged, this, [this] { vorlageDatenChanged(); });
    setFocusProxy(lcbAusbildung);
}

TfrmDruckABBescheinigung::~TfrmDruckABBescheinigung()
{
    // Date and place are offered again in the next certificate dialog.
    TOptions &options = GetOptions();
    options.VorlageDatum = FData.VorlageDatum;
    options.VorlageOrt = FData.VorlageOrt;
}

void TfrmDruckABBescheinigung::FormCreate()
{
    StorePlacementIn(QString::fromUtf8(Arten[FArt].placement));
}

void TfrmDruckABBescheinigung::SetDataObject(QObject *)
{
    TfrmCustomDialog::SetDataObject(nullptr);
    TdmDataBase *dm = TdmDataBase::Instance();
    if (!dm)
        return;
    auto *fahrschulen = dm->Cached<TFahrschuleList>();
    EnsureRead(fahrschulen);
    TPerObjList alle { nullptr };
    FillFahrausbildungen(alle);
    FAusbildungen.Clear();
    for (int i = 0; i < alle.Count(); ++i) {
        auto *ausbildung = static_cast<TAusbildung *>(alle.Items(i));
        if (ABBescheinigung::Accepts(FArt, *ausbildung))
            FAusbildungen.Add(ausbildung);
    }
    SetupLookupComboBox(lcbFahrschule, fahrschulen);
    SetupLookupComboBox(lcbAusbildung, &FAusbildungen);

    const TOptions &options = GetOptions();
    FData.IsVorlageDaten = options.IsVorlageDaten;
    if (FData.IsVorlageDaten) {
        FData.VorlageDatum = options.VorlageDatum;
        FData.VorlageOrt = options.VorlageOrt;
    }
    BeginUpdate();
    lcbFahrschule->SetEditValue(options.FahrschuleOID());
    lcbAusbildung->SetEditValue(options.AktuelleAusbildungOID);
    EndUpdate();
    FData.FahrschuleOID = lcbFahrschule->EditValue().toString();
    ausbildungChanged();

    edtPruefungsdatumTheorie->DataBinding()->Bind(&FData, u"PruefungsdatumTheorie"_s);
    chkAusreichendTheorie->DataBinding()->Bind(&FData, u"AusreichendTheorie"_s);
    edtPruefungsdatumPraxis->DataBinding()->Bind(&FData, u"PruefungsdatumPraxis"_s);
    chkAusreichendPraxis->DataBinding()->Bind(&FData, u"AusreichendPraxis"_s);
    chkIsVorlageDaten->DataBinding()->Bind(&FData, u"IsVorlageDaten"_s);
    edtVorlageDatum->DataBinding()->Bind(&FData, u"VorlageDatum"_s);
    edtVorlageOrt->DataBinding()->Bind(&FData, u"VorlageOrt"_s);
    edtVorlageDatum->setEnabled(FData.IsVorlageDaten);
    edtVorlageOrt->setEnabled(FData.IsVorlageDaten);
}

void TfrmDruckABBescheinigung::ausbildungChanged()
{
    FData.AusbildungOID = lcbAusbildung->EditValue().toString();
    TdmDataBase *dm = TdmDataBase::Instance();
    const TAusbildung *ausbildung = dm ? dm->FindAusbildung(FData.AusbildungOID) : nullptr;
    if (!ausbildung || !hasKlasse())
        return;
    FData.Klasse = 0;
    const int auswahl = ausbildung->KlassenBeantragt() & ABBescheinigung::KlassenMaske(FArt);
    if (FArt == ABBescheinigung::aKompakt) {
        FData.PruefungsdatumTheorie = NoDate;
        FData.PruefungsdatumPraxis = NoDate;
        FData.AusreichendTheorie = false;
        FData.AusreichendPraxis = false;
        for (TcxCustomEdit *edit : std::initializer_list<TcxCustomEdit *> { edtPruefungsdatumTheorie,
                 chkAusreichendTheorie, edtPruefungsdatumPraxis, chkAusreichendPraxis })
            TIDataBinding(edit)->RefreshEditor();
    } else {
        cbKlasse->setEnabled(auswahl != 0);
    }
    FillKlassenComboBox(cbKlasse, auswahl);
    if (cbKlasse->ItemCount() == 1)
        cbKlasse->SetItemIndex(0);
    FData.Klasse = GetSelectedKlasse(cbKlasse);
}

void TfrmDruckABBescheinigung::vorlageDatenChanged()
{
    if (IsUpdating())
        return;
    chkIsVorlageDaten->PostEditValue();
    VorlageDatenToggled(
        FData.IsVorlageDaten, FData.VorlageDatum, FData.VorlageOrt, edtVorlageDatum, edtVorlageOrt);
}

bool TfrmDruckABBescheinigung::ValidateInput()
{
    QStringList empty;
    if (IsNullOID(FData.FahrschuleOID))
        empty << u"Fahrschule"_s;
    if (lcbAusbildung->Text().isEmpty())
        empty << u"Ausbildung"_s;
    if (hasKlasse() && FData.Klasse == 0)
        empty << u"Klasse"_s;
    return CheckEmptyFields(empty);
}

void TfrmDruckABBescheinigung::Preview()
{
    for (TcxCustomEdit *edit : std::initializer_list<TcxCustomEdit *> {
             edtPruefungsdatumTheorie, edtPruefungsdatumPraxis, edtVorlageDatum, edtVorlageOrt })
        if (edit->isVisibleTo(this) && !edit->PostEditValue()) {
            ShowEditorError(edit);
            return;
        }
    if (!ValidateInput())
        return;
    TdmDataBase *dm = TdmDataBase::Instance();
    TdmReport *report = TdmReport::Instance();
    if (!dm || !report)
        return;
    const TFahrschule *fahrschule = dm->FindFahrschule(FData.FahrschuleOID);
    const TAusbildung *ausbildung = dm->FindAusbildung(FData.AusbildungOID);
    TFahrschueler *schueler = ausbildung ? ausbildung->GetFahrschueler() : nullptr;
    if (!fahrschule || !schueler)
        return;
    const auto fill = [&](auto &rdo) {
        rdo.SetFahrschuleName(fahrschule->Name());
        rdo.SetFahrschuleStrasse(fahrschule->Strasse());
        rdo.SetFahrschulePLZ(fahrschule->PLZ());
        rdo.SetFahrschuleOrt(fahrschule->Ort());
        rdo.SetSchuelerVorname(schueler->Vorname());
        rdo.SetSchuelerNachname(schueler->Nachname());
        rdo.SetSchuelerStrasse(schueler->Strasse());
        rdo.SetSchuelerStrasseZusatz(schueler->StrasseZusatz());
        rdo.SetSchuelerPLZ(schueler->PLZ());
        rdo.SetSchuelerOrt(schueler->Ort());
        rdo.SetSchuelerGeburtsdatum(schueler->Geburtsdatum());
        if (FData.IsVorlageDaten) {
            rdo.SetVorlageDatum(FData.VorlageDatum);
            rdo.SetVorlageOrt(FData.VorlageOrt);
        }
    };
    const auto fillKlassen = [&](auto &rdo) {
        rdo.SetKlassenBeantragt(AusbildungKlassen::KlassenAsText(ausbildung->KlassenBeantragt()));
        schueler->LoadKlassenVorhanden();
        rdo.SetKlassenVorhanden(
            AusbildungKlassen::KlassenAsText(schueler->GetKlassenVorhandenList().GetKlassen()));
        rdo.SetKlasse(AusbildungKlassen::GetKlasseName(FData.Klasse));
    };
    const int reportId = Arten[FArt].reportId;
    switch (FArt) {
    case ABBescheinigung::aMofa: {
        TRDOABBescheinigungMofa rdo;
        fill(rdo);
        report->ShowReportByRID(reportId, &rdo);
        break;
    }
    case ABBescheinigung::aPraxis: {
        TRDOABBescheinigungPraxis rdo;
        fill(rdo);
        fillKlassen(rdo);
        report->ShowReportByRID(reportId, &rdo);
        break;
    }
    case ABBescheinigung::aTheorie: {
        TRDOABBescheinigungTheorie rdo;
        fill(rdo);
        fillKlassen(rdo);
        report->ShowReportByRID(reportId, &rdo);
        break;
    }
    case ABBescheinigung::aKompakt: {
        TRDOABBescheinigungKompakt rdo;
        fill(rdo);
        rdo.SetFahrerlaubnisklasse(AusbildungKlassen::GetKlasseName(FData.Klasse));
        rdo.SetPruefungsdatumTheorie(FData.PruefungsdatumTheorie);
        rdo.SetAusreichendTheorie(FData.AusreichendTheorie);
        rdo.SetPruefungsdatumPraxis(FData.PruefungsdatumPraxis);
        rdo.SetAusreichendPraxis(FData.AusreichendPraxis);
        report->ShowReportByRID(reportId, &rdo);
        break;
    }
    case ABBescheinigung::aPraxisBus:
        break;
    }
}
