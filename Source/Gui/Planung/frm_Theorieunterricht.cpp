/*
 * Edits a theory lesson together with the trainings that take part in it, and prints its
 * attendance list. The topic steers the rest: themaChanged uses the topic's classes as a filter
 * and fills FFahrlehrer for the instructor box and FTeilnehmer for the list of participants. The
 * other fields are bound to the edit copy, whereas the participants exist only as check marks in
 * the view until OkClick saves them. OkClick and ShowAnwesenheitsliste both post the editors first
 * and go on only when ValidateInput agrees.
 */
#include "Gui/Planung/frm_Theorieunterricht.h"

#include "Core/u_ObserverManager.h"
#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "Gui/Customs/frm_CustomDialog.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_RDOMisc.h"
#include "Models/u_TheorieUnterrichtBOM.h"
#include "Models/u_TheoriethemaBOM.h"
#include "Platform/Rtl/Color.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/ObjectListView.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

constexpr int AnwesenheitslisteRID = 15200;

TcxLookupComboBox *lookup(const QString &name, QWidget *parent)
{
    auto *box = new TcxLookupComboBox(parent);
    box->setObjectName(name);
    box->SetDataBinding(std::make_unique<TcxTIEditDataBinding>(box));
    box->SetImmediatePost(true);
    box->Properties().Sorted = true;
    return box;
}

// Returns the list after making sure it is read, or null without the data module. Some callers
// drop the result because they only need the list loaded.
template <class L> L *cached()
{
    TdmDataBase *dm = TdmDataBase::Instance();
    L *list = dm ? dm->Cached<L>() : nullptr;
    if (list)
        EnsureRead(list);
    return list;
}

// The objects put into these lists belong to the caches, so clearing or destroying a list must not
// delete them.
std::unique_ptr<TPerObjList> unownedList()
{
    auto list = std::make_unique<TPerObjList>();
    list->SetOwnsObjects(false);
    return list;
}

} // namespace

TfrmTheorieunterricht::TfrmTheorieunterricht(QWidget *owner)
    : TfrmStammdatenDialog(owner)
    , lcbFahrschule(Bound(lookup(u"lcbFahrschule"_s, this), u"FahrschuleOID"_s))
    , dedDatum(Bound(NewDateEdit(u"dedDatum"_s), u"Datum"_s))
    , lcbTheoriethema(Bound(lookup(u"lcbTheoriethema"_s, this), u"TheoriethemaOID"_s))
    , speDauer(Bound(NewSpinEdit(u"speDauer"_s, 0, 900), u"Dauer"_s))
    , lcbFahrlehrer(Bound(lookup(u"lcbFahrlehrer"_s, this), u"FahrlehrerOID"_s))
    , vlvTeilnehmer(new TtiVTListView(this))
    , lblAusgewaehlt(new QLabel(this))
    , actAlleMarkieren(new QAction(u"Alle Einträge markieren"_s, this))
    , actMarkierungAufheben(new QAction(u"Markierung(en) aufheben"_s, this))
    , FFahrlehrer(unownedList())
    , FTeilnehmer(unownedList())
{
    setWindowTitle(u"Theorieunterricht"_s);
    dedDatum->DateOnError = deToday;
    speDauer->SetIncrement(15);
    speDauer->SetLargeIncrement(45);
    // the curriculum alone has dozens of topics
    SetComboDropDownRows(lcbTheoriethema, 0);
    vlvTeilnehmer->setObjectName(u"vlvTeilnehmer"_s);
    vlvTeilnehmer->SetCheckBoxes(true);
    vlvTeilnehmer->SetReadOnly(true);
    TListColumn name;
    name.Caption = u"Name"_s;
    name.Width = 260;
    name.Derive = [](const TPerObjAbs *obj) {
        const auto *a = qobject_cast<const TAusbildung *>(obj);
        return a ? a->FahrschuelerCaption() : QString();
    };
    vlvTeilnehmer->AddColumn(name);
    TListColumn geburt;
    geburt.Caption = u"Geburtsdatum"_s;
    geburt.Width = 100;
    geburt.Derive = [](const TPerObjAbs *obj) {
        const auto *a = qobject_cast<const TAusbildung *>(obj);
        return a ? DateToDisplayStr(a->FahrschuelerGeburtsdatum()) : QString();
    };
    vlvTeilnehmer->AddColumn(geburt);
    vlvTeilnehmer->SetAutoSizeColumn(0);
    lblAusgewaehlt->setObjectName(u"lblAusgewaehlt"_s);
    actAlleMarkieren->setObjectName(u"actAlleMarkieren"_s);
    actMarkierungAufheben->setObjectName(u"actMarkierungAufheben"_s);
    auto *menu = new QMenu(this);
    menu->addAction(actAlleMarkieren);
    menu->addAction(actMarkierungAufheben);
    // Worked out each time the menu opens. With 5 rows and 3 marks both actions are offered, with
    // 5 marks only the one that clears them, and in read-only mode neither.
    vlvTeilnehmer->OnGetPopupMenu = [this, menu](TtiVTListView *) {
        const int checked = CheckedCount();
        actAlleMarkieren->setEnabled(!ReadOnly() && vlvTeilnehmer->RowCount() > checked);
        actMarkierungAufheben->setEnabled(!ReadOnly() && checked > 0);
        return menu;
    };
    connect(actAlleMarkieren, &QAction::triggered, this, [this] {
        vlvTeilnehmer->SetAllChecked(true);
        updateCount();
    });
    connect(actMarkierungAufheben, &QAction::triggered, this, [this] {
        vlvTeilnehmer->SetAllChecked(false);
        updateCount();
    });
    // Covers changes that reach the model in other ways than the two actions above, which renew
    // the count themselves.
    connect(vlvTeilnehmer->Model(), &QAbstractItemModel::dataChanged, this, [this] { updateCount(); });

    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->BeginBox(u" Theoriestunde "_s);
    b->AddItem(lcbFahrschule, u"Fahrschule:"_s).ControlWidth(260);
    b->AddItem(dedDatum, u"Datum:"_s).ControlWidth(110);
    b->AddItem(lcbTheoriethema, u"Thema:"_s).ControlWidth(360);
    b->BeginRowGroup();
    b->AddItem(speDauer, u"Dauer:"_s).ControlWidth(80);
    b->AddLabel(u"(Minuten)"_s, 0, 0);
    b->EndGroup();
    b->AddItem(lcbFahrlehrer, u"Fahrlehrer:"_s).ControlWidth(260);
    b->EndGroup();
    b->AddItem(vlvTeilnehmer, {}).ControlHeight(220).AlignVertClient();
    b->AddItem(lblAusgewaehlt, {});
    FinishLayout(*b);

    btnPreview = AddStripButton(u"btnPreview"_s, u"&Vorschau..."_s, [this] { ShowAnwesenheitsliste(); });
    // Changes during an update are left out; SetDataObject calls themaChanged itself once the
    // lesson is loaded.
    connect(lcbTheoriethema, &TcxCustomEdit::EditValueChanged, this, [this] {
        if (!IsUpdating())
            themaChanged();
    });
    // Needs no test for an update, because it only colours the field and writes nothing into the
    // lesson.
    connect(speDauer, &TcxCustomEdit::EditValueChanged, this, [this] { updateDauerColor(); });
}

// The list is a member and goes right after this body, while the view is a child widget that the
// base class deletes later. Without the detaching the view would outlast the list it shows.
TfrmTheorieunterricht::~TfrmTheorieunterricht()
{
    // The list view refers to the participants list.
    vlvTeilnehmer->SetData(nullptr);
}

void TfrmTheorieunterricht::FormCreate()
{
    StorePlacementIn(u"TheorieUnterricht"_s);
}

void TfrmTheorieunterricht::SetDataObject(QObject *value)
{
    // The lists are read and the boxes set up before the base class takes the lesson, so that the
    // bound boxes have their entries when the values arrive.
    cached<TFahrschuelerList>();
    cached<TAusbildungList>();
    SetupLookupComboBox(lcbFahrschule, cached<TFahrschuleList>());
    TTheoriethemaList *themen = cached<TTheoriethemaList>();
    SetupLookupComboBox(lcbTheoriethema, themen);
    // A stored lesson keeps offering its topic when the curriculum options leave it out now;
    // a new lesson is offered only the topics the options take.
    const auto *lesson = qobject_cast<const TTheorieunterricht *>(value);
    const QString stored
        = lesson && lesson->ObjectState() != posCreate ? lesson->TheoriethemaOID() : QString();
    const TdmDataBase *dm = TdmDataBase::Instance();
    // The extra topic is set only when a stored lesson has one that the offered list lacks. In all
    // other cases null is passed, which also drops a topic kept for an earlier lesson.
    lcbTheoriethema->SetKeptObject(
        dm && themen && !IsNullOID(stored) && !themen->Find(stored) ? dm->FindTheoriethema(stored) : nullptr);
    cached<TFahrlehrerList>();
    // The box works directly on FFahrlehrer, which themaChanged fills and refills later on.
    SetupLookupComboBox(lcbFahrlehrer, FFahrlehrer.get());
    TfrmStammdatenDialog::SetDataObject(value);
    if (!EditCopy())
        return;
    // Needs the edit copy and the selected topic, and so has to follow the call of the base class.
    themaChanged();
    updateDauerColor();
}

void TfrmTheorieunterricht::SetReadOnly(bool value)
{
    TfrmStammdatenDialog::SetReadOnly(value);
    // Set after the base class has dealt with the mode, so the preview button stays visible in
    // read-only mode too.
    btnPreview->setVisible(true);
}

// Gives 0 both without a selected topic and for a topic that names no class; themaChanged takes 0
// as no restriction.
int TfrmTheorieunterricht::klassenFilter() const
{
    const auto *thema = qobject_cast<const TTheoriethema *>(lcbTheoriethema->SelectedObject());
    return thema ? thema->Klassen() : 0;
}

void TfrmTheorieunterricht::themaChanged()
{
    auto *copy = qobject_cast<TTheorieunterricht *>(EditCopy());
    if (!copy)
        return;
    // The chosen topic has to be in the edit copy first, since the copy is compared with the
    // lessons of the trainings further down.
    lcbTheoriethema->PostEditValue();
    // Each class is a bit. A topic with 6 (binary 0110) keeps an instructor with 2 (0010) and
    // drops one with 9 (1001). With 0 every active instructor and every training is kept.
    const int klassen = klassenFilter();

    BeginUpdate();
    FFahrlehrer->Clear();
    if (auto *fahrlehrer = cached<TFahrlehrerList>())
        for (int i = 0; i < fahrlehrer->Count(); ++i)
            if (auto *f = qobject_cast<TFahrlehrer *>(fahrlehrer->Items(i));
                f && f->Aktiv() && (klassen == 0 || (f->Klassen() & klassen) != 0))
                FFahrlehrer->Add(f);
    lcbFahrlehrer->RefreshList();
    // An instructor who is inactive or teaches none of the topic's classes is taken out of the
    // copy. The user then has to choose another one, because ValidateInput insists on it.
    // RefreshEditor makes the box show what the copy now holds.
    if (!FFahrlehrer->Find(copy->FahrlehrerOID()))
        copy->SetFahrlehrerOID({});
    TIDataBinding(lcbFahrlehrer)->RefreshEditor();
    EndUpdate();

    // The pointer can be kept across the refill, because the trainings belong to the cache and
    // Clear does not delete them.
    const TPerObjAbs *focused = vlvTeilnehmer->FocusedObject();
    // The view lets go of the list before it is cleared and gets it back once it is complete.
    vlvTeilnehmer->SetData(nullptr);
    FTeilnehmer->Clear();
    if (auto *ausbildungen = cached<TAusbildungList>())
        for (int i = 0; i < ausbildungen->Count(); ++i)
            if (auto *a = qobject_cast<TAusbildung *>(ausbildungen->Items(i));
                a && (klassen == 0 || (a->KlassenBeantragt() & klassen) != 0))
                FTeilnehmer->Add(a);
    vlvTeilnehmer->SetData(FTeilnehmer.get());
    for (int i = 0; i < FTeilnehmer->Count(); ++i) {
        // Only TAusbildung objects are ever added to FTeilnehmer; this cast and the one in OkClick
        // depend on that.
        auto *a = static_cast<TAusbildung *>(FTeilnehmer->Items(i));
        EnsureRead(&a->Theorieunterricht());
        // The marks are set from the lessons each training already has, so marks made by hand do
        // not survive a change of topic.
        vlvTeilnehmer->SetChecked(a, a->Theorieunterricht().FindSame(copy) != nullptr);
    }
    // The focus returns only to a training that the new topic still lists.
    if (focused && FTeilnehmer->IndexOf(focused) >= 0)
        vlvTeilnehmer->SetFocusedObject(focused);
    updateCount();
}

void TfrmTheorieunterricht::updateDauerColor()
{
    const int unit = GetOptions().NormalUnterrichtsdauer;
    // With a unit of 45, a length of 90 is whole and stays plain, while 60 leaves 15 and turns
    // yellow. A unit of 0 or less counts as whole, which also avoids dividing by zero. The colour
    // is only a hint, as ValidateInput accepts such a length.
    const bool whole = unit <= 0 || static_cast<int>(speDauer->Value()) % unit == 0;
    speDauer->SpinBox()->setStyleSheet(whole
            ? QString()
            : u"QDoubleSpinBox { background: %1; }"_s.arg(
                ColorToQColor(GetOptions().Farben()->InfoFarbeGelb()).name()));
}

int TfrmTheorieunterricht::CheckedCount() const
{
    return static_cast<int>(vlvTeilnehmer->CheckedObjects().size());
}

void TfrmTheorieunterricht::updateCount()
{
    lblAusgewaehlt->setText(u"Ausgewählt: %1"_s.arg(CheckedCount()));
}

// Checks the edit copy and not the editors, so PostEditorValues has to run first. All problems are
// gathered and shown in one message.
bool TfrmTheorieunterricht::ValidateInput()
{
    const auto *copy = qobject_cast<const TTheorieunterricht *>(EditCopy());
    if (!copy)
        return false;
    TMessageWindow msg;
    msg.AddLine(QString::fromUtf16(InputErrorHeader));
    const auto empty
        = [&msg](const QString &field) { msg.AddBulletFmt(QString::fromUtf16(MsgFieldEmpty), { field }); };
    bool ok = true;
    // A date can be missing in two ways, as 0 or as NoDate.
    if (copy->Datum() == 0 || copy->Datum() == NoDate) {
        empty(u"Datum"_s);
        ok = false;
    }
    // Without a topic only the topic is reported. Marked participants are asked for once there is
    // one, since the topic decides who is listed.
    if (IsNullOID(copy->TheoriethemaOID())) {
        empty(u"Theoriethema"_s);
        ok = false;
    } else if (CheckedCount() == 0) {
        msg.AddBullet(u"- Es muss mindestens ein Schüler markiert sein!"_s);
        ok = false;
    }
    if (copy->Dauer() == 0) {
        empty(u"Dauer"_s);
        ok = false;
    }
    if (IsNullOID(copy->FahrlehrerOID())) {
        empty(u"Fahrlehrer"_s);
        ok = false;
    }
    if (!ok)
        msg.ShowError();
    return ok;
}

void TfrmTheorieunterricht::OkClick()
{
    // Cleared first, so that each early return below leaves the dialog without a result and
    // therefore open.
    SetModalResult(mrNone);
    if (!PostEditorValues())
        return;
    InputAccepted = ValidateInput();
    if (!InputAccepted)
        return;
    auto *alt = qobject_cast<TTheorieunterricht *>(DataObject());
    const auto *neu = qobject_cast<const TTheorieunterricht *>(EditCopy());
    if (!alt || !neu)
        return;
    // Unmarked trainings are handed over as well, with false, so the save can tell a training that
    // was unticked from one that was not listed.
    QList<TTheorieTeilnehmer> teilnehmer;
    for (int i = 0; i < FTeilnehmer->Count(); ++i) {
        auto *a = static_cast<TAusbildung *>(FTeilnehmer->Items(i));
        teilnehmer.append({ a, vlvTeilnehmer->IsChecked(a) });
    }
    // Trainings the topic's classes leave out are not shown, so the user cannot tick them:
    // they keep their lesson as it is.
    try {
        // Takes the lesson as it was and as it is now. If saving throws, the message is shown and
        // the dialog stays open with what was entered.
        SaveTheorieunterrichtTeilnehmer(*alt, *neu, teilnehmer);
    } catch (const Exception &e) {
        ShowMessageDlg(e.Message(), mtError, mbOK);
        return;
    }
    // Reached only after a save that did not throw, so observers are not told about a lesson that
    // was not stored.
    ObserverManager().SubjectTheorieunterricht()->Notify();
    SetModalResult(mrOk);
}

void TfrmTheorieunterricht::ShowAnwesenheitsliste()
{
    TdmReport *report = TdmReport::Instance();
    // The order matters: the editors are posted before ValidateInput reads the copy, and without a
    // report module neither happens.
    if (!report || !PostEditorValues() || !ValidateInput())
        return;
    // the participants ticked here, with their names as stored now
    TfrmCustomDialog::UseCachedLists();
    TPerObjList rows;
    for (int row = 0; row < vlvTeilnehmer->RowCount(); ++row) {
        const auto *a = qobject_cast<const TAusbildung *>(vlvTeilnehmer->ObjectAt(row));
        if (!a || !vlvTeilnehmer->IsChecked(a))
            continue;
        auto *item = new TRDOStringItem;
        item->SetName(a->FahrschuelerCaption());
        rows.Add(item);
    }
    if (!report->PrepareReportByRID(AnwesenheitslisteRID, &rows))
        return;
    // ValidateInput returns true only when there is an edit copy of this type, so the pointer is
    // used without another test.
    const auto *copy = qobject_cast<const TTheorieunterricht *>(EditCopy());
    report->SetVariable(u"Datum"_s, TReportValue::FromDateTime(copy->Datum()));
    report->SetStringVariable(u"Fahrschule"_s, lcbFahrschule->Text());
    report->SetStringVariable(u"Fahrlehrer"_s, lcbFahrlehrer->Text());
    // The caption comes from the topic found by its OID; the text of the box is used when there is
    // no data module or the topic is not found.
    const TTheoriethema *thema = TdmDataBase::Instance()
        ? TdmDataBase::Instance()->FindTheoriethema(copy->TheoriethemaOID())
        : nullptr;
    report->SetStringVariable(u"Theoriethema"_s, thema ? thema->Caption() : lcbTheoriethema->Text());
    report->ShowPreparedReport(false);
}
