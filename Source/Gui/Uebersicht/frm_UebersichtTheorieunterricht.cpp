/*
 * Edits one theory lesson through a record whose fields are bound to the edits. Opening the dialog
 * fills the lookups from the lists cached in the data module, narrowed by the classes of the
 * training, and binds the edits after that. Choosing another topic then switches the instructors
 * between those usable for these classes and all of them. OK is refused until all five fields are
 * filled.
 */
#include "Gui/Uebersicht/frm_UebersichtTheorieunterricht.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Uebersicht/KlassenAuswahl.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_TheoriethemaBOM.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QFormLayout>
#include <cmath>

using namespace Qt::StringLiterals;

TfrmUebersichtTheorieunterricht::TfrmUebersichtTheorieunterricht(QWidget *owner)
    : TfrmCustomSimpleDBDialog(owner)
    , edtDatum(new TcxDateEdit(this))
    , lcbThema(NewSortedLookup(u"lcbThema"_s, this))
    , speDauer(new TcxSpinEdit(this))
    , lcbFahrlehrer(NewSortedLookup(u"lcbFahrlehrer"_s, this))
    , lcbFahrschule(NewSortedLookup(u"lcbFahrschule"_s, this))
    , FFahrlehrer(new TPerObjList(this))
{
    setObjectName(u"frmUebersichtTheorieunterricht"_s);
    setWindowTitle(u"Theorieunterricht"_s);
    edtDatum->setObjectName(u"edtDatum"_s);
    edtDatum->DateOnError = deToday;
    speDauer->setObjectName(u"speDauer"_s);
    speDauer->SetRange(0, 900);
    speDauer->SetIncrement(15);
    speDauer->SetLargeIncrement(45);
    speDauer->SetSuffix(u" min"_s);
    // The instructors belong to the data module's cache and are only borrowed here. An owning list
    // would delete them when it is cleared for another filter.
    FFahrlehrer->SetOwnsObjects(false);

    auto *form = new QFormLayout(ClientArea());
    form->addRow(u"Datum:"_s, edtDatum);
    form->addRow(u"Thema:"_s, lcbThema);
    form->addRow(u"Dauer:"_s, speDauer);
    form->addRow(u"Fahrlehrer:"_s, lcbFahrlehrer);
    form->addRow(u"Fahrschule:"_s, lcbFahrschule);
    lcbThema->setMinimumWidth(280);
    // the curriculum alone has dozens of topics
    lcbThema->SetDropDownRows(GetOptions().MaxDropDownRows);

    // Binding the edits sets the topic too. The update lock keeps that from running the filter and
    // clearing the stored instructor while the dialog is still loading.
    connect(lcbThema, &TcxCustomEdit::EditValueChanged, this, [this] {
        if (!IsUpdating())
            themaChanged();
    });
    connect(speDauer, &TcxCustomEdit::EditValueChanged, this,
        [this] { ShowUnitMultiple(speDauer, GetOptions().NormalUnterrichtsdauer); });
    StorePlacementIn(u"UebersichtTheorieunterricht"_s);
}

bool TfrmUebersichtTheorieunterricht::Execute(
    QWidget *owner, TTheorieunterricht *lesson, bool readOnly, std::function<void()> save)
{
    return ExecuteSaving<TfrmUebersichtTheorieunterricht>(owner, lesson, readOnly, std::move(save));
}

void TfrmUebersichtTheorieunterricht::SetDataObject(QObject *value)
{
    TfrmCustomSimpleDBDialog::SetDataObject(value);
    const auto *lesson = qobject_cast<const TTheorieunterricht *>(value);
    if (!lesson)
        return;
    BeginUpdate();
    const TAusbildung *ausbildung = lesson->GetAusbildung();
    // A bit mask with one bit per class; without a training it is 0, and then only topics for all
    // classes pass the test below.
    FKlassen = ausbildung ? ausbildung->KlassenBeantragt() : 0;
    if (TdmDataBase *dm = TdmDataBase::Instance()) {
        EnsureRead(dm->Cached<TFahrschuleList>());
        BindLookup(lcbFahrschule, dm->Cached<TFahrschuleList>());
        EnsureRead(dm->Cached<TFahrlehrerList>());
        // Must agree with what the list is filled with next, because filterFahrlehrer does nothing
        // when the wanted state equals this flag.
        FFiltered = true;
        FillUsable<TFahrlehrer>(*FFahrlehrer, dm->Cached<TFahrlehrerList>(), FKlassen);
        BindLookup(lcbFahrlehrer, FFahrlehrer);
        EnsureRead(dm->Cached<TTheoriethemaList>());
        // Owned by the dialog, while its topics stay with the cache.
        auto *themen = new TPerObjList(this);
        themen->SetOwnsObjects(false);
        const TTheoriethemaList *alle = dm->Cached<TTheoriethemaList>();
        // A mask of 0 marks a topic for all classes; any other needs a bit in common with the
        // training. With FKlassen 6, a topic with 4 is offered (4 & 6 = 4) and one with 8 is not
        // (8 & 6 = 0).
        for (int i = 0; i < alle->Count(); ++i)
            if (auto *thema = qobject_cast<TTheoriethema *>(alle->Items(i));
                thema && (thema->Klassen() == 0 || (thema->Klassen() & FKlassen) != 0))
                themen->Add(thema);
        // the stored topic stays on offer when the topics or curriculum options left it out
        if (TTheoriethema *stored = dm->FindTheoriethema(lesson->TheoriethemaOID());
            stored && !themen->Find(stored->OIDAsString()))
            themen->Add(stored);
        BindLookup(lcbThema, themen);
    }
    // A lesson without a day starts with today. It is written to the record before the date edit
    // is bound, so the edit shows it.
    if (lesson->Datum() == NoDate)
        RecordDataSet()->SetFieldValue(u"Datum"_s, Today());
    BindEdit(edtDatum, u"Datum"_s);
    BindEdit(speDauer, u"Dauer"_s);
    BindEdit(lcbThema, u"TheoriethemaOID"_s);
    BindEdit(lcbFahrlehrer, u"FahrlehrerOID"_s);
    BindEdit(lcbFahrschule, u"FahrschuleOID"_s);
    EndUpdate();
}

// Does nothing for an empty or unknown topic, so the instructors on offer stay as they were.
void TfrmUebersichtTheorieunterricht::themaChanged()
{
    const QString oid = lcbThema->EditValue().toString();
    const TdmDataBase *dm = TdmDataBase::Instance();
    const TTheoriethema *thema = dm && !IsNullOID(oid) ? dm->FindTheoriethema(oid) : nullptr;
    if (!thema)
        return;
    filterFahrlehrer(thema->Klassen() != 0);
    // An empty text means the chosen instructor is not in the new list. Edit and record are both
    // cleared; otherwise the lesson would keep an instructor the user cannot see, and
    // ValidateInput would accept it.
    if (lcbFahrlehrer->Text().isEmpty()) {
        lcbFahrlehrer->SetEditValue(QString());
        RecordDataSet()->SetFieldValue(u"FahrlehrerOID"_s, QString());
    }
}

void TfrmUebersichtTheorieunterricht::filterFahrlehrer(bool filtered)
{
    const TdmDataBase *dm = TdmDataBase::Instance();
    if (!dm || filtered == FFiltered)
        return;
    FFiltered = filtered;
    const TFahrlehrerList *alle = dm->Cached<TFahrlehrerList>();
    if (filtered) {
        FillUsable<TFahrlehrer>(*FFahrlehrer, alle, FKlassen);
    } else {
        FFahrlehrer->Clear();
        for (int i = 0; i < alle->Count(); ++i)
            FFahrlehrer->Add(alle->Items(i));
    }
    // The choice is kept across the refresh and set again, so its text is looked up in the new
    // list. themaChanged relies on that text afterwards.
    const QVariant chosen = lcbFahrlehrer->EditValue();
    lcbFahrlehrer->RefreshList();
    lcbFahrlehrer->SetEditValue(chosen);
}

// Reads the record, not the edits, and gathers every missing field so that one message can name
// them all.
bool TfrmUebersichtTheorieunterricht::ValidateInput()
{
    TtiRecordDataSet *record = RecordDataSet();
    QStringList empty;
    // Only the whole days count: 45000.75 gives 45000 and is a date, while 0.75 is a mere time of
    // day and counts as empty.
    if (std::trunc(record->FieldValue(u"Datum"_s).toDouble()) == 0)
        empty << u"Datum"_s;
    if (IsNullOID(record->FieldValue(u"TheoriethemaOID"_s).toString()))
        empty << u"Thema"_s;
    // The spin edit allows 0, which is refused here.
    if (record->FieldValue(u"Dauer"_s).toInt() == 0)
        empty << u"Dauer"_s;
    if (IsNullOID(record->FieldValue(u"FahrlehrerOID"_s).toString()))
        empty << u"Fahrlehrer"_s;
    if (IsNullOID(record->FieldValue(u"FahrschuleOID"_s).toString()))
        empty << u"Fahrschule"_s;
    return CheckEmptyFields(empty);
}
