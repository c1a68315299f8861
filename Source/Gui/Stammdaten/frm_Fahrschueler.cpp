/*
 * Runs the dialog for one learner, whose editors and list of held licences work on the edit copy
 * until OK. SetDataObject lets the base class take the learner, loads the licences into the copy
 * and fills the suggestion boxes. Each change to the licences is written back at once as text into
 * the copy, so that OK finds it there. After a successful OK, a nationality or occupation not yet
 * known is added to the cached lists from the learner itself. The trainings, in contrast, are
 * looked up on the stored learner and not on the copy.
 */
#include "Gui/Stammdaten/frm_Fahrschueler.h"

#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Gui/Stammdaten/frm_KlasseVorhanden.h"
#include "Gui/Stammdaten/u_StammdatenList.h"
#include "Gui/Uebersicht/frm_FahrschuelerAusbildungen.h"
#include "Models/u_DynamicLookupsBOM.h"
#include "Models/u_KlasseVorhandenBOM.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_MainBOM.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/ObjectListView.h"

#include <QComboBox>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Builds a column that shows a date property, read by name as a double, as display text.
TListColumn dateColumn(const QString &caption, const char *property, int width)
{
    TListColumn column;
    column.Caption = caption;
    column.Width = width;
    // The lambda keeps the bare pointer and not a copy of the name, so callers must pass text that
    // outlives the column, as the string literals below do.
    column.Derive
        = [property](const TPerObjAbs *obj) { return DateToDisplayStr(obj->property(property).toDouble()); };
    return column;
}

/// The distinct non-empty texts, sorted.
QStringList distinctSorted(QStringList texts)
{
    // A null QString compares equal to an empty one, so this drops both kinds. Sorting ignores
    // case but removeDuplicates does not: "Koch" and "koch" end up side by side and both stay,
    // while a second "Koch" goes.
    texts.removeAll(QString());
    texts.sort(Qt::CaseInsensitive);
    texts.removeDuplicates();
    return texts;
}

// Trims the text looked for but not the entries, and ignores case: " koch" is found when the list
// holds "Koch".
bool containsText(const QStringList &texts, const QString &text)
{
    return texts.contains(text.trimmed(), Qt::CaseInsensitive);
}

// Gives null when there is no data module or no such list, so callers have to test the result; a
// list that exists goes through EnsureRead before it is handed out.
template <class L> L *cachedList()
{
    TdmDataBase *dm = TdmDataBase::Instance();
    L *list = dm ? dm->Cached<L>() : nullptr;
    if (list)
        EnsureRead(list);
    return list;
}

} // namespace

// Creates the editors named in the class first, then wires the licence list and its buttons, and
// lays out three tabs. Editors that no other method needs are created right where they are placed.
// No learner is known yet, so everything that depends on one waits for SetDataObject.
TfrmFahrschueler::TfrmFahrschueler(QWidget *owner)
    : TfrmStammdatenDialog(owner)
    , cbAnrede(Bound(new TcxTIComboBox(this), u"Anrede"_s))
    , edtVorname(Bound(NewTextEdit(u"edtVorname"_s, 25), u"Vorname"_s))
    , edtNachname(Bound(NewTextEdit(u"edtNachname"_s, 30), u"Nachname"_s))
    , edtPLZ(Bound(NewLookupBox(u"edtPLZ"_s, 5), u"PLZ"_s))
    , edtOrt(Bound(NewLookupBox(u"edtOrt"_s, 40), u"Ort"_s))
    , edtGeburtsort(Bound(NewLookupBox(u"edtGeburtsort"_s, 40), u"Geburtsort"_s))
    , edtStaatsangehoerigkeit(
          Bound(NewLookupBox(u"edtStaatsangehoerigkeit"_s, 20), u"Staatsangehoerigkeit"_s))
    , edtBeruf(Bound(NewLookupBox(u"edtBeruf"_s, 30), u"Beruf"_s))
    , chkAktiv(Bound(NewCheckBox(u"chkAktiv"_s, u" (Aktiv)"_s), u"Aktiv"_s))
    , vlvKlassenVorhanden(new TtiVTListView(this))
    , btnKlasseHinzufuegen(new TcxButton(u"&Hinzufügen..."_s, this))
    , btnKlasseBearbeiten(new TcxButton(u"&Bearbeiten..."_s, this))
    , btnKlasseLoeschen(new TcxButton(u"&Löschen"_s, this))
    , btnAusbildungen(new TcxButton(u"Alle Ausbildungen auflisten..."_s, this))
{
    setWindowTitle(u"Fahrschüler"_s);
    cbAnrede->setObjectName(u"cbAnrede"_s);
    cbAnrede->SetItems({ u"Herr"_s, u"Frau"_s });
    cbAnrede->SetMaxLength(20);
    auto *kartentyp = Bound(new TcxTIComboBox(this), u"KK_Kartentyp"_s);
    kartentyp->setObjectName(u"cbKK_Kartentyp"_s);
    kartentyp->SetItems({ u"Visa"_s, u"MasterCard"_s, u"American Express"_s });
    kartentyp->SetMaxLength(25);
    // May be null; the marital status box is then created without a lookup list instead of
    // failing.
    TdmDataBase *dm = TdmDataBase::Instance();

    vlvKlassenVorhanden->setObjectName(u"vlvKlassenVorhanden"_s);
    TListColumn klasse;
    klasse.Caption = u"Klasse"_s;
    klasse.Width = 70;
    // The cast is unchecked: the view must hold TKlasseVorhanden objects only, which is what
    // AddKlasseVorhanden puts in.
    klasse.Derive = [](const TPerObjAbs *obj) {
        return KlassenManager().GetKlasseName(
            TFSKlasse(static_cast<const TKlasseVorhanden *>(obj)->Klasse()));
    };
    vlvKlassenVorhanden->AddColumn(klasse);
    vlvKlassenVorhanden->AddColumn(dateColumn(u"Erteilt am..."_s, "ErteiltAm", 90));
    vlvKlassenVorhanden->AddColumn(u"Durch Behörde"_s, u"Behoerde"_s, 150);
    vlvKlassenVorhanden->AddColumn(u"Listen-Nr."_s, u"ListenNummer"_s, 90);
    vlvKlassenVorhanden->AddColumn(u"Schein-Nr."_s, u"ScheinNummer"_s, 90);
    vlvKlassenVorhanden->AddColumn(dateColumn(u"Probezeitende"_s, "ProbezeitEnde", 90));
    // Sorts by the first column, the licence class.
    vlvKlassenVorhanden->Model()->SetSort(0, Qt::AscendingOrder);
    vlvKlassenVorhanden->OnItemInsert = [this](TtiVTListView *) { AddKlasseVorhanden(); };
    // The object passed in is ignored: list, double click and button all end in
    // EditKlasseVorhanden, which takes the focused entry itself.
    vlvKlassenVorhanden->OnItemEdit = [this](TtiVTListView *, TPerObjAbs *) { EditKlasseVorhanden(); };
    vlvKlassenVorhanden->OnDblClick = [this](TtiVTListView *) { EditKlasseVorhanden(); };
    btnKlasseHinzufuegen->setObjectName(u"btnKlasseHinzufuegen"_s);
    btnKlasseBearbeiten->setObjectName(u"btnKlasseBearbeiten"_s);
    btnKlasseLoeschen->setObjectName(u"btnKlasseLoeschen"_s);
    btnKlasseHinzufuegen->OnClick = [this] { AddKlasseVorhanden(); };
    btnKlasseBearbeiten->OnClick = [this] { EditKlasseVorhanden(); };
    btnKlasseLoeschen->OnClick = [this] { DeleteKlasseVorhanden(); };
    btnAusbildungen->setObjectName(u"btnAusbildungen"_s);
    // Keeps the button at least as wide as its caption needs, whatever the layout leaves for it.
    btnAusbildungen->setMinimumWidth(btnAusbildungen->sizeHint().width());
    // Hands over the learner and not the edit copy, so changes not yet confirmed with OK don't
    // show there. In a read-only dialog the overview opens read-only too.
    btnAusbildungen->OnClick = [this] {
        if (DataObject())
            TfrmCustomDialog::Execute<TfrmFahrschuelerAusbildungen>(DataObject(), ReadOnly());
    };

    auto b = CreateLayoutControl(ClientArea());
    // Each Begin call below the frame needs its own EndGroup, in reverse order; one too few or too
    // many would move all later items into the wrong group or tab. The frame itself is left open
    // for FinishLayout.
    b->BeginFrame();
    b->BeginPage({});
    b->BeginPageTab(u"Allgemeine &Daten"_s);
    b->BeginRowGroup();
    b->BeginBox(u" Adresse "_s);
    b->AddItem(cbAnrede, u"Anrede:"_s).ControlWidth(100);
    b->AddItem(edtVorname, u"Vorname:"_s).ControlWidth(200);
    b->AddItem(edtNachname, u"Nachname:"_s).ControlWidth(200);
    b->AddItem(Bound(NewTextEdit(u"edtGeburtsname"_s, 30), u"Geburtsname"_s), u"Geburtsname:"_s)
        .ControlWidth(200);
    b->AddLabel(u"(nur bei Abweichung)"_s, 0, 0);
    b->AddItem(Bound(NewTextEdit(u"edtSpitzname"_s, 25), u"SpitzName"_s), u"Spitzname:"_s).ControlWidth(200);
    b->AddLabel(u"(z.B. bei Namensgleichheit)"_s, 0, 0);
    b->AddItem(Bound(NewTextEdit(u"edtStrasse"_s, 40), u"Strasse"_s), u"Straße:"_s).ControlWidth(200);
    b->AddItem(Bound(NewTextEdit(u"edtStrasseZusatz"_s, 40), u"StrasseZusatz"_s), u"Straße Zusatz:"_s)
        .ControlWidth(200);
    b->AddItem(edtPLZ, u"Postleitzahl:"_s).ControlWidth(90);
    b->AddItem(edtOrt, u"Ort:"_s).ControlWidth(200);
    b->EndGroup();
    // Stacks the next three boxes in a column to the right of the address box, as this group sits
    // inside the row group begun before it.
    b->BeginColGroup();
    b->BeginBox(u" Kommunikation "_s);
    b->AddItem(Bound(NewTextEdit(u"edtTelefon1"_s, 25), u"Telefon1"_s), u"Telefon privat:"_s)
        .ControlWidth(160);
    b->AddItem(Bound(NewTextEdit(u"edtTelefon2"_s, 25), u"Telefon2"_s), u"Telefon gesch.:"_s)
        .ControlWidth(160);
    b->AddItem(Bound(NewTextEdit(u"edtTelefax"_s, 25), u"Telefax"_s), u"Telefax:"_s).ControlWidth(160);
    b->AddItem(Bound(NewTextEdit(u"edtMobiltelefon"_s, 25), u"Mobiltelefon"_s), u"Mobiltelefon:"_s)
        .ControlWidth(160);
    b->AddItem(Bound(NewTextEdit(u"edtEMail"_s, 80), u"EMail"_s), u"E-Mail Adresse:"_s).ControlWidth(160);
    b->EndGroup();
    b->BeginBox(u" Sonstiges "_s);
    b->AddItem(Bound(NewDateEdit(u"edtGeburtsdatum"_s), u"Geburtsdatum"_s), u"Geburtsdatum:"_s)
        .ControlWidth(110);
    b->AddItem(edtGeburtsort, u"Geburtsort:"_s).ControlWidth(160);
    b->AddItem(edtStaatsangehoerigkeit, u"Staatsangeh.:"_s).ControlWidth(160);
    b->AddItem(edtBeruf, u"Beruf:"_s).ControlWidth(160);
    b->AddItem(Bound(NewStaticLookup(u"lcbFamilienstand"_s, dm ? &dm->LkpFamilienstand() : nullptr),
                   u"Familienstand"_s),
         u"Familienstand:"_s)
        .ControlWidth(160);
    b->EndGroup();
    b->BeginBox(u" Erweitert "_s);
    b->AddItem(Bound(NewCheckBox(u"chkSehhilfe"_s, {}), u"Sehhilfe"_s), u"Sehhilfe benötigt:"_s);
    b->AddItem(chkAktiv, u"Status:"_s);
    b->AddItem(btnAusbildungen, {});
    b->EndGroup();
    b->EndGroup();
    b->EndGroup();
    AddBemerkungBox(*b);
    b->EndGroup();

    b->BeginPageTab(u"&Zahlungsverkehr"_s);
    b->BeginRowGroup();
    b->BeginBox(u" Kreditkarte "_s);
    b->AddItem(kartentyp, u"Kartentyp:"_s).ControlWidth(160);
    b->AddItem(Bound(NewTextEdit(u"edtKK_Kartennummer"_s, 15), u"KK_Kartennummer"_s), u"Kartennummer:"_s)
        .ControlWidth(160);
    // no field for the card's check number: it must not be kept, and a field whose input
    // is dropped would mislead
    b->AddItem(Bound(NewDateEdit(u"edtKK_GueltigBis"_s), u"KK_GueltigBis"_s), u"Gültig bis:"_s)
        .ControlWidth(110);
    b->AddItem(Bound(NewTextEdit(u"edtKK_Inhaber"_s, 40), u"KK_Inhaber"_s), u"Inhaber:"_s).ControlWidth(160);
    b->AddItem(Bound(NewTextEdit(u"edtKK_Strasse"_s, 40), u"KK_Strasse"_s), u"Straße:"_s).ControlWidth(160);
    b->AddItem(Bound(NewTextEdit(u"edtKK_PLZ"_s, 8), u"KK_PLZ"_s), u"Postleitzahl:"_s).ControlWidth(70);
    b->AddItem(Bound(NewTextEdit(u"edtKK_Ort"_s, 40), u"KK_Ort"_s), u"Ort:"_s).ControlWidth(160);
    b->EndGroup();
    b->BeginBox(u" Lastschrift "_s);
    b->AddItem(Bound(NewTextEdit(u"edtLS_Inhaber"_s, 40), u"LS_Inhaber"_s), u"Inhaber:"_s).ControlWidth(160);
    b->AddItem(Bound(NewTextEdit(u"edtLS_Strasse"_s, 40), u"LS_Strasse"_s), u"Straße:"_s).ControlWidth(160);
    b->AddItem(Bound(NewTextEdit(u"edtLS_PLZ"_s, 8), u"LS_PLZ"_s), u"Postleitzahl:"_s).ControlWidth(70);
    b->AddItem(Bound(NewTextEdit(u"edtLS_Ort"_s, 40), u"LS_Ort"_s), u"Ort:"_s).ControlWidth(160);
    b->AddItem(
         Bound(NewTextEdit(u"edtLS_Kreditinstitut"_s, 30), u"LS_Kreditinstitut"_s), u"Kreditinstitut:"_s)
        .ControlWidth(160);
    b->AddItem(Bound(NewTextEdit(u"edtLS_Kontonummer"_s, 10), u"LS_Kontonummer"_s), u"Kontonummer:"_s)
        .ControlWidth(100);
    b->AddItem(Bound(NewTextEdit(u"edtLS_BLZ"_s, 10), u"LS_BLZ"_s), u"Bankleitzahl:"_s).ControlWidth(100);
    b->EndGroup();
    b->EndGroup();
    b->EndGroup();

    b->BeginPageTab(u"&Führerscheine"_s);
    b->BeginBox(u"Vorhandene Führerscheine"_s).AlignVertClient();
    b->AddItem(vlvKlassenVorhanden, {}).ControlHeight(160).AlignVertClient();
    b->BeginRowGroup();
    b->AddItem(btnKlasseHinzufuegen, {});
    b->AddItem(btnKlasseBearbeiten, {});
    b->AddItem(btnKlasseLoeschen, {});
    // From here on the four EndGroup calls close the button row, the box, the tab and the page, in
    // this order.
    b->EndGroup();
    b->EndGroup();
    b->EndGroup();
    b->EndGroup();
    FinishLayout(*b);
    AddPreviewButton(11102);

    // These three boxes are set up here and not in fillLookups, which fills only nationality and
    // occupation.
    UsePostleitzahlBoxes(edtPLZ, edtOrt, edtGeburtsort);
}

void TfrmFahrschueler::FormCreate()
{
    StorePlacementIn(u"Fahrschueler"_s);
}

// Null when there is no edit copy or it is not a TFahrschueler, which is why each caller tests the
// result.
TFahrschueler *TfrmFahrschueler::copy() const
{
    return qobject_cast<TFahrschueler *>(EditCopy());
}

// The inherited call has to come first, as copy() is asked for straight after it. Without a copy
// the licences, the suggestions and the state of the controls are left as they are.
void TfrmFahrschueler::SetDataObject(QObject *value)
{
    TfrmStammdatenDialog::SetDataObject(value);
    TFahrschueler *f = copy();
    if (!f)
        return;
    f->LoadKlassenVorhanden();
    // The view gets the copy's own list and not a duplicate, so adding and removing in the view
    // changes what storeKlassenVorhanden later saves.
    vlvKlassenVorhanden->SetData(&f->GetKlassenVorhandenList());
    fillLookups();
    // A learner with an active training stays active.
    auto *original = qobject_cast<TFahrschueler *>(DataObject());
    // The state is tested before the trainings, so a learner still being created is never asked
    // for an active one. Such a learner can therefore switch the box freely.
    const bool aktiveAusbildung
        = original && original->ObjectState() != posCreate && original->GetAktiveAusbildung();
    chkAktiv->setEnabled(!aktiveAusbildung);
    // A learner not yet stored has no stored trainings to list.
    btnAusbildungen->setEnabled(original && original->ObjectState() != posCreate);
}

void TfrmFahrschueler::SetReadOnly(bool value)
{
    TfrmStammdatenDialog::SetReadOnly(value);
    vlvKlassenVorhanden->SetReadOnly(value);
    // The edit button is left out on purpose of the rule: it stays visible in a read-only dialog,
    // where EditKlasseVorhanden opens the entry for viewing.
    for (TcxButton *button : { btnKlasseHinzufuegen, btnKlasseLoeschen })
        button->setVisible(!value);
}

// Reads the name from the copy and not from the editor, so it relies on the binding having passed
// the typed text on. Blanks alone count as missing; without a copy nothing is reported as missing.
bool TfrmFahrschueler::ValidateInput()
{
    const TFahrschueler *f = copy();
    return CheckMandatory(
        f && f->Nachname().trimmed().isEmpty() ? QStringList { u"Nachname"_s } : QStringList());
}

// The inherited call may leave the dialog open, for instance when the last name is missing. Only a
// result of mrOk lets the new entries into the lists, so a refused or unfinished input adds no
// suggestions.
void TfrmFahrschueler::OkClick()
{
    TfrmStammdatenDialog::OkClick();
    if (ModalResult() == mrOk)
        storeNewLookupEntries();
}

void TfrmFahrschueler::fillLookups()
{
    // A list that is null gives no names, so the box simply offers nothing and still takes free
    // text.
    const auto names = [](TLkpCustomDynamicItemList *list) {
        QStringList texts;
        for (int i = 0; list && i < list->Count(); ++i)
            texts << list->GetItems(i)->Name();
        return distinctSorted(texts);
    };
    BeginUpdate();
    const std::pair<TcxTIComboBox *, QStringList> boxes[]
        = { { edtStaatsangehoerigkeit, names(cachedList<TLkpStaatsangehoerigkeitList>()) },
              { edtBeruf, names(cachedList<TLkpBerufList>()) } };
    // Events are locked per box and released before RefreshEditor, so that swapping the items is
    // not taken for input by the user.
    for (const auto &[box, items] : boxes) {
        // the items replace the text: the bound value is shown again afterwards
        box->LockChangeEvents(true);
        box->SetItems(items);
        box->LockChangeEvents(false);
        TIDataBinding(box)->RefreshEditor();
    }
    EndUpdate();
}

// Works on the learner and not on the copy, since it runs after OK has written the values back.
// The two lists are handled independently: an empty value, a missing list or a failed save in one
// does not keep the other from being extended.
void TfrmFahrschueler::storeNewLookupEntries()
{
    const auto *f = qobject_cast<const TFahrschueler *>(DataObject());
    if (!f)
        return;
    const std::pair<TLkpCustomDynamicItemList *, QString> lists[]
        = { { cachedList<TLkpStaatsangehoerigkeitList>(), f->Staatsangehoerigkeit().trimmed() },
              { cachedList<TLkpBerufList>(), f->Beruf().trimmed() } };
    for (const auto &[list, name] : lists) {
        if (!list || name.isEmpty())
            continue;
        QStringList names;
        for (int i = 0; i < list->Count(); ++i)
            names << list->GetItems(i)->Name();
        // Ignoring case keeps near duplicates out: with "Koch" in the list, a typed "koch " is
        // trimmed, found and not added.
        if (containsText(names, name))
            continue;
        TLkpCustomDynamicItem *item = list->CreateItem();
        item->SetName(name);
        // The entry joins the cached list before it is saved, so a failed save has to take it out
        // again; otherwise the box would offer an entry that was not stored.
        list->Add(item);
        try {
            item->Save();
        } catch (const Exception &) {
            list->Remove(item); // the learner is kept; the list only misses the suggestion
        }
    }
}

// Turns the whole list into one text and sets it on the copy. Whatever changes the list must call
// this afterwards, or the copy keeps the old text.
void TfrmFahrschueler::storeKlassenVorhanden()
{
    if (TFahrschueler *f = copy()) {
        QString text;
        f->GetKlassenVorhandenList().SaveToString(text);
        f->SetKlassenVorhanden(text);
    }
}

void TfrmFahrschueler::AddKlasseVorhanden()
{
    if (ReadOnly() || !copy())
        return;
    // The unique_ptr frees the new entry if the dialog is cancelled. After OK, release() gives it
    // up to the list view, so nothing here may delete it any more.
    auto klasse = std::make_unique<TKlasseVorhanden>();
    if (!TfrmCustomDialog::Execute<TfrmKlasseVorhanden>(klasse.get(), false))
        return;
    vlvKlassenVorhanden->AddObject(klasse.release());
    storeKlassenVorhanden();
}

// Unlike adding and deleting, this does not stop in a read-only dialog but passes the state on, so
// the entry can still be looked at.
void TfrmFahrschueler::EditKlasseVorhanden()
{
    TPerObjAbs *klasse = vlvKlassenVorhanden->FocusedObject();
    if (!klasse || !TfrmCustomDialog::Execute<TfrmKlasseVorhanden>(klasse, ReadOnly()))
        return;
    // The entry was changed in place, which the view does not learn by itself; the refresh brings
    // its columns up to date.
    vlvKlassenVorhanden->Refresh();
    storeKlassenVorhanden();
}

void TfrmFahrschueler::DeleteKlasseVorhanden()
{
    TPerObjAbs *klasse = vlvKlassenVorhanden->FocusedObject();
    // The question comes last, so the user is asked only when an entry is focused and may be
    // deleted.
    if (ReadOnly() || !klasse || !ConfirmDelete(1))
        return;
    vlvKlassenVorhanden->RemoveObject(klasse);
    storeKlassenVorhanden();
}
