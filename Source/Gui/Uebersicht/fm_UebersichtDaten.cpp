/*
 * Shows one training and its learner as read-only labels and runs the edit and delete actions on
 * them. The training is the module's data object; SetDataObject, RefreshModule and SubjectChanged
 * lead to showAusbildung and updateButtons, which read it afresh. InitModule attaches the page to
 * the learner and training subjects, so a change announced elsewhere, or by the page's own
 * actions, redraws it. EditFahrschueler and DeleteAusbildung rely on that and announce their
 * change instead of redrawing directly. DoneModule must run to detach the page again.
 */
#include "Gui/Uebersicht/fm_UebersichtDaten.h"

#include "Core/u_ObserverManager.h"
#include "Core/u_Options.h"
#include "Core/u_StaticLookups.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Gui/Stammdaten/frm_Ausbildung.h"
#include "Gui/Stammdaten/frm_Fahrschueler.h"
#include "Gui/Stammdaten/u_StammdatenList.h"
#include "Models/u_BVRechteBOM.h"
#include "Models/u_BenutzerManager.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_KlasseVorhandenBOM.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_KontoBOM.h"
#include "Models/u_MainBOM.h"
#include "Platform/Persistence/Visitor.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/PublishedProperties.h"

#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QLabel *valueLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMinimumWidth(220);
    return label;
}

TRechteStammdaten *rechte()
{
    return BenutzerManager().Rechte().RechteStammdaten();
}

} // namespace

TfmUebersichtDaten::TfmUebersichtDaten(QWidget *parent)
    : TfmCustomModule(parent)
    , scbContainer(new QScrollArea(this))
    , pnlBackground(new QWidget)
{
    setObjectName(u"fmUebersichtDaten"_s);
    scbContainer->setObjectName(u"scbContainer"_s);
    pnlBackground->setObjectName(u"pnlBackground"_s);
    // Pairs the address of each label member with its object name. The names matter beyond
    // styling: showAusbildung finds the labels to clear by the prefix lblDV, so a value label
    // added here has to keep it.
    const std::pair<QLabel **, const char16_t *> labels[] = { { &lblDVFahrschule, u"lblDVFahrschule" },
        { &lblDVAnmeldedatum, u"lblDVAnmeldedatum" }, { &lblDVAnrede, u"lblDVAnrede" },
        { &lblDVName, u"lblDVName" }, { &lblDVStrasse, u"lblDVStrasse" },
        { &lblDVStrasseZusatz, u"lblDVStrasseZusatz" }, { &lblDVOrt, u"lblDVOrt" },
        { &lblDVTelefon1, u"lblDVTelefon1" }, { &lblDVTelefon2, u"lblDVTelefon2" },
        { &lblDVMobil, u"lblDVMobil" }, { &lblDVTelefax, u"lblDVTelefax" }, { &lblDVEMail, u"lblDVEMail" },
        { &lblDVGeburtsdatum, u"lblDVGeburtsdatum" }, { &lblDVGeburtsort, u"lblDVGeburtsort" },
        { &lblDVStaatsangehoerigkeit, u"lblDVStaatsangehoerigkeit" }, { &lblDVBeruf, u"lblDVBeruf" },
        { &lblDVFamilienstand, u"lblDVFamilienstand" }, { &lblDVBeantragt, u"lblDVBeantragt" },
        { &lblDVVorhanden, u"lblDVVorhanden" }, { &lblDVBemerkung, u"lblDVBemerkung" } };
    // The labels are created as children of pnlBackground because showAusbildung searches below
    // that widget.
    for (const auto &[label, name] : labels)
        *label = valueLabel(QString::fromUtf16(name), pnlBackground);
    lblDVBemerkung->setWordWrap(true);

    auto b = CreateLayoutControl(pnlBackground);
    b->BeginFrame();
    b->AddItem(lblDVFahrschule, u"Fahrschule:"_s);
    b->AddItem(lblDVAnmeldedatum, u"Anmeldung:"_s);
    b->BeginBox(u"Adresse"_s);
    b->AddItem(lblDVAnrede, u"Anrede:"_s);
    b->AddItem(lblDVName, u"Name:"_s);
    b->AddItem(lblDVStrasse, u"Straße:"_s);
    b->AddItem(lblDVStrasseZusatz, u" "_s);
    b->AddItem(lblDVOrt, u"PLZ / Ort:"_s);
    b->AddItem(lblDVTelefon1, u"Telefon (1):"_s);
    b->AddItem(lblDVTelefon2, u"Telefon (2):"_s);
    b->AddItem(lblDVMobil, u"Mobiltelefon:"_s);
    b->AddItem(lblDVTelefax, u"Telefax:"_s);
    b->AddItem(lblDVEMail, u"E-Mail:"_s);
    b->EndGroup();
    b->BeginBox(u"Sonstiges"_s);
    b->AddItem(lblDVGeburtsdatum, u"Geburtstag:"_s);
    b->AddItem(lblDVGeburtsort, u"Geburtsort:"_s);
    b->AddItem(lblDVStaatsangehoerigkeit, u"Staatsangeh.:"_s);
    b->AddItem(lblDVBeruf, u"Beruf:"_s);
    b->AddItem(lblDVFamilienstand, u"Familienstand:"_s);
    b->EndGroup();
    b->BeginBox(u"Führerschein"_s);
    b->AddItem(lblDVBeantragt, u"Beantragt: "_s);
    b->AddItem(lblDVVorhanden, u"Vorhanden:"_s);
    b->EndGroup();
    // The group is kept in a member so that showAusbildung can hide the box together with its
    // caption when there is no remark to show.
    grpBemerkung = b->BeginBox(u"Bemerkung"_s).Group();
    b->AddItem(lblDVBemerkung, {});
    b->EndGroup();
    b->EndGroup();
    b->FormSizeable();
    auto *background = new QVBoxLayout(pnlBackground);
    background->setContentsMargins(0, 0, 0, 0);
    background->addWidget(b->LayoutControl());
    scbContainer->setWidget(pnlBackground);
    scbContainer->setWidgetResizable(true);

    btnAusbildung = new TcxButton(u"Ausbildungsdaten..."_s, this);
    btnAusbildung->setObjectName(u"btnAusbildung"_s);
    btnAusbildung->OnClick = [this] { RunGuarded([this] { EditAusbildung(); }); };
    btnStammdaten = new TcxButton(u"Fahrschülerdaten..."_s, this);
    btnStammdaten->setObjectName(u"btnStammdaten"_s);
    btnStammdaten->OnClick = [this] { RunGuarded([this] { EditFahrschueler(); }); };
    btnDeleteAusbildung = new TcxButton(u"Ausbildung löschen"_s, this);
    btnDeleteAusbildung->setObjectName(u"btnDeleteAusbildung"_s);
    btnDeleteAusbildung->OnClick = [this] { RunGuarded([this] { DeleteAusbildung(); }); };
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(6, 4, 6, 4);
    for (TcxButton *button : { btnAusbildung, btnStammdaten, btnDeleteAusbildung }) {
        // Fixing the minimum at the size hint keeps the captions from being cut when the page gets
        // narrow.
        button->setMinimumWidth(button->sizeHint().width());
        footer->addWidget(button);
    }
    footer->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch factor gives the scroll area the spare height, while the button row keeps its
    // own.
    layout->addWidget(scbContainer, 1);
    layout->addLayout(footer);
}

void TfmUebersichtDaten::InitModule()
{
    TfmCustomModule::InitModule();
    // Two subjects are needed because the labels mix fields of the training with fields of the
    // learner, and either can change without the other.
    ObserverManager().SubjectFahrschueler()->AttachModule(this);
    ObserverManager().SubjectAusbildung()->AttachModule(this);
    FAttached = true;
}

void TfmUebersichtDaten::DoneModule()
{
    // FAttached limits the detaching to what InitModule attached, so a call without InitModule, or
    // a second call, detaches nothing.
    if (FAttached) {
        ObserverManager().SubjectFahrschueler()->DetachModule(this);
        ObserverManager().SubjectAusbildung()->DetachModule(this);
    }
    FAttached = false;
    TfmCustomModule::DoneModule();
}

TAusbildung *TfmUebersichtDaten::ausbildung() const
{
    // Gives nullptr both for no data object and for an object of another class; the callers treat
    // the two alike as an empty page.
    return qobject_cast<TAusbildung *>(DataObject());
}

void TfmUebersichtDaten::SetDataObject(QObject *value)
{
    // The base call stores the object first, since showAusbildung and updateButtons fetch it
    // through DataObject().
    TfmCustomModule::SetDataObject(value);
    showAusbildung();
    updateButtons();
}

void TfmUebersichtDaten::RefreshModule(QObject *dataObject)
{
    // Another object takes the full path through SetDataObject, which ends in the same two calls.
    // The same object is just redrawn, which picks up fields changed in place.
    if (dataObject != DataObject()) {
        SetDataObject(dataObject);
        return;
    }
    showAusbildung();
    updateButtons();
}

void TfmUebersichtDaten::SubjectChanged(TCustomSubject *)
{
    // The subject and its OID are not examined: a notice about another learner also redraws the
    // page, with unchanged content.
    RefreshModule(DataObject());
}

void TfmUebersichtDaten::showAusbildung()
{
    const TAusbildung *a = ausbildung();
    TFahrschueler *s = a ? a->GetFahrschueler() : nullptr;
    TdmDataBase *dm = TdmDataBase::Instance();
    // Without a learner or the data module the labels are emptied instead of keeping the previous
    // learner's values. A training that has no learner therefore shows an empty page, although
    // updateButtons still enables its buttons according to the rights.
    if (!s || !dm) {
        for (QLabel *label : pnlBackground->findChildren<QLabel *>(QRegularExpression(u"^lblDV"_s)))
            label->clear();
        grpBemerkung->SetVisible(false);
        return;
    }
    // Has to stay ahead of the first getter of s, because the learner is reached through the
    // training and may not have been read yet.
    EnsureRead(s);
    lblDVFahrschule->setText(dm->CachedCaption(&TFahrschuleList::staticMetaObject, a->FahrschuleOID()));
    lblDVAnmeldedatum->setText(DateToDisplayStr(a->Anmeldedatum()));
    lblDVAnrede->setText(s->Anrede());
    lblDVName->setText(s->Caption());
    lblDVStrasse->setText(s->Strasse());
    lblDVStrasseZusatz->setText(s->StrasseZusatz());
    lblDVOrt->setText(s->PLZ() + u' ' + s->Ort());
    lblDVTelefon1->setText(s->Telefon1());
    lblDVTelefon2->setText(s->Telefon2());
    lblDVMobil->setText(s->Mobiltelefon());
    lblDVTelefax->setText(s->Telefax());
    lblDVEMail->setText(s->EMail());
    lblDVGeburtsdatum->setText(DateToDisplayStr(s->Geburtsdatum()));
    lblDVGeburtsort->setText(s->Geburtsort());
    lblDVStaatsangehoerigkeit->setText(s->Staatsangehoerigkeit());
    lblDVBeruf->setText(s->Beruf());
    // A key without a lookup item gives a null pointer, which is shown as empty text.
    const TLkpCustomItem *stand = dm->LkpFamilienstand().FindByKey(s->Familienstand());
    lblDVFamilienstand->setText(stand ? stand->Name() : QString());
    lblDVBeantragt->setText(KlassenManager().GetKlassenText(a->KlassenBeantragt()));
    // Must precede GetKlassenVorhandenList on the next line, which reads the list loaded here.
    s->LoadKlassenVorhanden();
    lblDVVorhanden->setText(KlassenManager().GetKlassenText(s->GetKlassenVorhandenList().GetKlassen()));
    // One flag drives both the text and the group, so they cannot disagree. With the setting off,
    // an existing remark is neither shown nor left in the hidden label.
    const bool bemerkung
        = GetOptions().Ausbildung()->BemerkungInUebersichtAnzeigen() && !a->Bemerkung().isEmpty();
    lblDVBemerkung->setText(bemerkung ? a->Bemerkung() : QString());
    grpBemerkung->SetVisible(bemerkung);
}

void TfmUebersichtDaten::updateButtons()
{
    // Tested first in each condition, so without a training the three buttons are disabled
    // whatever the rights say. A read-only right still enables the two edit buttons, since their
    // dialogs then open read-only; deleting needs read-write.
    const bool shown = ausbildung() != nullptr;
    btnStammdaten->setEnabled(shown && !IsAccessNone(rechte()->Fahrschueler()));
    btnAusbildung->setEnabled(shown && !IsAccessNone(rechte()->Ausbildung()));
    btnDeleteAusbildung->setEnabled(shown && IsAccessReadWrite(rechte()->Ausbildung()));
}

void TfmUebersichtDaten::EditAusbildung()
{
    TAusbildung *a = ausbildung();
    if (!a)
        return;
    // The right is fetched again at the click rather than taken from the button state, and it
    // decides below whether the dialog opens read-only.
    const TAccessRight r = RequireAccess(rechte()->Ausbildung());
    // The notice is for users who could otherwise edit; with a read-only right it would be
    // pointless. It stops nothing: the dialog opens afterwards in either case.
    if (!a->Aktiv() && IsAccessReadWrite(r) && GetOptions().Warnungen()->NichtAktivenEintragBearbeiten())
        ShowMessageDlg(
            u"Der Datensatz ist nicht aktiv.\r\nWenn Sie Daten bearbeiten wollen, müssen Sie den Datensatz "
            u"aktivieren."_s,
            mtInformation, mbOK);
    // The result is not examined, so the page is redrawn after a cancelled dialog as well as after
    // a save.
    EditAndSave(a, [r](TPerObjAbs *obj) { return ExecuteDialog<TfrmAusbildung>(obj, IsAccessReadOnly(r)); });
    RefreshModule(a);
}

void TfmUebersichtDaten::EditFahrschueler()
{
    TAusbildung *a = ausbildung();
    TFahrschueler *s = a ? a->GetFahrschueler() : nullptr;
    if (!s)
        return;
    // Returns before the copy and the account step below, which are needed just for a save.
    if (!a->Aktiv()) { // shown, never changed
        ExecuteDialog<TfrmFahrschueler>(s, true);
        return;
    }
    const TAccessRight r = RequireAccess(rechte()->Fahrschueler());
    // The copy has to be taken before the dialog opens, because the dialog edits s itself. The
    // save step then gets the state before and after the edit, and the unique_ptr frees the copy
    // on each way out.
    const std::unique_ptr<TPerObjAbs> vorher(ClonePerObj(*s));
    // The learner and the account kept in step are stored together, or neither.
    TdmDataBase *dm = TdmDataBase::Instance();
    auto *konten = dm ? dm->Cached<TKontoList>() : nullptr;
    // Set from inside the save callback and read after it. It stays null when the callback did not
    // run or returned no account, and then the account lookup and the account observers are left
    // alone.
    TKonto *konto = nullptr;
    if (!EditAndSave(
            s, [r](TPerObjAbs *obj) { return ExecuteDialog<TfrmFahrschueler>(obj, IsAccessReadOnly(r)); },
            [&](TPerObjAbs *obj) {
                konto = TKontoList::SaveSchuelerMitKonto(konten, obj, vorher.get(), true);
            }))
        return;
    if (konto) {
        RefreshLookup(lkpKonto);
        ObserverManager().SubjectKonto()->NotifyChange(ChangeKind::Changed);
    }
    TSubjectFahrschueler *subject = ObserverManager().SubjectFahrschueler();
    // The OID is set before the notice so that observers can tell which learner changed. This page
    // is attached to the same subject and redraws itself through SubjectChanged, which is why no
    // RefreshModule follows.
    subject->SetOID(s->OIDAsString());
    subject->NotifyChange(ChangeKind::Changed);
}

void TfmUebersichtDaten::DeleteAusbildung()
{
    TAusbildung *a = ausbildung();
    // The first, general question. A training with data or bookings gets a second one below that
    // names what is lost; an empty training is deleted after this one alone.
    if (!a || !ConfirmDelete(1))
        return;
    const bool daten = a->HoldsData();
    // bookings stay in the journal, without their training
    const bool gebucht = a->HasJournalEntries();
    // The sum is fetched just for a training with journal entries, as no other text uses it.
    const Currency zahlungen = gebucht ? a->GetSummeZahlungen() : Currency();
    if (daten || gebucht) {
        QString text;
        if (daten)
            text += u"Die Ausbildung hat Daten. Wenn Sie die Ausbildung\r\nlöschen, sind alle Daten "
                    u"unwiederbringlich "
                    u"verloren!\r\n\r\n"_s;
        if (gebucht)
            text += u"Für diese Ausbildung sind Zahlungen in der Buchhaltung\r\ngebucht (%1 €). Wenn Sie die "
                    u"Ausbildung löschen,\r\ngeht der Bezug zum Debitor verloren.\r\n\r\n"_s.arg(
                        zahlungen.ToString());
        text += u"TIP:\r\nUm eine Ausbildung abzuschliessen, wird sie deaktiviert.\r\nDie Ausbildung bekommt "
                u"den Status "
                u"passiv, sie wird aber\r\nnicht gelöscht! Die Deaktivierung erfolgt im "
                u"Dialog\r\nAusbildung.\r\n\r\n"
                u"Wollen Sie die Ausbildung wirklich löschen?"_s;
        // Any answer but Yes, closing the box included, leaves the training untouched.
        if (ShowMessageDlg(text, mtWarning, mbYes | mbNo, mrNo) != mrYes)
            return;
    }
    // ERecordChanged alone is handled here. Another exception leaves the method before the list,
    // the page and the observers are touched, so the training stays visible.
    try {
        a->DeleteWithDetails(); // one transaction; a failure raises and keeps everything
    } catch (const ERecordChanged &e) {
        // Changed elsewhere since it was read: as a dialog does, "Ja" reads it again, with the
        // details it deletes, and the delete asks again on what is stored. A training deleted
        // elsewhere leaves the page as one deleted here.
        switch (OfferReload(e, a)) {
        case TReload::InputKept:
            return;
        case TReload::Reloaded:
            // The details are read again before the second attempt so that HoldsData,
            // HasJournalEntries and the sum of payments describe what is stored now. The nested
            // call does its own clean-up, hence the return after it; going on would remove the
            // training twice.
            a->RefreshDetails();
            DeleteAusbildung();
            return;
        case TReload::Gone:
            break;
        }
    }
    // Copied before Remove, because the list may free the training; a is not used after that.
    const QString oid = a->OIDAsString();
    TdmDataBase *dm = TdmDataBase::Instance();
    if (auto *list = dm ? dm->Cached<TAusbildungList>() : nullptr)
        list->Remove(a);
    // The base method drops the pointer without redrawing. This has to happen before the notice
    // below: SubjectChanged then refreshes with a null object and empties the labels, instead of
    // reading the removed training.
    TfmCustomModule::SetDataObject(nullptr);
    TSubjectAusbildung *subject = ObserverManager().SubjectAusbildung();
    subject->SetOID(oid);
    subject->NotifyChange(ChangeKind::Deleted);
    RefreshLookup(lkpAusbildung);
}
