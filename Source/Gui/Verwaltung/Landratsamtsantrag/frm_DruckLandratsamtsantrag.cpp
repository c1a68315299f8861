/*
 * Fills a dialog with preset answers for one application and renders them onto a report template
 * chosen by the user. FData is the shared state: SetDataObject presets it, bound editors write
 * into it, and the change handlers adjust it where one answer depends on another. Handlers that
 * write to FData directly must then refresh the affected editor, or its old value stays on screen.
 * FormCreate supplies the templates and exam towns. Preview posts pending input, reads the learner
 * again from the database and hands both to the report.
 */
#include "Gui/Verwaltung/Landratsamtsantrag/frm_DruckLandratsamtsantrag.h"

#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "Gui/Berichte/u_DruckAuswahl.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_BerichtBOM.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_KlasseVorhandenBOM.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_LandratsamtsantragBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_RDOLandratsamtsantrag.h"
#include "Platform/Report/ReportTemplate.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/Glyphs.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace LandratsamtsantragDruck;

namespace {

// Goes into the template list's BerichtRID in the constructor, before FormCreate reads that list.
constexpr int LandratsamtsantragRID = 30200;

TcxTIComboBox *fixedList(const QString &name, QWidget *parent)
{
    // Sets the style while the member is being initialised, so the constructor body needs no extra
    // line for each of these combos.
    auto *combo = NamedEdit<TcxTIComboBox>(name, parent);
    combo->SetDropDownListStyle(lsFixedList);
    return combo;
}

} // namespace

TfrmDruckLandratsamtsantrag::TfrmDruckLandratsamtsantrag(QWidget *owner)
    : TfrmCustomSimpleDialog(owner)
    , cbFormular(NamedEdit<TcxComboBox>(u"cbFormular"_s, this))
    , edtAusbildung(NamedEdit<TcxTITextEdit>(u"edtAusbildung"_s, this))
    , ccbKlassen(NamedEdit<TcxCheckComboBox>(u"ccbKlassen"_s, this))
    , ccbVKlassen(NamedEdit<TcxCheckComboBox>(u"ccbVKlassen"_s, this))
    , cbAntragsart(fixedList(u"cbAntragsart"_s, this))
    , cbDoppelklasseArt(fixedList(u"cbDoppelklasseArt"_s, this))
    , cbDoppelklasseKlasse1(fixedList(u"cbDoppelklasseKlasse1"_s, this))
    , cbDoppelklasseKlasse2(fixedList(u"cbDoppelklasseKlasse2"_s, this))
    , chkSehhilfe(NamedCheckBox(u"chkSehhilfe"_s, u"Sehhilfe"_s, this))
    , chkKGMaengel(NamedCheckBox(u"chkKGMaengel"_s, u"Keine körperlichen oder geistigen Mängel"_s, this))
    , edtKGMaengelText(NamedEdit<TcxTITextEdit>(u"edtKGMaengelText"_s, this))
    , chkPruefungAutomatik(NamedCheckBox(u"chkPruefungAutomatik"_s, u"Prüfung auf Automatikgetriebe"_s, this))
    , cbPruefungsort(NamedEdit<TcxTIComboBox>(u"cbPruefungsort"_s, this))
    , edtPruefungsortText(NamedEdit<TcxTITextEdit>(u"edtPruefungsortText"_s, this))
    , chkIsLichtbild(NamedCheckBox(u"chkIsLichtbild"_s, u"Lichtbild"_s, this))
    , chkIsUnterschrift(NamedCheckBox(u"chkIsUnterschrift"_s, u"Unterschrift"_s, this))
    , chkIsSehtestbescheinigung(
          NamedCheckBox(u"chkIsSehtestbescheinigung"_s, u"Sehtestbescheinigung"_s, this))
    , chkIsSehtestzeugnis1(NamedCheckBox(
          u"chkIsSehtestzeugnis1"_s, u"Bescheinigung ärztl. Untersuchung (Sehvermögen)"_s, this))
    , chkIsSehtestzeugnis2(
          NamedCheckBox(u"chkIsSehtestzeugnis2"_s, u"Zeugnis ärztl. Untersuchung (Sehvermögen)"_s, this))
    , chkIsEignungszeugnis(
          NamedCheckBox(u"chkIsEignungszeugnis"_s, u"Körperlich-/ geistiges Eignungszeugnis"_s, this))
    , chkIsBetriebMedGutachten(NamedCheckBox(
          u"chkIsBetriebMedGutachten"_s, u"Betriebs- oder arbeitsmedizinisches Gutachten"_s, this))
    , chkIsSofortmassnahmen(NamedCheckBox(u"chkIsSofortmassnahmen"_s, u"Sofortmaßnahmen"_s, this))
    , chkIsErsteHilfe(NamedCheckBox(u"chkIsErsteHilfe"_s, u"Erste Hilfe"_s, this))
    , chkIsDienstfahrerlaubnis(NamedCheckBox(u"chkIsDienstfahrerlaubnis"_s, u"Dienstfahrerlaubnis"_s, this))
    , chkIsPass(NamedCheckBox(u"chkIsPass"_s, u"Pass oder Ausweis"_s, this))
    , chkIsAusland_Gueltigkeit(NamedCheckBox(
          u"chkIsAusland_Gueltigkeit"_s, u"Erklärung über die Gültigkeit der Fahrerlaubnis"_s, this))
    , chkIsAusland_Wohnsitznachweis(NamedCheckBox(u"chkIsAusland_Wohnsitznachweis"_s,
          u"Nachweis eines Wohnsitzes in der Bundesrepublik Deutschland"_s, this))
    , chkIsAuslandFuehrerschein_Uebersetzung(
          NamedCheckBox(u"chkIsAuslandFuehrerschein_Uebersetzung"_s, u"Amtliche Übersetzung"_s, this))
    , chkIsAuslandFuehrerschein_Original(
          NamedCheckBox(u"chkIsAuslandFuehrerschein_Original"_s, u"Führerschein im Original"_s, this))
    , FFormulare(std::make_unique<TBerichtList>())
    , FData(std::make_unique<TDruckLandratsamtsantragData>())
{
    setWindowTitle(u"Landratsamtsantrag drucken"_s);
    // Has to be set before FormCreate calls Read on the list.
    FFormulare->BerichtRID = LandratsamtsantragRID;
    cbFormular->SetDropDownListStyle(lsFixedList);
    ccbKlassen->EmptyText = u"Keine Auswahl"_s;
    ccbVKlassen->EmptyText = u"Keine Klassen"_s;
    // Unlike the fixed lists, this combo also accepts typed text, because an exam town need not be
    // one of the branch towns offered.
    cbPruefungsort->SetDropDownListStyle(lsEditList);
    // The item order matters: antragsartChanged passes the item index straight to AntragsartRegel,
    // so the combo must keep the order of Antragsarten().
    cbAntragsart->SetItems(Antragsarten());
    cbDoppelklasseArt->SetItems(DoppelklasseArten());

    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(cbFormular, u"Antragsformular:"_s).ControlWidth(370);
    b->AddItem(edtAusbildung, u"Ausbildung:"_s).ControlWidth(370);
    b->AddItem(ccbKlassen, u"Beantragte Klasse(n):"_s).ControlWidth(370);
    b->AddItem(cbAntragsart, u"Antragsart:"_s).ControlWidth(370);
    b->AddItem(ccbVKlassen, u"Vorhandene Klasse(n):"_s).ControlWidth(370);
    b->AddItem(cbDoppelklasseArt, u"Doppelklasse Art:"_s).ControlWidth(370);
    b->BeginRowGroup();
    b->AddItem(cbDoppelklasseKlasse1, u"Klasse 1:"_s).ControlWidth(80);
    b->AddItem(cbDoppelklasseKlasse2, u"Klasse 2:"_s).ControlWidth(80);
    b->EndGroup();
    b->AddItem(chkSehhilfe, {}).AlignHorz(ahLeft);
    b->AddItem(chkKGMaengel, {}).AlignHorz(ahLeft);
    b->AddItem(edtKGMaengelText, u"Folgende Mängel:"_s).ControlWidth(370);
    b->AddItem(chkPruefungAutomatik, {}).AlignHorz(ahLeft);
    b->AddItem(cbPruefungsort, u"Prüfungsort:"_s).ControlWidth(370);
    b->AddItem(edtPruefungsortText, u"Begründung:"_s).ControlWidth(370);
    b->BeginBox(u" Ich füge bei: "_s);
    for (TcxTICheckBox *box : { chkIsLichtbild, chkIsUnterschrift, chkIsSehtestbescheinigung,
             chkIsSehtestzeugnis1, chkIsSehtestzeugnis2, chkIsEignungszeugnis, chkIsBetriebMedGutachten,
             chkIsSofortmassnahmen, chkIsErsteHilfe, chkIsDienstfahrerlaubnis, chkIsPass })
        b->AddItem(box, {}).AlignHorz(ahLeft);
    b->EndGroup();
    // The box widgets are kept as members so that antragsartChanged can enable or disable each
    // frame together with the check boxes in it.
    gbAusland = b->BeginBox(u" Inhaber einer ausländischen Fahrerlaubnis: "_s).Group()->Widget();
    b->AddItem(chkIsAusland_Gueltigkeit, {}).AlignHorz(ahLeft);
    b->AddItem(chkIsAusland_Wohnsitznachweis, {}).AlignHorz(ahLeft);
    b->EndGroup();
    gbAuslandFuehrerschein
        = b->BeginBox(u" Bei Inhabern einer ausländischen Fahrerlaubnis außerhalb der EWG: "_s)
              .Group()
              ->Widget();
    b->AddItem(chkIsAuslandFuehrerschein_Uebersetzung, {}).AlignHorz(ahLeft);
    b->AddItem(chkIsAuslandFuehrerschein_Original, {}).AlignHorz(ahLeft);
    b->EndGroup();
    b->EndGroup();
    // Runs after all check boxes have been created, since findChildren only finds those that exist
    // by now.
    for (QWidget *box : findChildren<TcxTICheckBox *>())
        FitCheckBoxWidth(box);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(b->LayoutControl());

    btnPreview = AddStripButton(u"btnPreview"_s, u"&Vorschau..."_s, Guarded([this] { Preview(); }), true);
    // There is nothing to confirm here, so OK is hidden and Cancel becomes the close button; the
    // preview is the action of this dialog.
    btnOk->setVisible(false);
    MakeCloseButton(btnCancel);

    // Connected last, so filling the combos above cannot run a handler before the group boxes and
    // the layout exist. The editors handled here either decide what other editors may hold or,
    // like the two class combos, have no binding of their own.
    connect(cbFormular, &TcxCustomEdit::EditValueChanged, this, [this] { formularChanged(); });
    connect(cbAntragsart, &TcxCustomEdit::EditValueChanged, this, [this] { antragsartChanged(); });
    connect(ccbKlassen, &TcxCustomEdit::EditValueChanged, this, [this] { klassenChanged(); });
    connect(ccbVKlassen, &TcxCustomEdit::EditValueChanged, this, [this] { vklassenChanged(); });
    connect(cbDoppelklasseArt, &TcxCustomEdit::EditValueChanged, this, [this] { doppelklasseArtChanged(); });
    connect(chkKGMaengel, &TcxCustomEdit::EditValueChanged, this, [this] { kgMaengelChanged(); });
}

// Defined here because the header only forward-declares TBerichtList, and unique_ptr needs the
// complete type to delete it.
TfrmDruckLandratsamtsantrag::~TfrmDruckLandratsamtsantrag() = default;

void TfrmDruckLandratsamtsantrag::FormCreate()
{
    StorePlacementIn(u"DruckLandratsamtsantrag"_s);
    FFormulare->Read();
    // Sort before collecting the captions: formularChanged uses the combo index as the index into
    // FFormulare, so both must have the same order.
    FFormulare->SortByName();
    QStringList captions;
    for (int i = 0; i < FFormulare->Count(); ++i)
        captions << FFormulare->GetItems(i)->Caption();
    cbFormular->SetItems(captions);
    if (!captions.isEmpty())
        cbFormular->SetItemIndex(0);
    // Called explicitly so that FFormular is also set when selecting the first item raised no
    // change event, and is null when there are no templates.
    formularChanged();

    // Each town of the branches once, in list order.
    QStringList orte;
    if (TdmDataBase *dm = TdmDataBase::Instance()) {
        auto *fahrschulen = dm->Cached<TFahrschuleList>();
        EnsureRead(fahrschulen);
        for (int i = 0; i < fahrschulen->Count(); ++i) {
            // Read by property name; a missing property gives an invalid QVariant, whose text is
            // empty, and is skipped like a branch without a town.
            const QString ort = fahrschulen->Items(i)->property("Ort").toString();
            if (!ort.isEmpty() && !orte.contains(ort))
                orte << ort;
        }
    }
    cbPruefungsort->SetItems(orte);
    // No town is preselected; the binding set up in SetDataObject brings in the value from FData.
    cbPruefungsort->SetItemIndex(-1);
}

void TfrmDruckLandratsamtsantrag::SetDataObject(QObject *value)
{
    auto *antrag = qobject_cast<TLandratsamtsantrag *>(value);
    if (!antrag)
        return;
    // Both caches are filled before the application is asked for its training and the training for
    // its learner.
    if (TdmDataBase *dm = TdmDataBase::Instance()) {
        EnsureRead(dm->Cached<TFahrschuelerList>());
        EnsureRead(dm->Cached<TAusbildungList>());
    }
    TAusbildung *ausbildung = antrag->GetAusbildung();
    TFahrschueler *schueler = ausbildung ? ausbildung->GetFahrschueler() : nullptr;
    // Checked before FData is touched, so a failed call leaves the earlier answers as they were.
    if (!ausbildung || !schueler)
        throw Exception(u"Zum Landratsamtsantrag wurde keine Ausbildung mit Fahrschüler gefunden."_s);
    // The cached lists hold the list columns only; the form needs the details.
    EnsureRead(ausbildung);
    EnsureRead(schueler);
    // FData holds plain pointers to these objects and does not own them. Preview later takes the
    // learner's OID from here.
    FData->Ausbildung = ausbildung;
    FData->Fahrschueler = schueler;
    FData->AusbildungCaption = ausbildung->Caption();
    // Must come before GetKlassenVorhandenList, whose classes are taken as a bit mask. SetPresets
    // only learns whether there are any, while the combo below gets the mask itself.
    schueler->LoadKlassenVorhanden();
    const int held = schueler->GetKlassenVorhandenList().GetKlassen();
    SetPresets(*FData, antrag->Klassen(), ausbildung->Sehtest(), ausbildung->Lichtbild(),
        schueler->Sehhilfe(), held != 0);

    // While updating, klassenChanged and vklassenChanged return at once, so the half-filled lists
    // are not read back into FData as if the user had changed them.
    BeginUpdate();
    FillKlassenCheckComboBox(ccbKlassen, antrag->Klassen(), 0);
    SetCheckComboDropDownRows(ccbKlassen, KlassenManager().Klassen()->Count());
    FillKlassenCheckComboBox(ccbVKlassen, held, 0);
    EndUpdate();
    // Outside the update bracket, so this may already run klassenChanged. The explicit call after
    // it covers the case where no event is raised; running twice gives the same result, because
    // everything is derived from the checked classes.
    SetCheckedKlassen(ccbKlassen, antrag->Klassen());
    klassenChanged();

    TfrmCustomSimpleDialog::SetDataObject(value);
    // Each name must match a property of the data object exactly, as it is looked up by text at
    // run time and the compiler cannot check it. Note the double K in KKGMaengel. The two class
    // combos are absent because their handlers transfer the masks by hand.
    const std::initializer_list<std::pair<TcxCustomEdit *, const char *>> bindings {
        { edtAusbildung, "AusbildungCaption" },
        { cbAntragsart, "Antragsart" },
        { cbDoppelklasseArt, "DoppelklasseArt" },
        { cbDoppelklasseKlasse1, "DoppelklasseKlasse1" },
        { cbDoppelklasseKlasse2, "DoppelklasseKlasse2" },
        { chkSehhilfe, "Sehhilfe" },
        { chkKGMaengel, "KKGMaengel" },
        { edtKGMaengelText, "KGMaengelText" },
        { chkPruefungAutomatik, "PruefungAutomatik" },
        { cbPruefungsort, "Pruefungsort" },
        { edtPruefungsortText, "PruefungsortText" },
        { chkIsLichtbild, "IsLichtbild" },
        { chkIsUnterschrift, "IsUnterschrift" },
        { chkIsSehtestbescheinigung, "IsSehtestbescheinigung" },
        { chkIsSehtestzeugnis1, "IsSehtestzeugnis1" },
        { chkIsSehtestzeugnis2, "IsSehtestzeugnis2" },
        { chkIsEignungszeugnis, "IsEignungszeugnis" },
        { chkIsBetriebMedGutachten, "IsBetriebMedGutachten" },
        { chkIsSofortmassnahmen, "IsSofortmassnahmen" },
        { chkIsErsteHilfe, "IsErsteHilfe" },
        { chkIsDienstfahrerlaubnis, "IsDienstfahrerlaubnis" },
        { chkIsPass, "IsPass" },
        { chkIsAusland_Gueltigkeit, "IsAusland_Gueltigkeit" },
        { chkIsAusland_Wohnsitznachweis, "IsAusland_Wohnsitznachweis" },
        { chkIsAuslandFuehrerschein_Uebersetzung, "IsAuslandFuehrerschein_Uebersetzung" },
        { chkIsAuslandFuehrerschein_Original, "IsAuslandFuehrerschein_Original" },
    };
    for (const auto &[edit, property] : bindings)
        TIDataBinding(edit)->Bind(FData.get(), QString::fromLatin1(property));
    // Training and requested classes belong to the application and are only displayed here; the
    // other answers can be changed for this print.
    edtAusbildung->setEnabled(false);
    ccbKlassen->setEnabled(false);
    // Brings the enabled states in line with the presets. This also overwrites the flags for the
    // service licence and the foreign licence with what the rule for the preset kind of
    // application says.
    antragsartChanged();
    kgMaengelChanged();
}

void TfrmDruckLandratsamtsantrag::refresh(TcxCustomEdit *edit)
{
    // Copies the value from FData back into the editor. An editor without a binding is skipped.
    if (TcxTIEditDataBinding *binding = TIDataBinding(edit))
        binding->RefreshEditor();
}

void TfrmDruckLandratsamtsantrag::formularChanged()
{
    const int index = cbFormular->ItemIndex();
    // FFormular points at an entry of FFormulare, so this has to run again whenever that list is
    // read or sorted anew. An index of -1 gives null, and Preview then does nothing.
    FFormular = index >= 0 && index < FFormulare->Count() ? FFormulare->GetItems(index) : nullptr;
}

void TfrmDruckLandratsamtsantrag::antragsartChanged()
{
    // With nothing selected the index is -1, which is treated as the first kind of application.
    const int n = std::max(0, cbAntragsart->ItemIndex());
    const TAntragsartRegel regel = AntragsartRegel(n);
    ccbVKlassen->setEnabled(regel.VKlassenEnabled);
    for (QWidget *w : std::initializer_list<QWidget *> { gbAusland, gbAuslandFuehrerschein,
             chkIsAusland_Gueltigkeit, chkIsAusland_Wohnsitznachweis, chkIsAuslandFuehrerschein_Uebersetzung,
             chkIsAuslandFuehrerschein_Original })
        if (w)
            w->setEnabled(regel.AuslandEnabled);
    // Choosing another kind resets these five answers to the rule's defaults, so ticks the user
    // set by hand before are replaced. The editors are bound to FData and need the refresh below
    // to show it.
    FData->IsDienstfahrerlaubnis = regel.Dienstfahrerlaubnis;
    FData->IsAusland_Gueltigkeit = regel.Ausland;
    FData->IsAusland_Wohnsitznachweis = regel.Ausland;
    FData->IsAuslandFuehrerschein_Uebersetzung = regel.Ausland;
    FData->IsAuslandFuehrerschein_Original = regel.Ausland;
    for (TcxCustomEdit *edit : std::initializer_list<TcxCustomEdit *> { chkIsDienstfahrerlaubnis,
             chkIsAusland_Gueltigkeit, chkIsAusland_Wohnsitznachweis, chkIsAuslandFuehrerschein_Uebersetzung,
             chkIsAuslandFuehrerschein_Original })
        refresh(edit);
}

void TfrmDruckLandratsamtsantrag::klassenChanged()
{
    if (IsUpdating())
        return;
    FData->Klassen = GetCheckedKlassen(ccbKlassen, false);
    // Only ArtEnabled is used, which is asked for before a kind is known; hence -1.
    const bool doppel = DoppelklasseRegel(FData->Klassen, -1).ArtEnabled;
    cbDoppelklasseArt->setEnabled(doppel);
    if (doppel) {
        FData->DoppelklasseArt = DoppelklasseArten().at(DoppelAlle);
    } else {
        FData->DoppelklasseArt.clear();
    }
    // The editor must show the new value before doppelklasseArtChanged runs, because that posts
    // the editor's content and would otherwise write the old kind back into FData.
    refresh(cbDoppelklasseArt);
    doppelklasseArtChanged();
}

void TfrmDruckLandratsamtsantrag::doppelklasseArtChanged()
{
    // Brings FData->DoppelklasseArt up to date, as it is read next; if the editor refuses its
    // value, the class combos stay as they are.
    if (!cbDoppelklasseArt->PostEditValue())
        return;
    // Gives -1 when the kind is empty or not in the list, the same value klassenChanged uses for
    // "no kind".
    const auto art = static_cast<int>(DoppelklasseArten().indexOf(FData->DoppelklasseArt));
    const TDoppelklasseRegel regel = DoppelklasseRegel(FData->Klassen, art);
    QStringList namen;
    // The class with ordinal n is bit n of the mask, and bit 0 is not used. A mask of 40 (8 + 32)
    // therefore yields the names of ordinals 3 and 5, in that order.
    for (int klasse = 1; klasse <= MaxKlasseOrdinal; ++klasse)
        if (FData->Klassen & (1 << klasse))
            namen << KlassenManager().GetKlasseName(static_cast<TFSKlasse>(klasse));
    const std::pair<TcxTIComboBox *, QString *> editors[] = {
        { cbDoppelklasseKlasse1, &FData->DoppelklasseKlasse1 },
        { cbDoppelklasseKlasse2, &FData->DoppelklasseKlasse2 },
    };
    const bool enabled[] = { regel.Klasse1Enabled, regel.Klasse2Enabled };
    for (int i = 0; i < 2; ++i) {
        auto [combo, value] = editors[i];
        combo->setEnabled(enabled[i]);
        combo->SetItems(enabled[i] ? namen : QStringList());
        // A chosen class survives only while its combo is enabled and the class is still among the
        // requested ones; otherwise a stale name would reach the report.
        if (!enabled[i] || !namen.contains(*value))
            value->clear();
        refresh(combo);
    }
}

void TfrmDruckLandratsamtsantrag::vklassenChanged()
{
    if (IsUpdating())
        return;
    const int checked = GetCheckedKlassen(ccbVKlassen, false);
    // Unchecking is always allowed; a third class is refused.
    if ((checked & ~FData->VKlassen) != 0 && !KannVKlasseAnhaken(FData->VKlassen)) {
        ShowMessageDlg(u"Sie können nur 2 Einträge auswählen!"_s, mtWarning, mbOK);
        // Puts back the last accepted mask; the update bracket keeps this from calling the handler
        // again.
        BeginUpdate();
        SetCheckedKlassen(ccbVKlassen, FData->VKlassen);
        EndUpdate();
        return;
    }
    FData->VKlassen = checked;
}

void TfrmDruckLandratsamtsantrag::kgMaengelChanged()
{
    // Posted first so that KKGMaengel holds the state just clicked, whether or not the binding has
    // written it yet.
    chkKGMaengel->PostEditValue();
    const bool text = !FData->KKGMaengel;
    edtKGMaengelText->setEnabled(text);
    // Ticked means there are no defects, so a text entered earlier is dropped and cannot appear on
    // the form.
    if (!text) {
        FData->KGMaengelText.clear();
        refresh(edtKGMaengelText);
    }
}

void TfrmDruckLandratsamtsantrag::Preview()
{
    // Writes the editor still in focus to FData; if a value is refused, no report is built.
    if (!PostEditorValues())
        return;
    TdmReport *report = TdmReport::Instance();
    if (!FFormular || !report || !FData->Fahrschueler)
        return;
    // the learner's personal data and held classes as stored now, the choices as entered
    TFahrschueler schueler;
    // A separate object is loaded under the same OID, so the cached learner stays untouched by
    // this read.
    schueler.SetOIDAsString(FData->Fahrschueler->OIDAsString());
    try {
        // False means the row no longer exists, while database errors arrive as an exception and
        // are shown below. Both end without a preview.
        if (!schueler.ReadRow()) {
            ShowMessageDlg(
                u"Der Fahrschüler wurde inzwischen an einem anderen Arbeitsplatz gelöscht."_s, mtError, mbOK);
            return;
        }
        schueler.LoadKlassenVorhanden();
    } catch (const Exception &e) {
        ShowMessageDlg(e.Message(), mtError, mbOK);
        return;
    }
    // Passed to the report by address, so it has to outlive the preview call at the end.
    TRDOLandratsamtsantrag rdo;
    FillReportData(rdo, *FData, schueler);
    if (!report->PrepareReport(FFormular, &rdo))
        return;
    // The scanned form shows in the preview; it is printed only on templates that ask for it.
    if (!FFormular->Druckhintergrund())
        if (auto *background = dynamic_cast<TReportItem *>(report->Report().FindObject(u"Background"_s)))
            background->Printable = false;
    report->ShowPreparedReport(false);
}
