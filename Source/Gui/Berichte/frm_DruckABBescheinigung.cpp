/*
 * Prints a training certificate in one of five kinds; the kind fixed at construction selects the
 * window caption, the placement section, the report number, the offered classes and the visible
 * editors. SetDataObject fills the lookups with matching trainings, preselects one and binds the
 * editors to FData, while change handlers keep the school, training and class choices there by
 * hand. Choosing another training resets what belonged to the previous one. Preview posts pending
 * input, validates FData, copies it with the student's data into the report object of the kind and
 * shows the report.
 */
#include "Gui/Berichte/frm_DruckABBescheinigung.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "Gui/Berichte/u_DruckAuswahl.h"
#include "Gui/Customs/frm_CustomDialog.h"
#include "Gui/Customs/frm_CustomSimpleDialog.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_AusbildungKlassen.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_KlasseVorhandenBOM.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_MainBOM.h"
#include "Models/u_RDOABBescheinigungKompakt.h"
#include "Models/u_RDOABBescheinigungMofa.h"
#include "Models/u_RDOABBescheinigungPraxis.h"
#include "Models/u_RDOABBescheinigungPraxisBus.h"
#include "Models/u_RDOABBescheinigungTheorie.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ABBescheinigung {

// The classes a kind covers, one bit per class: 0x40000 is bit 18, 0x387FE bits 1 to 10 and 15 to
// 17, 0x7800 bits 11 to 14, 0x3FFFE bits 1 to 17. The masks of aPraxis and aPraxisBus do not
// overlap and together give exactly that of aTheorie and aKompakt, so a class moved between them
// has to leave one and enter the other.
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
    // A value outside the enumeration covers no class, so Accepts refuses every training for it.
    return 0;
}

// One requested class within the mask is enough. A training with 0x802 (bits 1 and 11) gives 0x2
// for aPraxis and 0x800 for aPraxisBus and is offered for both, but gives 0 for aMofa and is left
// out there. The filter reports through its second parameter, hence the variable.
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

// Indexed directly with the TArt value, so the rows have to stand in the order of the enumeration;
// a new kind needs its row at the same position.
const TArtInfo Arten[] = {
    { "Ausbildungsbescheinigung Mofa", "DruckABBescheinigungMofa", 17108 },
    { "Ausbildungsbescheinigung Praxis", "DruckABBescheinigungPraxis", 17100 },
    { "Ausbildungsbescheinigung Praxis Bus", "DruckABBescheinigungPraxisBus", 17102 },
    { "Ausbildungsbescheinigung Theorie", "DruckABBescheinigungTheorie", 17104 },
    { "Ausbildungsbescheinigung Kompakt", "DruckABBescheinigungKompakt", 17106 },
};

} // namespace

// The editors in the initializer list are created for every kind and hidden where a kind has no
// use for them, so SetDataObject can bind them without asking. The editors for the two bus classes
// are the exception and exist only after createBusEditors.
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
    // The list is just a selection of trainings held elsewhere; owning them would delete them for
    // everybody else on the next Clear.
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
    if (isBus()) {
        // Has to come before the rows below, which put these editors into the layout.
        createBusEditors();
        // One row per bus class: the class combo followed by its two check boxes.
        const auto klasseRow = [&](TcxImageComboBox *combo, const QString &caption, TcxTICheckBox *abschluss,
                                   TcxTICheckBox *unterweisung) {
            b->BeginRowGroup();
            b->AddItem(combo, caption).ControlWidth(120);
            b->AddItem(abschluss, {});
            b->AddItem(unterweisung, {});
            b->EndGroup();
        };
        klasseRow(cbKlasse1, u"Klasse 1:"_s, chkKlasse1Abschluss, chkKlasse1Unterweisung);
        klasseRow(cbKlasse2, u"Klasse 2:"_s, chkKlasse2Abschluss, chkKlasse2Unterweisung);
        b->AddItem(chkIsLetzteStunde, {}).AlignHorz(ahLeft);
    }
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
        // These widgets are children of the dialog without a place in the layout; left visible,
        // they would show up at the top left corner over the other controls.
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

    // The lookups and class combos are not bound to FData as the other editors are; these handlers
    // carry their values over.
    connect(lcbFahrschule, &TcxCustomEdit::EditValueChanged, this,
        [this] { FData.FahrschuleOID = lcbFahrschule->EditValue().toString(); });
    connect(lcbAusbildung, &TcxCustomEdit::EditValueChanged, this, [this] { ausbildungChanged(); });
    connect(cbKlasse, &TcxCustomEdit::EditValueChanged, this, [this] {
        // An empty choice yields 0 and is ignored here, so this handler never clears a class. The
        // reset is left to ausbildungChanged.
        if (const int klasse = GetSelectedKlasse(cbKlasse))
            FData.Klasse = klasse;
    });
    connect(chkIsVorlageDaten, &TcxCustomEdit::EditValueChanged, this, [this] { vorlageDatenChanged(); });
    setFocusProxy(lcbAusbildung);
}

void TfrmDruckABBescheinigung::createBusEditors()
{
    cbKlasse1 = NamedEdit<TcxImageComboBox>(u"cbKlasse1"_s, this);
    cbKlasse2 = NamedEdit<TcxImageComboBox>(u"cbKlasse2"_s, this);
    const QString abschluss = u"Ausbildung abgeschlossen"_s;
    const QString unterweisung = u"Unterweisung (nach §5 Abs.5)"_s;
    chkKlasse1Abschluss = NamedCheckBox(u"chkKlasse1Abschluss"_s, abschluss, this);
    chkKlasse1Unterweisung = NamedCheckBox(u"chkKlasse1Unterweisung"_s, unterweisung, this);
    chkKlasse2Abschluss = NamedCheckBox(u"chkKlasse2Abschluss"_s, abschluss, this);
    chkKlasse2Unterweisung = NamedCheckBox(u"chkKlasse2Unterweisung"_s, unterweisung, this);
    chkIsLetzteStunde
        = NamedCheckBox(u"chkIsLetzteStunde"_s, u"Letzte Praxisstunde (Abschluß der Ausbildung)"_s, this);
    // The check boxes of a class wait until updateBusEditors finds that class chosen. The one for
    // the last lesson applies to the whole certificate and is usable from the start.
    for (TcxTICheckBox *box : { chkKlasse1Abschluss, chkKlasse1Unterweisung, chkKlasse2Abschluss,
             chkKlasse2Unterweisung, chkIsLetzteStunde }) {
        FitCheckBoxWidth(box);
        box->setEnabled(box == chkIsLetzteStunde);
    }
    // Connects a combo with the FData member that takes its class. The inner capture &klasse
    // refers to that member and not to the parameter, so it stays valid after this call returns;
    // the member lives as long as the dialog.
    const auto klasseChosen = [this](TcxImageComboBox *combo, int &klasse) {
        connect(combo, &TcxCustomEdit::EditValueChanged, this, [this, combo, &klasse] {
            if (const int chosen = GetSelectedKlasse(combo))
                klasse = chosen;
            updateBusEditors();
        });
    };
    klasseChosen(cbKlasse1, FData.Klasse1);
    klasseChosen(cbKlasse2, FData.Klasse2);
}

// Works from FData and not from the combos, so it has to run after each change of Klasse1 or
// Klasse2. It changes only whether the boxes can be used and leaves their values alone.
void TfrmDruckABBescheinigung::updateBusEditors()
{
    chkKlasse1Abschluss->setEnabled(FData.Klasse1 != 0);
    chkKlasse1Unterweisung->setEnabled(FData.Klasse1 != 0);
    chkKlasse2Abschluss->setEnabled(FData.Klasse2 != 0);
    chkKlasse2Unterweisung->setEnabled(FData.Klasse2 != 0);
}

// Runs however the dialog ends, so a date and place typed before a cancel are remembered too.
TfrmDruckABBescheinigung::~TfrmDruckABBescheinigung()
{
    // Date and place are offered again in the next certificate dialog.
    RememberVorlageDaten(FData.VorlageDatum, FData.VorlageOrt);
}

// Each kind has its own section, so the differently sized dialogs do not overwrite each other's
// placement.
void TfrmDruckABBescheinigung::FormCreate()
{
    StorePlacementIn(QString::fromUtf8(Arten[FArt].placement));
}

// The passed object is ignored, as the dialog edits its own FData. Without a data module the
// lookups stay empty and no editor is bound.
void TfrmDruckABBescheinigung::SetDataObject(QObject *)
{
    TfrmCustomDialog::SetDataObject(nullptr);
    TdmDataBase *dm = TdmDataBase::Instance();
    if (!dm)
        return;
    TPerObjList alle { nullptr };
    FillFahrausbildungen(alle);
    // Cleared first, so that a repeated call does not list trainings twice. The list is a member
    // because the lookup set up below keeps showing it after this method.
    FAusbildungen.Clear();
    for (int i = 0; i < alle.Count(); ++i) {
        auto *ausbildung = static_cast<TAusbildung *>(alle.Items(i));
        if (ABBescheinigung::Accepts(FArt, *ausbildung))
            FAusbildungen.Add(ausbildung);
    }
    SetupFahrschuleLookup(lcbFahrschule);
    SetupLookupComboBox(lcbAusbildung, &FAusbildungen);

    // FData gets its starting values before any editor is bound to it further down.
    OfferVorlageDaten(FData.IsVorlageDaten, FData.VorlageDatum, FData.VorlageOrt);
    FData.IsLetzteStunde = GetOptions().Berichte()->PrintDatumLetztePraxisstunde();
    PreselectAusbildung(*this, lcbAusbildung, lcbFahrschule);
    // Taken over by hand, as is the training in the next call, so that FData matches the
    // preselection whether or not setting it raised a change signal.
    FData.FahrschuleOID = lcbFahrschule->EditValue().toString();
    ausbildungChanged();

    // Bound for every kind; where the editors are hidden, the report does not read these fields.
    edtPruefungsdatumTheorie->DataBinding()->Bind(&FData, u"PruefungsdatumTheorie"_s);
    chkAusreichendTheorie->DataBinding()->Bind(&FData, u"AusreichendTheorie"_s);
    edtPruefungsdatumPraxis->DataBinding()->Bind(&FData, u"PruefungsdatumPraxis"_s);
    chkAusreichendPraxis->DataBinding()->Bind(&FData, u"AusreichendPraxis"_s);
    BindVorlageDaten(*this, &FData, chkIsVorlageDaten, u"IsVorlageDaten"_s, edtVorlageDatum,
        u"VorlageDatum"_s, edtVorlageOrt, u"VorlageOrt"_s);
    // The bus editors are missing in the other kinds, so binding them needs this test.
    if (isBus()) {
        chkKlasse1Abschluss->DataBinding()->Bind(&FData, u"Klasse1Abschluss"_s);
        chkKlasse1Unterweisung->DataBinding()->Bind(&FData, u"Klasse1Unterweisung"_s);
        chkKlasse2Abschluss->DataBinding()->Bind(&FData, u"Klasse2Abschluss"_s);
        chkKlasse2Unterweisung->DataBinding()->Bind(&FData, u"Klasse2Unterweisung"_s);
        chkIsLetzteStunde->DataBinding()->Bind(&FData, u"IsLetzteStunde"_s);
        updateBusEditors();
    }
}

// Called for each change of the training lookup and once by SetDataObject. It resolves the chosen
// OID to the training and rebuilds the class choice from it; kinds without a class, or an OID
// without a training, stop early.
void TfrmDruckABBescheinigung::ausbildungChanged()
{
    FData.AusbildungOID = lcbAusbildung->EditValue().toString();
    TdmDataBase *dm = TdmDataBase::Instance();
    const TAusbildung *ausbildung = dm ? dm->FindAusbildung(FData.AusbildungOID) : nullptr;
    if (ausbildung && isBus())
        busAusbildungChanged(*ausbildung);
    if (!ausbildung || !hasKlasse())
        return;
    // Needed because the combo's handler ignores an empty choice: without it the class of the
    // previous training could survive.
    FData.Klasse = 0;
    // Only classes that are both requested and covered by the kind are offered: 0x802 requested
    // leaves 0x2 for aPraxis.
    const int auswahl = ausbildung->KlassenBeantragt() & ABBescheinigung::KlassenMaske(FArt);
    // The failed exams belong to the previous training and would otherwise be printed for the new
    // one. The editors do not notice a direct change of FData, so each is refreshed through its
    // binding.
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
    // A single class leaves nothing to choose and is selected at once; with several, the user has
    // to pick, and ValidateInput insists on it.
    if (cbKlasse->ItemCount() == 1)
        cbKlasse->SetItemIndex(0);
    // Reads back what the combo really has selected; 0 stands for no class.
    FData.Klasse = GetSelectedKlasse(cbKlasse);
}

// The bus counterpart of the class part of ausbildungChanged. Both classes and their four check
// boxes are reset first, since they describe the previous training, and the boxes are refreshed
// because FData was changed behind them.
void TfrmDruckABBescheinigung::busAusbildungChanged(const TAusbildung &ausbildung)
{
    FData.Klasse1 = 0;
    FData.Klasse2 = 0;
    FData.Klasse1Abschluss = false;
    FData.Klasse1Unterweisung = false;
    FData.Klasse2Abschluss = false;
    FData.Klasse2Unterweisung = false;
    for (TcxCustomEdit *edit : std::initializer_list<TcxCustomEdit *> {
             chkKlasse1Abschluss, chkKlasse1Unterweisung, chkKlasse2Abschluss, chkKlasse2Unterweisung })
        TIDataBinding(edit)->RefreshEditor();
    const int auswahl = ausbildung.KlassenBeantragt() & ABBescheinigung::KlassenMaske(FArt);
    // The count decides how many combos can be used: with 1 only the first, with 2 or more both,
    // with 0 neither.
    const int anzahl = CountSharedKlassen(auswahl, auswahl);
    cbKlasse1->setEnabled(anzahl > 0);
    cbKlasse2->setEnabled(anzahl > 1);
    FillKlassenComboBox(cbKlasse1, auswahl);
    FillKlassenComboBox(cbKlasse2, auswahl);
    // Only the first combo is preselected. The second class is optional and stays 0 until the user
    // chooses one.
    if (cbKlasse1->ItemCount() == 1)
        cbKlasse1->SetItemIndex(0);
    FData.Klasse1 = GetSelectedKlasse(cbKlasse1);
    // Called last, when both class values are settled, so that the check boxes match them.
    updateBusEditors();
}

void TfrmDruckABBescheinigung::vorlageDatenChanged()
{
    VorlageDatenToggled(*this, chkIsVorlageDaten, FData.IsVorlageDaten, FData.VorlageDatum, FData.VorlageOrt,
        edtVorlageDatum, edtVorlageOrt);
}

// Gathers the missing fields before reporting, so the user sees them together and not one after
// the other.
bool TfrmDruckABBescheinigung::ValidateInput()
{
    QStringList empty;
    if (IsNullOID(FData.FahrschuleOID))
        empty << u"Fahrschule"_s;
    if (lcbAusbildung->Text().isEmpty())
        empty << u"Ausbildung"_s;
    if (hasKlasse() && FData.Klasse == 0)
        empty << u"Klasse"_s;
    // One of the two bus classes is enough, in either position; fillBusKlassen leaves the block of
    // the other empty.
    if (isBus() && FData.Klasse1 == 0 && FData.Klasse2 == 0)
        empty << u"Klasse 1 / Klasse 2"_s;
    return CheckEmptyFields(empty);
}

void TfrmDruckABBescheinigung::Preview()
{
    // Text still being typed is posted into FData before anything reads it, and the first editor
    // that refuses its value stops the preview. The null test covers the bus editors in other
    // kinds, the visibility test the editors hidden for this kind. Combos and lookups are absent
    // because their handlers have already written to FData.
    for (TcxCustomEdit *edit :
        std::initializer_list<TcxCustomEdit *> { edtPruefungsdatumTheorie, chkAusreichendTheorie,
            edtPruefungsdatumPraxis, chkAusreichendPraxis, chkKlasse1Abschluss, chkKlasse1Unterweisung,
            chkKlasse2Abschluss, chkKlasse2Unterweisung, chkIsLetzteStunde, edtVorlageDatum, edtVorlageOrt })
        if (edit && edit->isVisibleTo(this) && !edit->PostEditValue()) {
            ShowEditorError(edit);
            return;
        }
    if (!ValidateInput())
        return;
    TdmDataBase *dm = TdmDataBase::Instance();
    TdmReport *report = TdmReport::Instance();
    if (!dm || !report)
        return;
    TfrmCustomDialog::UseCachedLists();
    // Looked up again by OID when printing, so no pointer from an earlier selection is relied on.
    const TFahrschule *fahrschule = dm->FindFahrschule(FData.FahrschuleOID);
    const TAusbildung *ausbildung = dm->FindAusbildung(FData.AusbildungOID);
    TFahrschueler *schueler = ausbildung ? ausbildung->GetFahrschueler() : nullptr;
    // A missing training gives no student either, so this test also covers ausbildung, which the
    // code below dereferences.
    if (!fahrschule || !schueler)
        return;
    EnsureRead(schueler); // the address is not among the list columns
    // The part common to all five certificates. The report classes are separate types, and the
    // generic lambda accepts any that has these setters. With the date and place box off, both
    // fields keep the initial value of the report object instead of what FData still holds.
    const auto fill = [&](auto &rdo) {
        FillFahrschule(rdo, fahrschule);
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
    // The requested and already held classes as text, used for aPraxis, aTheorie and aPraxisBus.
    // The held classes are loaded from the student just before their list is read.
    const auto fillKlassen = [&](auto &rdo) {
        rdo.SetKlassenBeantragt(AusbildungKlassen::KlassenAsText(ausbildung->KlassenBeantragt()));
        schueler->LoadKlassenVorhanden();
        rdo.SetKlassenVorhanden(
            AusbildungKlassen::KlassenAsText(schueler->GetKlassenVorhandenList().GetKlassen()));
    };
    const int reportId = Arten[FArt].reportId;
    // Each case builds the report object of its kind on the stack. It ends with the case, so the
    // report may use the pointer only during ShowReportByRID.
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
        rdo.SetKlasse(AusbildungKlassen::GetKlasseName(FData.Klasse));
        report->ShowReportByRID(reportId, &rdo);
        break;
    }
    case ABBescheinigung::aTheorie: {
        TRDOABBescheinigungTheorie rdo;
        fill(rdo);
        fillKlassen(rdo);
        rdo.SetKlasse(AusbildungKlassen::GetKlasseName(FData.Klasse));
        report->ShowReportByRID(reportId, &rdo);
        break;
    }
    // The compact certificate takes the class through a setter of its own and is the one kind that
    // prints the failed exams; the lists of requested and held classes are not passed to it.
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
    case ABBescheinigung::aPraxisBus: {
        TRDOABBescheinigungPraxisBus rdo;
        fill(rdo);
        fillKlassen(rdo);
        fillBusKlassen(rdo, *ausbildung);
        report->ShowReportByRID(reportId, &rdo);
        break;
    }
    }
}

// Reads the stored driving lessons of the training once and derives the figures of both bus
// classes from them.
void TfrmDruckABBescheinigung::fillBusKlassen(
    TRDOABBescheinigungPraxisBus &rdo, const TAusbildung &ausbildung) const
{
    TPraxisfahrstundeList fahrstunden;
    ReadStoredDetails(ausbildung, fahrstunden);
    // The summed duration of the lessons of one class and one kind of drive, formatted for print.
    const auto stunden = [&](int klasse, const char16_t *fahrtart) {
        return FormatPraxisStunden(fahrstunden.SumDauer(klasse, QString::fromUtf16(fahrtart)));
    };
    // The date of the last lesson needs both the general box and the completed box of the class;
    // otherwise the zero date is passed.
    const auto letzte = [&](int klasse, bool abschluss) {
        return FData.IsLetzteStunde && abschluss ? fahrstunden.LetztesDatum(klasse) : TDateTime(0);
    };
    // The fields of a class by name: "Klasse1", "Klasse1_StdUL", ...; a class not chosen
    // prints empty, not as zero lessons.
    const auto fillKlasse = [&](int nr, int klasse, bool unterweisung, bool abschluss) {
        if (klasse == 0)
            return;
        const auto set = [&](const char16_t *field, const QVariant &value) {
            // Builds the property name from number and suffix: 2 and "_StdUL" give
            // "Klasse2_StdUL". QObject::setProperty does not fail loudly on an unknown name but
            // adds a dynamic property, so a misspelt suffix or a renamed property shows up only as
            // an empty field in the print.
            rdo.setProperty(u"Klasse%1%2"_s.arg(nr).arg(QStringView(field)).toLatin1().constData(), value);
        };
        set(u"", AusbildungKlassen::GetKlasseName(klasse));
        set(u"_StdMinUB", stunden(klasse, u"F"));
        set(u"_StdUL", stunden(klasse, u"U"));
        set(u"_StdAB", stunden(klasse, u"A"));
        set(u"_StdNF", stunden(klasse, u"N"));
        set(u"_Unterweisung", unterweisung);
        set(u"_Abschluss", abschluss);
        set(u"_LetztePraxisstunde", letzte(klasse, abschluss));
    };
    // The blocks keep their numbers: with only the second class chosen, block 1 stays empty and
    // the class is printed in block 2.
    fillKlasse(1, FData.Klasse1, FData.Klasse1Unterweisung, FData.Klasse1Abschluss);
    fillKlasse(2, FData.Klasse2, FData.Klasse2Unterweisung, FData.Klasse2Abschluss);
}
