/*
 * Shows one exam in editors bound to a record data set and checks the typed values against the
 * exam's training. The training is given beforehand, taken from the exam or chosen in the dialog;
 * it supplies the classes on offer and the exams for the duplicate check. The class box is the
 * exception among the editors: it is filled through FKlassen and written to the record by hand.
 * BeginUpdate and EndUpdate keep the change handlers quiet while the code itself fills the boxes.
 */
#include "Gui/Uebersicht/frm_UebersichtPruefungstermin.h"

#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Models/u_FahrprueferBOM.h"
#include "Models/u_MainBOM.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QFormLayout>

using namespace Qt::StringLiterals;

TfrmUebersichtPruefungstermin::TfrmUebersichtPruefungstermin(QWidget *owner)
    : TfrmCustomSimpleDBDialog(owner)
    , lcbAusbildung(NewSortedLookup(u"lcbAusbildung"_s, this))
    , edtDatum(new TcxDateEdit(this))
    , cbKlasse(new TcxComboBox(this))
    , lcbPruefart(NewSortedLookup(u"lcbPruefart"_s, this))
    , lcbFahrpruefer(NewSortedLookup(u"lcbFahrpruefer"_s, this))
    , lcbErgebnis(NewSortedLookup(u"lcbErgebnis"_s, this))
    , edtFehlerzahl(new TcxSpinEdit(this))
    , memBemerkung(new TcxMemo(this))
{
    setObjectName(u"frmUebersichtPruefungstermin"_s);
    setWindowTitle(u"Prüfungstermin"_s);
    edtDatum->setObjectName(u"edtDatum"_s);
    // Day 0 of a TDateTime is 30 December 1899, and ValidateInput takes 0 as no date, so the range
    // begins one day later.
    edtDatum->MinDate = EncodeDate(1899, 12, 31);
    edtDatum->MaxDate = EncodeDate(2099, 12, 31);
    cbKlasse->setObjectName(u"cbKlasse"_s);
    cbKlasse->SetDropDownListStyle(lsFixedList);
    edtFehlerzahl->setObjectName(u"edtFehlerzahl"_s);
    edtFehlerzahl->SetRange(0, 10000);
    memBemerkung->setObjectName(u"memBemerkung"_s);

    auto *form = new QFormLayout(ClientArea());
    form->addRow(u"Fahrschüler:"_s, lcbAusbildung);
    form->addRow(u"Datum:"_s, edtDatum);
    form->addRow(u"Klasse:"_s, cbKlasse);
    form->addRow(u"Prüfungsart:"_s, lcbPruefart);
    form->addRow(u"Fahrprüfer:"_s, lcbFahrpruefer);
    form->addRow(u"Ergebnis:"_s, lcbErgebnis);
    form->addRow(u"Fehlerzahl:"_s, edtFehlerzahl);
    form->addRow(u"Bemerkung:"_s, memBemerkung);
    lcbFahrpruefer->setMinimumWidth(240);
    lcbAusbildung->SetDropDownRows(12);
    form->setRowVisible(lcbAusbildung, false);
    connect(lcbAusbildung, &TcxCustomEdit::EditValueChanged, this, [this] {
        if (!IsUpdating())
            ausbildungChosen();
    });
    memBemerkung->setMinimumHeight(80);

    // The box holds positions, not class values, so FKlassen translates the chosen index. Without
    // the IsUpdating check, filling the box would already write to the record.
    connect(cbKlasse, &TcxCustomEdit::EditValueChanged, this, [this] {
        if (!IsUpdating() && GetDataObject())
            RecordDataSet()->SetFieldValue(u"Klasse"_s, FKlassen.KlasseAt(cbKlasse->ItemIndex()));
    });
    connect(lcbPruefart, &TcxCustomEdit::EditValueChanged, this, [this] { updateActions(); });
    connect(lcbErgebnis, &TcxCustomEdit::EditValueChanged, this, [this] { updateActions(); });
    StorePlacementIn(u"UbersichtPrueftermin"_s);
}

bool TfrmUebersichtPruefungstermin::Execute(QWidget *owner, TPruefungstermin *exam, TAusbildung *ausbildung,
    bool readOnly, std::function<void()> save)
{
    return ExecuteSaving<TfrmUebersichtPruefungstermin>(owner, exam, readOnly, std::move(save),
        [ausbildung](TfrmUebersichtPruefungstermin &d) { d.SetAusbildung(ausbildung); });
}

QString TfrmUebersichtPruefungstermin::ListPlacementSection()
{
    return u"Prueftermin"_s;
}

bool TfrmUebersichtPruefungstermin::ExecuteInList(QWidget *owner, TPruefungstermin *exam,
    TAusbildung *ausbildung, bool readOnly, std::function<void()> save)
{
    return ExecuteSaving<TfrmUebersichtPruefungstermin>(
        owner, exam, readOnly, std::move(save), [ausbildung](TfrmUebersichtPruefungstermin &d) {
            // Replaces the section that the constructor has set, so both ways of opening keep
            // their own window place.
            d.StorePlacementIn(ListPlacementSection());
            d.SetAusbildung(ausbildung);
        });
}

void TfrmUebersichtPruefungstermin::SetDataObject(QObject *value)
{
    TfrmCustomSimpleDBDialog::SetDataObject(value);
    const auto *exam = qobject_cast<const TPruefungstermin *>(value);
    if (!exam)
        return;
    // A training set beforehand wins over the exam's own. The choice is offered only if it was
    // allowed and neither source gave a training.
    if (!FAusbildung)
        FAusbildung = exam->GetAusbildung();
    const bool waehlbar = FAusbildungWaehlbar && !FAusbildung;
    if (auto *form = qobject_cast<QFormLayout *>(ClientArea()->layout()))
        form->setRowVisible(lcbAusbildung, waehlbar);
    if (waehlbar) {
        // The list only points to trainings of the cached list, so it must not delete them. It is
        // a member because the lookup goes on using it after this method.
        FAusbildungen = std::make_unique<TPerObjList>();
        FAusbildungen->SetOwnsObjects(false);
        if (TdmDataBase *dm = TdmDataBase::Instance()) {
            EnsureRead(dm->Cached<TFahrschuelerList>());
            TAusbildungList *all = dm->Cached<TAusbildungList>();
            EnsureRead(all);
            for (int i = 0; all && i < all->Count(); ++i) {
                bool visible = false;
                TdmDataBase::FilterVisibleAusbildung(all->Items(i), visible);
                if (visible)
                    FAusbildungen->Add(all->Items(i));
            }
        }
        BindLookup(lcbAusbildung, FAusbildungen.get());
    }
    if (FAusbildung) // the duplicate check reads them, with those stored elsewhere
        FAusbildung->RefreshPruefungstermine(TAusbildung::ReadDetailVersions());
    BeginUpdate();
    if (TdmDataBase *dm = TdmDataBase::Instance()) {
        EnsureRead(dm->Cached<TFahrprueferList>());
        BindLookup(lcbFahrpruefer, dm->Cached<TFahrprueferList>());
        BindNameLookup(lcbPruefart, &dm->LkpPruefart());
        BindNameLookup(lcbErgebnis, &dm->LkpPruefergebnis());
    }
    // The requested classes of the training fill the box, together with the exam's present class.
    // If the result differs, it is written here, since the box's own handler is silent during the
    // update; a result of 0 leaves the record's class alone.
    const int klasse
        = FKlassen.Fill(cbKlasse, FAusbildung ? FAusbildung->KlassenBeantragt() : 0, exam->Klasse());
    if (klasse != exam->Klasse() && klasse != 0)
        RecordDataSet()->SetFieldValue(u"Klasse"_s, klasse);
    BindEdit(edtDatum, u"Datum"_s);
    BindEdit(lcbFahrpruefer, u"FahrprueferOID"_s);
    BindEdit(lcbPruefart, u"Pruefart"_s);
    BindEdit(lcbErgebnis, u"Ergebnis"_s);
    BindEdit(edtFehlerzahl, u"Fehlerzahl"_s);
    BindEdit(memBemerkung, u"Bemerkung"_s);
    EndUpdate();
    updateActions();
}

void TfrmUebersichtPruefungstermin::SetReadOnly(bool value)
{
    TfrmCustomSimpleDBDialog::SetReadOnly(value);
    // The class box is not attached with BindEdit, so its read-only state is passed on here.
    cbKlasse->SetReadOnly(value);
}

void TfrmUebersichtPruefungstermin::ausbildungChosen()
{
    FAusbildung = qobject_cast<TAusbildung *>(lcbAusbildung->SelectedObject());
    if (FAusbildung)
        FAusbildung->RefreshPruefungstermine(TAusbildung::ReadDetailVersions());
    // With nothing selected the OID becomes an empty string and the class list is filled for 0, so
    // ValidateInput will report the learner as missing.
    RecordDataSet()->SetFieldValue(u"AusbildungOID"_s, FAusbildung ? FAusbildung->OIDAsString() : QString());
    BeginUpdate();
    const int klassen = FAusbildung ? FAusbildung->KlassenBeantragt() : 0;
    const int klasse = FKlassen.Fill(cbKlasse, klassen, 0);
    // Written even when it is 0: a class chosen for the previous training must not remain in the
    // record.
    RecordDataSet()->SetFieldValue(u"Klasse"_s, klasse);
    EndUpdate();
}

void TfrmUebersichtPruefungstermin::updateActions()
{
    const QString art = lcbPruefart->EditValue().toString();
    const QString ergebnis = lcbErgebnis->EditValue().toString();
    // Error points can be entered only for kind T with result B or D, in either case of letter:
    // "t" with "b" enables the field, T without a result does not. Disabling it leaves its number
    // as it is.
    edtFehlerzahl->setEnabled(art.compare(u"T"_s, Qt::CaseInsensitive) == 0
        && (ergebnis.compare(u"B"_s, Qt::CaseInsensitive) == 0
            || ergebnis.compare(u"D"_s, Qt::CaseInsensitive) == 0));
}

bool TfrmUebersichtPruefungstermin::ValidateInput()
{
    TtiRecordDataSet *record = RecordDataSet();
    // All missing fields are collected first, so that one message can name them together.
    QStringList empty;
    if (record->FieldValue(u"Datum"_s).toDouble() == 0)
        empty << u"Datum"_s;
    if (!FAusbildung)
        empty << u"Fahrschüler"_s;
    if (record->FieldValue(u"Klasse"_s).toInt() == 0)
        empty << u"Klasse"_s;
    if (record->FieldValue(u"Pruefart"_s).toString().isEmpty())
        empty << u"Prüfungsart"_s;
    if (!CheckEmptyFields(empty))
        return false;
    if (!FAusbildung)
        return true;
    // the checks see the typed values, which are posted into the exam only after them
    TPruefungstermin typed;
    // The copy starts from the whole exam and then takes the three typed values, so a refused
    // input leaves the exam itself unchanged.
    typed.Assign(*qobject_cast<TPruefungstermin *>(GetDataObject()));
    typed.SetDatum(record->FieldValue(u"Datum"_s).toDouble());
    typed.SetKlasse(record->FieldValue(u"Klasse"_s).toInt());
    typed.SetPruefart(record->FieldValue(u"Pruefart"_s).toString());
    if (FAusbildung->HasPruefungBestandenOderAngemeldet(typed)) {
        ShowMessageDlg(QString::fromUtf16(PruefungSchonAngemeldetMessage), mtError, mbOK);
        return false;
    }
    QString hinweis;
    if (!FAusbildung->IsPruefungErlaubt(typed, &hinweis)) {
        // A refusal without a text also keeps the dialog open, just without a message.
        if (!hinweis.isEmpty())
            ShowMessageDlg(hinweis, mtError, mbOK);
        return false;
    }
    return true;
}
