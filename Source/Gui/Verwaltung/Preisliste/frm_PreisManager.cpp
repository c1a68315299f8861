/*
 * Edits one price list on four pages and saves it. EditPreisliste hands a copy of the list to
 * TfrmPreisManager, which passes it to its pages; each page in turn edits its own copy of its
 * part, FKopie, and writes it back only in CommitModule. Differs and CommitModule work through the
 * OnCompareData and OnApplyData handlers that the page constructors set. Apply commits the visible
 * page, OK commits the changed ones after checking all that were opened, and FChanged remembers a
 * commit so that a later cancel still saves it. User edits travel through Edited and OnEdited to
 * the dialog, which then updates the apply button.
 */
#include "Gui/Verwaltung/Preisliste/frm_PreisManager.h"

#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/frm_CustomSimpleDialog.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Gui/Stammdaten/u_StammdatenList.h"
#include "Gui/Verwaltung/Preisliste/frm_DruckPreisliste.h"
#include "Gui/Verwaltung/Preisliste/frm_PreisDialoge.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_Preis_PreislisteBOM.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/PublishedProperties.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr auto MsgSelbstKopie = u"Sie können die Daten des aktiven Objekts nicht auf sich selbst kopieren!";
constexpr auto MsgMehrereAusnahmen = u"Sie können einer Klasse nicht mehrere Ausnahmen zuweisen!";
constexpr auto CaptionPreisuebernahme = u"Preise übernehmen von Preisliste...";

struct TPreisPage
{
    // Also the key by which FindModule and SelectModule find the page.
    const char16_t *Caption;
    const char16_t *HeaderText;
    TModuleFrameClass (*FrameClass)();
};

// The order here is the order in the navigation tree. The caption "Allgemeine Daten" is repeated
// as a lookup key in the dialog below and must change there too.
const TPreisPage preisPages[] = {
    { u"Allgemeine Daten", u"Allgemeine Daten der Preisliste bearbeiten...",
        FrameClassOf<TfmPreisAllgemein> },
    { u"Preise Grundbetrag", u"Grundbetrag hinzufügen, bearbeiten oder löschen...",
        FrameClassOf<TfmPreisGrundbetrag> },
    { u"Preise Fahrstunde", u"Fahrstundenpreise bearbeiten...", FrameClassOf<TfmPreisFahrstunden> },
    { u"Preise Prüfung", u"Prüfungspreise bearbeiten...", FrameClassOf<TfmPreisPruefungen> },
};

/// The layout of a page, filling it.
std::unique_ptr<ILayoutBuilder> pageLayout(QWidget *page)
{
    auto b = CreateLayoutControl(page);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(b->LayoutControl());
    return b;
}

TcxButton *uebernahmeButton(QWidget *parent)
{
    auto *button = new TcxButton(QString::fromUtf16(CaptionPreisuebernahme), parent);
    button->setObjectName(u"btnPreisuebernahme"_s);
    return button;
}

/// The source of a copy: the price list chosen in the dialog D, from the cached lists.
/// nullptr when nothing was chosen, the edited list itself (after the warning), or the
/// chosen list is not cached.
template <class D, class Data> const TPreisliste *chooseSource(Data &data, const TPreisliste *edited)
{
    // A cancelled dialog and an empty OID both end the copy without a message.
    if (!TfrmCustomDialog::Execute<D>(&data, false) || data.PreislisteOID().isEmpty())
        return nullptr;
    // Compared by OID, because the edited list is a copy and never the same object as the cached
    // one.
    if (edited && data.PreislisteOID() == edited->OIDAsString()) {
        ShowMessageDlg(QString::fromUtf16(MsgSelbstKopie), mtWarning, mbOK);
        return nullptr;
    }
    TdmDataBase *dm = TdmDataBase::Instance();
    const TPreislisteList *cached = dm ? dm->Cached<TPreislisteList>() : nullptr;
    // The list found still belongs to the cache; callers only read it and copy from it.
    return cached ? qobject_cast<const TPreisliste *>(cached->Find(data.PreislisteOID())) : nullptr;
}

TcxTICurrencyEdit *currencyEdit(const QString &name, QWidget *parent)
{
    auto *edit = new TcxTICurrencyEdit(parent);
    edit->setObjectName(name);
    // Typed values go to the bound copy at once, so Differs() compares what the field shows.
    edit->SetImmediatePost(true);
    return edit;
}

} // namespace

// --- the list frame -----------------------------------------------------------------------

void TfmPreisListFrame::DeleteSelectedItems(bool &deleted)
{
    const QList<TPerObjAbs *> selected = vlvList->SelectedObjects();
    // With nothing selected or the question declined, deleted keeps the value the caller gave it.
    if (selected.isEmpty() || !ConfirmDelete(static_cast<int>(selected.size())))
        return;
    vlvList->RemoveObjects(selected);
    deleted = true;
}

// --- the page base ------------------------------------------------------------------------

TPreisliste *TfmPreisSeite::Preisliste() const
{
    return qobject_cast<TPreisliste *>(DataObject());
}

void TfmPreisSeite::SetDataObject(QObject *value)
{
    TfmCustomTreePaneFrame::SetDataObject(value);
    if (TPreisliste *p = Preisliste()) {
        // Filling the editors raises their change signals. Inside this bracket Edited() ignores
        // them, so loading a price list does not look like an edit.
        BeginUpdate();
        LoadFrom(*p);
        EndUpdate();
    }
}

void TfmPreisSeite::CommitModule(QWidget *)
{
    // Writes the page's copy into the price list and does nothing in read-only mode. Whether
    // anything changed is not asked here; TfrmPreisManager::commit checks Differs() first.
    if (Preisliste() && !ReadOnly() && OnApplyData)
        OnApplyData(Preisliste());
}

bool TfmPreisSeite::Differs()
{
    // Starts as equal, so a page without a price list or without a compare handler reports no
    // change and is never committed.
    bool equal = true;
    if (Preisliste() && OnCompareData)
        OnCompareData(Preisliste(), equal);
    return !equal;
}

void TfmPreisSeite::Edited()
{
    // OnEdited stays empty until the dialog's ShowModule sets it, so edits before that are dropped
    // without harm.
    if (!IsUpdating() && OnEdited)
        OnEdited();
}

// --- general data -------------------------------------------------------------------------

TfmPreisAllgemein::TfmPreisAllgemein(QWidget *parent)
    : TfmPreisSeite(parent)
    , edtName(new TcxTITextEdit(this))
    , memBemerkung(new TcxTIMemo(this))
    , chkStatusAktiv(new TcxTICheckBox(u"Status der Preisliste (aktiv)"_s, this))
    , FKopie(std::make_unique<TPreisliste>())
{
    edtName->setObjectName(u"edtName"_s);
    edtName->SetMaxLength(40);
    memBemerkung->setObjectName(u"memBemerkung"_s);
    chkStatusAktiv->setObjectName(u"chkStatusAktiv"_s);
    for (TcxCustomEdit *edit :
        std::initializer_list<TcxCustomEdit *> { edtName, memBemerkung, chkStatusAktiv }) {
        edit->SetImmediatePost(true);
        connect(edit, &TcxCustomEdit::EditValueChanged, this, [this] { Edited(); });
    }
    auto b = pageLayout(this);
    b->BeginFrame().AlignHorzClient().AlignVertClient();
    b->AddItem(edtName, u"Name:"_s).ControlWidth(280).AlignHorz(ahLeft);
    b->AddItem(memBemerkung, u"Bemerkung:"_s).CaptionTop().ControlHeight(80).AlignVertClient();
    b->AddItem(chkStatusAktiv, {});
    b->EndGroup();

    // Compares just the three fields this page edits; the rest of FKopie is never filled. An
    // object that is no TPreisliste counts as equal.
    OnCompareData = [this](QObject *data, bool &equal) {
        const auto *p = qobject_cast<const TPreisliste *>(data);
        equal = !p
            || (p->Aktiv() == FKopie->Aktiv() && p->Name() == FKopie->Name()
                && p->Bemerkung() == FKopie->Bemerkung());
    };
    // Has to cover the same fields as the comparison above: one that is compared but not applied
    // would leave the page marked as changed after every commit.
    OnApplyData = [this](QObject *data) {
        if (auto *p = qobject_cast<TPreisliste *>(data)) {
            p->SetAktiv(FKopie->Aktiv());
            p->SetName(FKopie->Name());
            p->SetBemerkung(FKopie->Bemerkung());
        }
    };
}

// Defined here because the unique_ptr in FKopie needs the complete TPreisliste to delete it.
TfmPreisAllgemein::~TfmPreisAllgemein() = default;

void TfmPreisAllgemein::LoadFrom(TPreisliste &preisliste)
{
    // The copy is filled before the editors are bound to it, so they show the new values.
    FKopie->SetAktiv(preisliste.Aktiv());
    FKopie->SetName(preisliste.Name());
    FKopie->SetBemerkung(preisliste.Bemerkung());
    edtName->DataBinding()->Bind(FKopie.get(), u"Name"_s);
    memBemerkung->DataBinding()->Bind(FKopie.get(), u"Bemerkung"_s);
    chkStatusAktiv->DataBinding()->Bind(FKopie.get(), u"Aktiv"_s);
}

void TfmPreisAllgemein::SetReadOnly(bool value)
{
    TfmPreisSeite::SetReadOnly(value);
    for (TcxCustomEdit *edit :
        std::initializer_list<TcxCustomEdit *> { edtName, memBemerkung, chkStatusAktiv })
        edit->SetReadOnly(value);
}

QString TfmPreisAllgemein::Name() const
{
    // The name as it stands on the page, perhaps not yet committed; the dialog checks this one
    // before it takes the page over.
    return FKopie->Name();
}

void TfmPreisAllgemein::ModuleShown()
{
    // A disabled field cannot take the focus.
    if (edtName->isEnabled())
        edtName->setFocus();
}

// --- basic fee ----------------------------------------------------------------------------

TfmPreisGrundbetrag::TfmPreisGrundbetrag(QWidget *parent)
    : TfmPreisSeite(parent)
    , edtGrundbetrag(currencyEdit(u"edtGrundbetrag"_s, this))
    , edtMehrfachAufschlag(currencyEdit(u"edtMehrfachAufschlag"_s, this))
    , rbWiederholungDivisor(new QRadioButton(u"Grundpreis geteilt durch:"_s, this))
    , edtWiederholungDivisor(new TcxTISpinEdit(this))
    , rbWiederholungFestpreis(new QRadioButton(u"Festbetrag:"_s, this))
    , edtWiederholungFestbetrag(currencyEdit(u"edtWiederholungFestbetrag"_s, this))
    , cbMwStSatz(new TMwStSatzComboBox(this))
    , fmAusnahmen(TfmCustomModule::Create<TfmPreisListFrame>(this))
    , btnPreisuebernahme(uebernahmeButton(this))
    , FKopie(std::make_unique<TGrundbetragPreis>())
{
    rbWiederholungDivisor->setObjectName(u"rbWiederholungDivisor"_s);
    rbWiederholungFestpreis->setObjectName(u"rbWiederholungFestpreis"_s);
    edtWiederholungDivisor->setObjectName(u"edtWiederholungDivisor"_s);
    edtWiederholungDivisor->SetValueType(vtFloat);
    edtWiederholungDivisor->SetDecimals(2);
    edtWiederholungDivisor->SetRange(0, 100);
    edtWiederholungDivisor->SetImmediatePost(true);
    cbMwStSatz->setObjectName(u"cbMwStSatz"_s);
    // labelled by its radio button
    edtWiederholungFestbetrag->SetFieldCaption(u"Festbetrag"_s);
    fmAusnahmen->setObjectName(u"fmAusnahmen"_s);
    for (TcxCustomEdit *edit : std::initializer_list<TcxCustomEdit *> {
             edtGrundbetrag, edtMehrfachAufschlag, edtWiederholungDivisor, edtWiederholungFestbetrag })
        connect(edit, &TcxCustomEdit::EditValueChanged, this, [this] { Edited(); });
    // The rate box has no binding, so the choice is written to the copy by hand, and before
    // Edited(), which leads to a comparison of that copy.
    connect(cbMwStSatz->Combo(), &QComboBox::activated, this, [this] {
        if (IsUpdating())
            return;
        FKopie->SetMwStSatz(static_cast<float>(cbMwStSatz->Rate()));
        Edited();
    });
    // The ids are the tags rbWiederholungClick receives: 1 for the divisor, 2 for the fixed
    // amount.
    auto *wiederholung = new QButtonGroup(this);
    wiederholung->addButton(rbWiederholungDivisor, 1);
    wiederholung->addButton(rbWiederholungFestpreis, 2);
    connect(wiederholung, &QButtonGroup::idClicked, this, [this](int tag) { rbWiederholungClick(tag); });

    TtiVTListView *list = fmAusnahmen->vlvList;
    TListColumn klassen;
    klassen.Caption = u"Klasse(n) / Kombination"_s;
    klassen.Width = 250;
    // Turns the class mask of an exception into names. The static_cast relies on this view being
    // fed with TAusnahmePreis entries alone, as showKopie and ausnahmeInsert do.
    klassen.Derive = [](const TPerObjAbs *obj) {
        return KlassenManager().GetKlassenText(static_cast<const TAusnahmePreis *>(obj)->Klassen());
    };
    list->AddColumn(klassen);
    TListColumn betrag;
    betrag.Caption = u"Grundbetrag"_s;
    betrag.FieldName = u"Grundbetrag"_s;
    betrag.Width = 100;
    betrag.Kind = lckCurrency;
    betrag.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    list->AddColumn(betrag);
    list->OnItemInsert = [this](TtiVTListView *) { ausnahmeInsert(); };
    list->OnItemEdit = [this](TtiVTListView *, TPerObjAbs *obj) { ausnahmeEdit(obj); };
    // No separate view action is needed: ausnahmeEdit opens its dialog read-only when the page is
    // read-only.
    fmAusnahmen->actViewListItem->setVisible(false);
    fmAusnahmen->OnListChanged = [this](TfmCustomListFrame *) { Edited(); };
    btnPreisuebernahme->OnClick = [this] { btnPreisuebernahmeClick(); };

    auto b = pageLayout(this);
    b->BeginFrame().AlignHorzClient().AlignVertClient();
    b->BeginPage({}).AlignHorzClient().AlignVertClient();
    b->BeginPageTab(u"&Grundbetrag"_s);
    b->AddItem(edtGrundbetrag, u"Grundbetrag:"_s).CaptionWidth(150).ControlWidth(120).AlignHorz(ahLeft);
    b->AddItem(edtMehrfachAufschlag, u"bei weiterer Klasse (+):"_s)
        .CaptionWidth(150)
        .ControlWidth(120)
        .AlignHorz(ahLeft);
    b->BeginBox(u"Aufpreis bei Wiederholungsprüfung"_s);
    b->AddItem(rbWiederholungDivisor, {});
    b->AddItem(edtWiederholungDivisor, {}).ControlWidth(80).HorzOffsets(24, 0).AlignHorz(ahLeft);
    b->AddItem(rbWiederholungFestpreis, {});
    b->AddItem(edtWiederholungFestbetrag, {}).ControlWidth(120).HorzOffsets(24, 0).AlignHorz(ahLeft);
    b->EndGroup();
    b->AddItem(cbMwStSatz, u"MwSt.-Satz:"_s).CaptionWidth(150).ControlWidth(80).AlignHorz(ahLeft);
    b->EndGroup();
    b->BeginPageTab(u"A&usnahmen"_s);
    b->AddItem(fmAusnahmen, {}).AlignHorzClient().AlignVertClient();
    b->EndGroup();
    b->EndGroup();
    // Placed below the tabs and outside them, because copying replaces the amounts of the first
    // tab and the exceptions of the second.
    b->AddItem(btnPreisuebernahme, {}).AlignHorz(ahRight);
    b->EndGroup();

    // Compares the encoded form of both objects instead of naming fields, so whatever
    // GetAsEncodedString includes takes part in the comparison.
    OnCompareData = [this](QObject *data, bool &equal) {
        auto *p = qobject_cast<TPreisliste *>(data);
        equal = !p || p->PreisDaten().GrundbetragPreis().GetAsEncodedString() == FKopie->GetAsEncodedString();
    };
    OnApplyData = [this](QObject *data) {
        if (auto *p = qobject_cast<TPreisliste *>(data))
            p->PreisDaten().GrundbetragPreis().Assign(*FKopie);
    };
}

TfmPreisGrundbetrag::~TfmPreisGrundbetrag()
{
    // The view shows the exceptions inside FKopie. Members are destroyed before the base class
    // deletes the child widgets, so without this the view would still point at a freed list.
    fmAusnahmen->vlvList->SetData(nullptr);
}

void TfmPreisGrundbetrag::LoadFrom(TPreisliste &preisliste)
{
    FKopie->Assign(preisliste.PreisDaten().GrundbetragPreis());
    showKopie();
}

// Shows the whole of FKopie on the page. It brackets its own update because
// btnPreisuebernahmeClick calls it outside SetDataObject.
void TfmPreisGrundbetrag::showKopie()
{
    BeginUpdate();
    edtGrundbetrag->DataBinding()->Bind(FKopie.get(), u"Grundbetrag"_s);
    edtMehrfachAufschlag->DataBinding()->Bind(FKopie.get(), u"Mehrfachaufschlag"_s);
    edtWiederholungDivisor->DataBinding()->Bind(FKopie.get(), u"WiederholungDivisor"_s);
    edtWiederholungFestbetrag->DataBinding()->Bind(FKopie.get(), u"WiederholungFestpreis"_s);
    cbMwStSatz->ShowRate(FKopie->MwStSatz());
    const bool fest = FKopie->WiederholungFestpreisAktiv();
    (fest ? rbWiederholungFestpreis : rbWiederholungDivisor)->setChecked(true);
    // Only the amount belonging to the chosen radio button can be edited, and neither of them in
    // read-only mode.
    edtWiederholungDivisor->setEnabled(!fest && !ReadOnly());
    edtWiederholungFestbetrag->setEnabled(fest && !ReadOnly());
    // Set anew on each call, since Assign has just changed the list under the view.
    fmAusnahmen->vlvList->SetData(&FKopie->Ausnahmen());
    EndUpdate();
}

void TfmPreisGrundbetrag::SetReadOnly(bool value)
{
    TfmPreisSeite::SetReadOnly(value);
    for (TcxCustomEdit *edit : std::initializer_list<TcxCustomEdit *> {
             edtGrundbetrag, edtMehrfachAufschlag, edtWiederholungDivisor, edtWiederholungFestbetrag })
        edit->SetReadOnly(value);
    cbMwStSatz->setEnabled(!value);
    rbWiederholungDivisor->setEnabled(!value);
    rbWiederholungFestpreis->setEnabled(!value);
    btnPreisuebernahme->setEnabled(!value);
    fmAusnahmen->SetReadOnly(value);
    fmAusnahmen->vlvList->SetReadOnly(value);
}

// Returns the caption of the first negative amount and sets editor to its field; an empty result
// with a null editor means all are valid. With a surcharge of -5 and a valid basic fee it returns
// "bei weiterer Klasse (+)". The divisor is not checked here, as its spin edit is limited to 0 to
// 100.
QString TfmPreisGrundbetrag::InvalidField(TcxCustomEdit *&editor) const
{
    const struct
    {
        const char16_t *Caption;
        Currency Betrag;
        TcxTICurrencyEdit *Editor;
    } betraege[] = {
        { u"Grundbetrag", FKopie->Grundbetrag(), edtGrundbetrag },
        { u"bei weiterer Klasse (+)", FKopie->Mehrfachaufschlag(), edtMehrfachAufschlag },
        { u"Festbetrag", FKopie->WiederholungFestpreis(), edtWiederholungFestbetrag },
    };
    for (const auto &b : betraege)
        if (b.Betrag < Currency()) {
            editor = b.Editor;
            return QString::fromUtf16(b.Caption);
        }
    editor = nullptr;
    return {};
}

void TfmPreisGrundbetrag::rbWiederholungClick(int tag)
{
    if (IsUpdating())
        return;
    BeginUpdate();
    // The two ways to charge a repeated exam exclude each other, so the value of the one not
    // chosen is set to 0: picking the divisor clears the fixed amount, and the other way round.
    if (tag == 1) {
        FKopie->SetWiederholungFestpreisAktiv(false);
        FKopie->SetWiederholungFestpreis(Currency());
    } else {
        FKopie->SetWiederholungFestpreisAktiv(true);
        FKopie->SetWiederholungDivisor(0);
    }
    edtWiederholungDivisor->setEnabled(tag == 1);
    edtWiederholungFestbetrag->setEnabled(tag == 2);
    // The copy was changed behind the editors, so both have to read their value again.
    edtWiederholungDivisor->DataBinding()->RefreshEditor();
    edtWiederholungFestbetrag->DataBinding()->RefreshEditor();
    EndUpdate();
    // Comes after EndUpdate, because Edited() does nothing while an update is running.
    Edited();
}

// Tells whether another exception already covers one of the classes. The masks are compared bit by
// bit: an entry for classes 2 and 3 has mask 12, a new one for 3 and 5 has 40, and 12 & 40 is 8,
// so they clash over class 3. Entries marked as deleted do not count, nor does ausser, the entry
// being edited; nullptr leaves none out.
bool TfmPreisGrundbetrag::ueberschneidet(int klassen, const TAusnahmePreis *ausser) const
{
    const TAusnahmePreisList &ausnahmen = FKopie->Ausnahmen();
    for (int i = 0; i < ausnahmen.Count(); ++i)
        if (const TAusnahmePreis *a = ausnahmen.Items(i);
            a != ausser && !a->Deleted() && (a->Klassen() & klassen))
            return true;
    return false;
}

void TfmPreisGrundbetrag::ausnahmeInsert()
{
    auto neu = std::make_unique<TAusnahmePreis>();
    if (!TfrmCustomDialog::Execute<TfrmPreisAusnahme>(neu.get(), false))
        return;
    // Checked before the entry joins the list; on a clash neu is destroyed on return and what was
    // typed is lost.
    if (ueberschneidet(neu->Klassen(), nullptr)) {
        ShowMessageDlg(QString::fromUtf16(MsgMehrereAusnahmen), mtError, mbOK);
        return;
    }
    // Ownership passes to the list here.
    fmAusnahmen->vlvList->AddObject(neu.release());
    Edited();
}

void TfmPreisGrundbetrag::ausnahmeEdit(TPerObjAbs *obj)
{
    auto *ausnahme = qobject_cast<TAusnahmePreis *>(obj);
    if (!ausnahme)
        return;
    // The dialog works on a copy, so a cancel or a clash leaves the entry in the list as it was.
    TAusnahmePreis kopie;
    kopie.Assign(*ausnahme);
    if (!TfrmCustomDialog::Execute<TfrmPreisAusnahme>(&kopie, ReadOnly()))
        return;
    // The original is left out, not the copy, because the original is what the list holds;
    // otherwise an entry would clash with itself whenever it kept a class.
    if (ueberschneidet(kopie.Klassen(), ausnahme)) {
        ShowMessageDlg(QString::fromUtf16(MsgMehrereAusnahmen), mtError, mbOK);
        return;
    }
    ausnahme->Assign(kopie);
    fmAusnahmen->vlvList->Refresh();
    Edited();
}

void TfmPreisGrundbetrag::btnPreisuebernahmeClick()
{
    TPreisuebernahmeData data;
    const TPreisliste *quelle = chooseSource<TfrmPreisuebernahme>(data, Preisliste());
    if (!quelle)
        return;
    // Replaces everything on the page, exceptions included, but only in the page's copy; the price
    // list changes with Apply or OK.
    FKopie->Assign(quelle->PreisDaten().GrundbetragPreis());
    showKopie();
    Edited();
}

// --- lesson and exam prices ---------------------------------------------------------------

TfmPreisKlassenSeite::TfmPreisKlassenSeite(QWidget *parent)
    : TfmPreisSeite(parent)
    , fmPreisList(TfmCustomModule::Create<TfmPreisListFrame>(this))
    , btnPreisuebernahme(uebernahmeButton(this))
{
    fmPreisList->setObjectName(u"fmPreisList"_s);
    // Rows on these pages can only be edited, not added or deleted. The three actions are hidden
    // and also disabled at every update.
    for (TAction *hidden :
        { fmPreisList->actAddListItem, fmPreisList->actDeleteListItem, fmPreisList->actViewListItem }) {
        hidden->setVisible(false);
        hidden->OnUpdate = [hidden] { hidden->setEnabled(false); };
    }
    fmPreisList->vlvList->OnItemEdit = [this](TtiVTListView *list, TPerObjAbs *row) {
        // EditRow is supplied by the lesson or exam page and opens the matching dialog on the row
        // itself, which lies in FKopie. Only an accepted dialog marks the row as changed.
        if (row && EditRow(row, ReadOnly())) {
            row->SetDirty(true);
            list->Refresh();
            Edited();
        }
    };
    btnPreisuebernahme->OnClick = [this] { btnPreisuebernahmeClick(); };
    auto b = pageLayout(this);
    b->BeginFrame().AlignHorzClient().AlignVertClient();
    b->AddItem(fmPreisList, {}).AlignHorzClient().AlignVertClient();
    b->AddItem(btnPreisuebernahme, {}).AlignHorz(ahRight);
    b->EndGroup();

    // FKopie does not exist before the first LoadFrom; until then the page counts as unchanged and
    // applies nothing.
    OnCompareData = [this](QObject *data, bool &equal) {
        auto *p = qobject_cast<TPreisliste *>(data);
        equal = !p || !FKopie || Teil(*p).GetAsEncodedString() == FKopie->GetAsEncodedString();
    };
    OnApplyData = [this](QObject *data) {
        if (auto *p = qobject_cast<TPreisliste *>(data); p && FKopie)
            Teil(*p).Assign(*FKopie);
    };
}

TfmPreisKlassenSeite::~TfmPreisKlassenSeite()
{
    // As on the basic fee page, the view must let go of FKopie before that is destroyed.
    fmPreisList->vlvList->SetData(nullptr);
}

// Adds the class column and then one currency column for each pair of caption and property name.
// Called from the constructors of the derived pages, whose rows carry different properties.
void TfmPreisKlassenSeite::AddColumns(const QList<QPair<QString, QString>> &columns)
{
    TtiVTListView *list = fmPreisList->vlvList;
    TListColumn klasse;
    klasse.Caption = u"Klasse"_s;
    klasse.Width = 70;
    // The class is read by property name, since the common row type TPerObjAbs is all that is
    // known here.
    klasse.Derive = [](const TPerObjAbs *obj) {
        return KlassenManager().GetKlasseName(static_cast<TFSKlasse>(obj->property("Klasse").toInt()));
    };
    list->AddColumn(klasse);
    for (const auto &[caption, property] : columns) {
        TListColumn preis;
        preis.Caption = caption;
        preis.FieldName = property;
        preis.Width = 80;
        preis.Kind = lckCurrency;
        preis.Alignment = Qt::AlignRight | Qt::AlignVCenter;
        list->AddColumn(preis);
    }
}

void TfmPreisKlassenSeite::LoadFrom(TPreisliste &preisliste)
{
    TCustomBinStreamableList &teil = Teil(preisliste);
    // Created on the first load, because only then is there a part to take the type from. The
    // meta-object builds the same concrete list class as the source, so this base needs no
    // knowledge of it; that class must have an invokable constructor taking a QObject pointer.
    if (!FKopie)
        FKopie.reset(static_cast<TCustomBinStreamableList *>(
            teil.metaObject()->newInstance(Q_ARG(QObject *, nullptr))));
    FKopie->Assign(teil);
    fmPreisList->vlvList->SetData(FKopie.get());
}

void TfmPreisKlassenSeite::SetReadOnly(bool value)
{
    TfmPreisSeite::SetReadOnly(value);
    btnPreisuebernahme->setEnabled(!value);
}

void TfmPreisKlassenSeite::btnPreisuebernahmeClick()
{
    TPreisuebernahmeExData data;
    const TPreisliste *quelle = chooseSource<TfrmPreisuebernahmeEx>(data, Preisliste());
    if (!quelle || !FKopie)
        return;
    // "All classes" gives ~1, every bit but bit 0.
    const int maske = data.KlassenMaske();
    // The source is const and belongs to the cache, while Teil() takes a changeable price list, so
    // it is asked for the part of a local copy.
    TPreisliste quellKopie;
    quellKopie.Assign(*quelle);
    const TCustomBinStreamableList &quellTeil = Teil(quellKopie);
    for (int i = 0; i < FKopie->Count(); ++i) {
        TPerObjAbs *row = FKopie->Items(i);
        const int klasse = row->property("Klasse").toInt();
        // Class n is bit n of the mask. With mask 12, class 3 is copied since 12 >> 3 is 1, and
        // class 4 is skipped since 12 >> 4 is 0. The range test runs first and keeps the shift
        // within the int: 0 stands for no class, and 31 would be the sign bit.
        if (klasse <= 0 || klasse >= 31 || !((maske >> klasse) & 1))
            continue;
        // Rows are matched by class, not by position, so the lists may be in different order. A
        // class the source does not have keeps its prices.
        for (int j = 0; j < quellTeil.Count(); ++j)
            if (quellTeil.Items(j)->property("Klasse").toInt() == klasse) {
                row->Assign(*quellTeil.Items(j));
                row->SetDirty(true);
                break;
            }
    }
    fmPreisList->vlvList->Refresh();
    Edited();
}

TfmPreisFahrstunden::TfmPreisFahrstunden(QWidget *parent)
    : TfmPreisKlassenSeite(parent)
{
    // Each property needs a row of the same name in TfrmPreiseFahrstunde to be editable.
    AddColumns({ { u"Üst"_s, u"Uebungsfahrt"_s }, { u"AB"_s, u"Autobahnfahrt"_s },
        { u"ÜB"_s, u"Ueberlandfahrt"_s }, { u"NF"_s, u"Nachtfahrt"_s }, { u"Uw"_s, u"Unterweisung"_s } });
}

// Names the part of the price list this page stands for. Loading, comparing, applying and copying
// in the base class all go through it.
TCustomBinStreamableList &TfmPreisFahrstunden::Teil(TPreisliste &preisliste) const
{
    return preisliste.PreisDaten().FahrstundePreise();
}

bool TfmPreisFahrstunden::EditRow(TPerObjAbs *row, bool readOnly)
{
    return TfrmCustomDialog::Execute<TfrmPreiseFahrstunde>(row, readOnly);
}

TfmPreisPruefungen::TfmPreisPruefungen(QWidget *parent)
    : TfmPreisKlassenSeite(parent)
{
    AddColumns({ { u"Theorie"_s, u"Theoriepruefung"_s }, { u"Praxis (komplett)"_s, u"Praxispruefung"_s },
        { u"Teilpr. PF"_s, u"TeilpruefungPF"_s }, { u"Teilpr. A/H"_s, u"TeilpruefungAH"_s },
        { u"Teilpr. V/T"_s, u"TeilpruefungVT"_s } });
}

// The exam prices take the same way through the base class as the lesson prices.
TCustomBinStreamableList &TfmPreisPruefungen::Teil(TPreisliste &preisliste) const
{
    return preisliste.PreisDaten().PruefungPreise();
}

bool TfmPreisPruefungen::EditRow(TPerObjAbs *row, bool readOnly)
{
    return TfrmCustomDialog::Execute<TfrmPreisePruefung>(row, readOnly);
}

// --- the dialog ---------------------------------------------------------------------------

TfrmPreisManager::TfrmPreisManager(QWidget *owner)
    : TfrmCustomTreePaneDialog(owner)
    , btnDruckauswahl(AddStripButton(u"btnDruckauswahl"_s, u"&Druckauswahl..."_s, [this] {
        // Prints the price list as last applied; edits still held in a page's copy do not appear.
        if (TPreisliste *p = Preisliste())
            TfrmDruckPreisliste::Execute(p);
    }))
{
    setWindowTitle(u"Preise verwalten"_s);
    btnDruckauswahl->setMinimumWidth(btnDruckauswahl->sizeHint().width());
    resize(620, 420 + pnlButtons->height());
    // The apply button follows the visible page: it is enabled only while that page differs from
    // the price list.
    ActionList->OnUpdate = [this] { btnTake->setEnabled(!ReadOnly() && IsModified()); };
}

void TfrmPreisManager::FormCreate()
{
    StorePlacementIn(u"PreisManager"_s);
    btnOk->setDefault(false);
    btnTake->setEnabled(false);
    TModuleCategory *category = ModuleManager->DefaultCategory();
    // Registers the pages without filling them. Later code has to expect a page whose Frame is
    // still null.
    for (const TPreisPage &page : preisPages) {
        auto info = std::make_unique<TModuleInfo>(page.FrameClass(), QString::fromUtf16(page.Caption));
        info->HeaderText = QString::fromUtf16(page.HeaderText);
        category->AddModuleInfo(std::move(info));
    }
}

void TfrmPreisManager::BuildNavTree()
{
    // Signals are blocked so that clearing the tree and marking the first node do not switch
    // pages; showEvent selects the page.
    const QSignalBlocker block(vstNavBar);
    vstNavBar->clear();
    TModuleCategory *category = ModuleManager->DefaultCategory();
    for (int i = 0; i < category->ModuleCount(); ++i)
        AddNavNode(nullptr, category->GetModule(i)->Caption, category->GetModule(i));
    if (vstNavBar->topLevelItemCount() > 0)
        vstNavBar->setCurrentItem(vstNavBar->topLevelItem(0));
}

void TfrmPreisManager::showEvent(QShowEvent *event)
{
    TfrmCustomTreePaneDialog::showEvent(event);
    // Runs once the event loop is reached again, after this show event is done. With the dialog as
    // context object the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, this, [this] { RunGuarded([this] { SelectModule(u"Allgemeine Daten"_s); }); });
}

TPreisliste *TfrmPreisManager::Preisliste() const
{
    return qobject_cast<TPreisliste *>(DataObject());
}

TfmPreisSeite *TfrmPreisManager::Seite(const QString &caption) const
{
    const TModuleInfo *info = ModuleManager->FindModule(caption);
    // nullptr for an unknown caption and for a page that has no frame yet.
    return info ? qobject_cast<TfmPreisSeite *>(info->Frame.data()) : nullptr;
}

void TfrmPreisManager::SetDataObject(QObject *value)
{
    TfrmCustomTreePaneDialog::SetDataObject(value);
    TModuleCategory *category = ModuleManager->DefaultCategory();
    for (int i = 0; i < category->ModuleCount(); ++i) {
        TModuleInfo *info = category->GetModule(i);
        // Both ways are needed: the module keeps the object for a frame still to be made, and an
        // existing frame is given it directly.
        info->DataObject = value;
        if (info->Frame)
            info->Frame->SetDataObject(value);
    }
}

void TfrmPreisManager::SetReadOnly(bool value)
{
    TfrmCustomTreePaneDialog::SetReadOnly(value);
    ModuleManager->SetReadOnly(value);
    ShowReadOnlyButtons(value);
}

void TfrmPreisManager::ShowModule(TModuleInfo *module)
{
    // The handler is attached after the inherited call, by which time the page's frame should
    // exist; attaching it again at a later visit merely replaces it.
    TfrmCustomTreePaneDialog::ShowModule(module);
    if (auto *seite = module ? qobject_cast<TfmPreisSeite *>(module->Frame.data()) : nullptr)
        seite->OnEdited = [this] { RequestActionUpdate(); };
    RequestActionUpdate();
}

bool TfrmPreisManager::IsModified() const
{
    // Looks only at the visible page, the one ApplyChanges takes over.
    const TModuleInfo *active = ModuleManager->ActiveModule();
    auto *seite = active ? qobject_cast<TfmPreisSeite *>(active->Frame.data()) : nullptr;
    return seite && seite->Differs();
}

void TfrmPreisManager::commit(TfmPreisSeite *seite)
{
    // A page without a frame or without changes is skipped, so FChanged is set only when something
    // was really written to the price list.
    if (!seite || !seite->Differs())
        return;
    seite->CommitModule(this);
    FChanged = true;
}

bool TfrmPreisManager::validatePage(TModuleInfo *module)
{
    // A page without a frame has nothing typed in it and passes.
    auto *seite = module ? qobject_cast<TfmPreisSeite *>(module->Frame.data()) : nullptr;
    TcxCustomEdit *editor = nullptr;
    const QString caption = seite ? seite->InvalidField(editor) : QString();
    if (caption.isEmpty())
        return true;
    // The page is brought to the front before the message, so its field is visible and can take
    // the focus afterwards.
    if (ModuleManager->ActiveModule() != module)
        SelectModule(module->Caption);
    ShowMessageDlg(Format(QString::fromUtf16(MsgFieldInvalid), { caption }), mtError, mbOK);
    if (editor)
        editor->setFocus();
    return false;
}

void TfrmPreisManager::ApplyChanges()
{
    if (ReadOnly())
        return;
    const TModuleInfo *active = ModuleManager->ActiveModule();
    auto *seite = active ? qobject_cast<TfmPreisSeite *>(active->Frame.data()) : nullptr;
    TPreisliste *p = Preisliste();
    if (!seite || !p)
        return;
    // What is applied is stored, so the price list must have a name by then.
    auto *allgemein = qobject_cast<TfmPreisAllgemein *>(Seite(u"Allgemeine Daten"_s));
    // Covers a list that has no name yet: if the user applies the basic fee page, a name typed on
    // the general page exists only in that page's copy, so the general page is committed along
    // with it.
    const bool mitAllgemein = allgemein && allgemein != seite && p->Name().trimmed().isEmpty();
    TfmPreisSeite *const posted[] = { seite, mitAllgemein ? allgemein : nullptr };
    // Values still in the editors are posted to the page copies first; the checks and Differs()
    // below read those copies. Nothing has been committed when an entry is refused.
    for (TfmPreisSeite *page : posted)
        if (TcxCustomEdit *invalid = page ? PostOwnedEditValues(page) : nullptr) {
            ShowEditorError(invalid);
            return;
        }
    if (!validatePage(ModuleManager->ActiveModule()))
        return;
    // Checks the name the list will have afterwards: the page's when the general page is taken
    // over too, otherwise the one already in the price list.
    if (nameFehlt(allgemein && (allgemein == seite || mitAllgemein) ? allgemein->Name() : p->Name()))
        return;
    if (mitAllgemein)
        commit(allgemein);
    commit(seite);
    RequestActionUpdate();
}

void TfrmPreisManager::CancelClick()
{
    TPreisliste *p = Preisliste();
    // With nothing applied this is an ordinary cancel.
    if (!FChanged || ReadOnly() || !p) {
        TfrmCustomTreePaneDialog::CancelClick();
        return;
    }
    // Applied changes are already in the price list, so the dialog closes with mrOk to have them
    // saved. Edits made since the last Apply are not committed and are lost.
    p->SetDirty(true);
    SetModalResult(mrOk);
}

void TfrmPreisManager::OkClick()
{
    if (ReadOnly())
        return;
    // Unlike ApplyChanges, this posts the editors of the whole dialog, as OK takes over every
    // page.
    if (TcxCustomEdit *invalid = PostOwnedEditValues(this)) {
        ShowEditorError(invalid);
        return;
    }
    TModuleCategory *category = ModuleManager->DefaultCategory();
    // Every page and the name are checked before any page is taken over: a refused OK leaves
    // the price list as it was, for a later cancel that must store nothing.
    for (int i = 0; i < category->ModuleCount(); ++i)
        if (!validatePage(category->GetModule(i)))
            return;
    if (!ValidateInput())
        return;
    for (int i = 0; i < category->ModuleCount(); ++i)
        commit(qobject_cast<TfmPreisSeite *>(category->GetModule(i)->Frame.data()));
    // Marked for saving when something was committed, now or by an earlier Apply. A list in state
    // posEmpty is marked even when no page was changed.
    if (TPreisliste *p = Preisliste(); p && (FChanged || p->ObjectState() == posEmpty))
        p->SetDirty(true);
    SetModalResult(mrOk);
}

bool TfrmPreisManager::ValidateInput()
{
    const TPreisliste *p = Preisliste();
    if (!p)
        return true;
    // the name as OK takes it over: from the page when it was opened
    const auto *allgemein = qobject_cast<TfmPreisAllgemein *>(Seite(u"Allgemeine Daten"_s));
    return !nameFehlt(allgemein ? allgemein->Name() : p->Name());
}

// Returns true when the name is missing, after showing the message, so callers stop on true. A
// name of blanks alone counts as missing.
bool TfrmPreisManager::nameFehlt(const QString &name)
{
    if (!name.trimmed().isEmpty())
        return false;
    TMessageWindow msg;
    msg.AddLine(QString::fromUtf16(InputErrorHeader));
    msg.AddBulletFmt(QString::fromUtf16(MsgFieldEmpty), { u"Name"_s });
    msg.ShowError();
    return true;
}

bool EditPreisliste(TPreisliste *preisliste, bool readOnly)
{
    if (!preisliste)
        return false;
    // Everything happens on a copy: when the dialog is cancelled or saving does not succeed, the
    // caller's price list stays as it was.
    TPreisliste kopie;
    kopie.Assign(*preisliste);
    // The state is carried over explicitly, because OkClick tests the copy for posEmpty.
    kopie.SetObjectState(preisliste->ObjectState());
    if (!EditAndSave(&kopie, [readOnly](TPerObjAbs *obj) {
            return TfrmCustomDialog::Execute<TfrmPreisManager>(obj, readOnly);
        }))
        return false;
    preisliste->Assign(kopie);
    // Hands back the state the copy has after saving, so the caller's object matches what was
    // stored.
    preisliste->SetObjectState(kopie.ObjectState());
    return true;
}
