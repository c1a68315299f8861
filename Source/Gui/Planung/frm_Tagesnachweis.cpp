/*
 * Builds and prints an instructor's record of one day. SetDataObject puts the choices of a
 * TTagesnachweisData into the controls; after that a change of a control runs BuildLines, which
 * reads the controls back into the data, loads the day's entries and fills FLines, the list shown
 * in vlvList. Preview runs BuildLines once more, restores the marks cleared by hand, turns the
 * checked lines into report rows and opens the report. Without a data object BuildLines and
 * Preview return without doing anything.
 */
#include "Gui/Planung/frm_Tagesnachweis.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "Gui/Customs/frm_CustomDialog.h"
#include "Gui/Customs/frm_CustomSimpleDialog.h"
#include "Gui/Planung/u_PlanFahrstundeSpalten.h"
#include "Models/u_AusbildungKlassen.h"
#include "Models/u_MainBOM.h"
#include "Models/u_PlanungBOM.h"
#include "Models/u_RDOTagesnachweis.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/ObjectListView.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Null for a null object and for one of another type; the callers test for it.
const TTagesnachweisItem *line(const TPerObjAbs *obj)
{
    return qobject_cast<const TTagesnachweisItem *>(obj);
}

// Null for a null line, for a line that is not a driving lesson and without the data module. The
// callers then show dashes in place of the student.
const TAusbildung *ausbildungOf(const TTagesnachweisItem *l)
{
    const TdmDataBase *dm = TdmDataBase::Instance();
    return l && l->Art() == TTagesnachweisItem::Fahrstunde && dm ? dm->FindAusbildung(l->QuellLinkOID())
                                                                 : nullptr;
}

/// What names a line across a new build of the lines: its kind, training, activity, class and start.
QString lineKey(const TTagesnachweisItem &l)
{
    // The fixed eight decimals make the same start give the same text in every build. Lines that
    // agree in all five parts share one key, and Preview treats them alike.
    return u"%1|%2|%3|%4|%5"_s.arg(int(l.Art()))
        .arg(l.QuellLinkOID(), l.Taetigkeit())
        .arg(l.Klasse())
        .arg(l.Start(), 0, 'f', 8);
}

TListColumn column(const QString &caption, int width, std::function<QString(const TTagesnachweisItem *)> text)
{
    // The text function is called only with a real line, so the column functions passed in need no
    // test for null.
    return DerivedColumn(caption, width,
        [text = std::move(text)](const TPerObjAbs *obj) { return line(obj) ? text(line(obj)) : QString(); });
}

} // namespace

TTagesnachweisData::TTagesnachweisData(QObject *owner)
    : TPerObjAbs(owner)
    , FDatum(Today())
{
    // The settings give the period and the three list options, while Ansicht keeps the default of
    // its own type. Later changes in the dialog go into Auswahl and not back into the settings.
    const TTagesnachweisSettings *s = GetOptions().Tagesnachweis();
    Auswahl.ZeitraumStart = s->ZeitraumStart();
    Auswahl.ZeitraumEnde = s->ZeitraumEnde();
    Auswahl.FahrstundeEinzeln = s->FahrstundeEinzeln();
    Auswahl.UnterrichtEinzeln = s->UnterrichtEinzeln();
    Auswahl.Unterrichtstunden = s->Unterrichtstunden();
}

TfrmTagesnachweis::TfrmTagesnachweis(QWidget *owner)
    : TfrmCustomSimpleListDialog(owner)
    , rbLeer(new QRadioButton(u"Leeres Formular"_s, pnlHeaderArea))
    , rbStunden(new QRadioButton(u"Gehaltene Stunden"_s, pnlHeaderArea))
    , rbZeitraum(new QRadioButton(u"Zeitraum der Einteilung"_s, pnlHeaderArea))
    , edtZeitraumStart(new TcxTimeEdit(pnlHeaderArea))
    , edtZeitraumEnde(new TcxTimeEdit(pnlHeaderArea))
    , chkFahrstundeEinzeln(new QCheckBox(u"Jede Fahrstunde einzeln auflisten"_s, pnlHeaderArea))
    , chkUnterrichtstunden(new QCheckBox(u"Theorieunterricht anzeigen"_s, pnlHeaderArea))
    , chkUnterrichtEinzeln(new QCheckBox(u"Jede Unterrichtstunde einzeln auflisten"_s, pnlHeaderArea))
    , FLines(std::make_unique<TTagesnachweisList>())
{
    setWindowTitle(u"Tagesnachweis drucken"_s);
    rbLeer->setObjectName(u"rbLeer"_s);
    rbStunden->setObjectName(u"rbStunden"_s);
    rbZeitraum->setObjectName(u"rbZeitraum"_s);
    edtZeitraumStart->setObjectName(u"edtZeitraumStart"_s);
    edtZeitraumEnde->setObjectName(u"edtZeitraumEnde"_s);
    chkFahrstundeEinzeln->setObjectName(u"chkFahrstundeEinzeln"_s);
    chkUnterrichtstunden->setObjectName(u"chkUnterrichtstunden"_s);
    chkUnterrichtEinzeln->setObjectName(u"chkUnterrichtEinzeln"_s);
    // A fixed height sets the minimum and the maximum together. This line lifts the upper limit,
    // and the next one must put the minimum back to 0, or the header would demand the largest
    // possible height. The grid then decides how high it is.
    pnlHeaderArea->setFixedHeight(QWIDGETSIZE_MAX);
    pnlHeaderArea->setMinimumHeight(0);
    auto *grid = new QGridLayout(pnlHeaderArea);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->addWidget(rbLeer, 0, 0);
    grid->addWidget(rbStunden, 1, 0);
    grid->addWidget(rbZeitraum, 2, 0);
    grid->addWidget(new QLabel(u"von:"_s, pnlHeaderArea), 2, 1);
    grid->addWidget(edtZeitraumStart, 2, 2);
    grid->addWidget(new QLabel(u"bis:"_s, pnlHeaderArea), 2, 3);
    grid->addWidget(edtZeitraumEnde, 2, 4);
    grid->addWidget(chkFahrstundeEinzeln, 0, 5);
    grid->addWidget(chkUnterrichtstunden, 1, 5);
    grid->addWidget(chkUnterrichtEinzeln, 2, 5);
    // Column 6 holds nothing and takes the spare width, which keeps the controls together on the
    // left.
    grid->setColumnStretch(6, 1);

    vlvList->AddColumn(column(u"Zeit"_s, 125, [](const TTagesnachweisItem *l) { return l->ZeitText(); }));
    vlvList->AddColumn(column(u"Tätigkeit / Fahrschüler"_s, 260, [](const TTagesnachweisItem *l) {
        if (l->Art() != TTagesnachweisItem::Fahrstunde)
            return l->Taetigkeit();
        // A driving lesson whose training is not found keeps its line and shows dashes for the
        // student.
        const TAusbildung *a = ausbildungOf(l);
        return u"%1 (%2)"_s.arg(l->Taetigkeit(), a ? a->FahrschuelerCaption() : u"---"_s);
    }));
    vlvList->AddColumn(column(u"Geburtsdatum"_s, 100, [](const TTagesnachweisItem *l) {
        if (l->Art() != TTagesnachweisItem::Fahrstunde)
            return QString();
        const TAusbildung *a = ausbildungOf(l);
        return a ? DateToDisplayStr(a->FahrschuelerGeburtsdatum()) : u"---"_s;
    }));
    vlvList->SetAutoSizeColumn(1);

    btnPreview = AddStripButton(u"btnPreview"_s, u"&Vorschau..."_s, Guarded([this] { Preview(); }), true);
    btnCancel->setText(u"&Abbruch"_s);
    // A switch between two radio buttons sends toggled for the one left as well as for the one
    // chosen, so BuildLines has to cope with being run twice in a row.
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *> { rbLeer, rbStunden, rbZeitraum,
             chkFahrstundeEinzeln, chkUnterrichtstunden, chkUnterrichtEinzeln })
        connect(b, &QAbstractButton::toggled, this, [this] {
            if (!IsUpdating())
                RunGuarded([this] { BuildLines(); });
        });
    for (TcxTimeEdit *e : { edtZeitraumStart, edtZeitraumEnde })
        connect(e, &TcxCustomEdit::EditValueChanged, this, [this] {
            if (!IsUpdating())
                RunGuarded([this] { BuildLines(); });
        });
    resize(640, 520);
}

TfrmTagesnachweis::~TfrmTagesnachweis() = default;

void TfrmTagesnachweis::FormCreate()
{
    StorePlacementIn(u"Tagesnachweis"_s);
}

// Null as long as no object of this type is set.
TTagesnachweisData *TfrmTagesnachweis::data() const
{
    return qobject_cast<TTagesnachweisData *>(DataObject());
}

void TfrmTagesnachweis::SetDataObject(QObject *value)
{
    auto *d = qobject_cast<TTagesnachweisData *>(value);
    // The type is checked before the base class takes the value, so a wrong or null object is
    // refused while the dialog still has its former state.
    if (!d)
        throw Exception(u"Interner Fehler: Es wurden keine Daten für den Tagesnachweis übergeben."_s);
    TfrmCustomSimpleListDialog::SetDataObject(value);
    // The columns ask the trainings for student names and birth dates, so both lists are read
    // before the first build.
    if (TdmDataBase *dm = TdmDataBase::Instance()) {
        EnsureRead(dm->Cached<TAusbildungList>());
        EnsureRead(dm->Cached<TFahrschuelerList>());
    }
    const TTagesnachweisAuswahl &a = d->Auswahl;
    // The update keeps the handlers quiet while the controls are set one by one. Otherwise the
    // first change would run BuildLines, and takeChoices would overwrite the rest of Auswahl,
    // which is still being read here, with controls that are not set yet. The single BuildLines
    // after EndUpdate makes up for the skipped ones.
    BeginUpdate();
    rbLeer->setChecked(a.Ansicht == TTagesnachweisAuswahl::LeeresFormular);
    rbStunden->setChecked(a.Ansicht == TTagesnachweisAuswahl::GehalteneStunden);
    rbZeitraum->setChecked(a.Ansicht == TTagesnachweisAuswahl::ZeitraumDerEinteilung);
    edtZeitraumStart->SetEditValue(a.ZeitraumStart);
    edtZeitraumEnde->SetEditValue(a.ZeitraumEnde);
    chkFahrstundeEinzeln->setChecked(a.FahrstundeEinzeln);
    chkUnterrichtstunden->setChecked(a.Unterrichtstunden);
    chkUnterrichtEinzeln->setChecked(a.UnterrichtEinzeln);
    EndUpdate();
    BuildLines();
}

// Does not test data() for null, so the caller has to, as BuildLines does. When neither rbLeer nor
// rbZeitraum is checked the view becomes GehalteneStunden, which also covers the case of no
// checked button.
void TfrmTagesnachweis::takeChoices()
{
    TTagesnachweisAuswahl &a = data()->Auswahl;
    a.Ansicht = rbLeer->isChecked() ? TTagesnachweisAuswahl::LeeresFormular
        : rbZeitraum->isChecked()   ? TTagesnachweisAuswahl::ZeitraumDerEinteilung
                                    : TTagesnachweisAuswahl::GehalteneStunden;
    a.ZeitraumStart = edtZeitraumStart->EditValue().toDouble();
    a.ZeitraumEnde = edtZeitraumEnde->EditValue().toDouble();
    a.FahrstundeEinzeln = chkFahrstundeEinzeln->isChecked();
    a.Unterrichtstunden = chkUnterrichtstunden->isChecked();
    a.UnterrichtEinzeln = chkUnterrichtEinzeln->isChecked();
}

// The period counts only for the view of that name, and listing theory lessons singly only when
// theory is shown at all. A disabled control keeps its value, and takeChoices still stores it.
void TfrmTagesnachweis::updateControls()
{
    const bool zeitraum = rbZeitraum->isChecked();
    edtZeitraumStart->setEnabled(zeitraum);
    edtZeitraumEnde->setEnabled(zeitraum);
    chkUnterrichtEinzeln->setEnabled(chkUnterrichtstunden->isChecked());
}

void TfrmTagesnachweis::BuildLines()
{
    TTagesnachweisData *d = data();
    if (!d)
        return;
    // Must run before the lines are built, because the build takes its choices from d->Auswahl and
    // not from the controls.
    takeChoices();
    updateControls();
    TPlanungItemList items;
    // Instructor and day tell the read which entries are wanted, so they are set before the
    // visitor group runs.
    items.FahrlehrerOID = d->FahrlehrerOID();
    items.DatumVon = d->Datum();
    ExecuteVisitorGroup(u"PlanungFahrlehrerEinteilungen_ReadList"_s, &items);
    const TdmDataBase *dm = TdmDataBase::Instance();
    // The view is detached while FLines is refilled, so that it does not refer to lines that are
    // being replaced.
    vlvList->SetData(nullptr);
    BuildTagesnachweisLines(
        items, d->Auswahl,
        [dm](const QString &key) {
            // Stays empty without the data module or when no name is filled in.
            QString name;
            if (dm)
                dm->GetPraxisFahrtartName(key, name);
            return name;
        },
        *FLines, GetOptions().NormalFahrstundendauer, GetOptions().NormalUnterrichtsdauer);
    vlvList->SetData(FLines.get());
    // Every build checks all lines again. Marks cleared by hand are therefore gone after a change
    // of the choices; only Preview saves and restores them.
    vlvList->SetAllChecked(true);
}

void TfrmTagesnachweis::Preview()
{
    TTagesnachweisData *d = data();
    TdmReport *report = TdmReport::Instance();
    if (!d || !report)
        return;
    // The paper shows the day as stored now, the names included: the lines are built again,
    // and a line left out by hand stays left out while it is there.
    QSet<QString> leftOut;
    // Keys are collected instead of pointers, because the lines are built anew before the marks
    // are restored.
    for (int row = 0; row < vlvList->RowCount(); ++row)
        if (const TTagesnachweisItem *l = line(vlvList->ObjectAt(row)); l && !vlvList->IsChecked(l))
            leftOut.insert(lineKey(*l));
    TfrmCustomDialog::UseCachedLists();
    // The build reads the stored entries and can throw. The message is shown here and nothing is
    // printed.
    try {
        BuildLines();
    } catch (const Exception &e) {
        ShowMessageDlg(e.Message(), mtError, mbOK);
        return;
    }
    // All lines are checked after the build, so only the ones left out need a change. A line that
    // is new since then is printed, and a key that no longer matches a line has no effect.
    for (int row = 0; row < vlvList->RowCount(); ++row)
        if (const TTagesnachweisItem *l = line(vlvList->ObjectAt(row)); l && leftOut.contains(lineKey(*l)))
            vlvList->SetChecked(l, false);
    // The report is given a pointer to this list, so the list has to exist until
    // ShowPreparedReport has returned.
    TPerObjList rows;
    int summeDauer = 0;
    for (int row = 0; row < vlvList->RowCount(); ++row) {
        const TTagesnachweisItem *l = line(vlvList->ObjectAt(row));
        if (!l || !vlvList->IsChecked(l))
            continue;
        auto *r = new TRDOTagesnachweis;
        if (l->Art() == TTagesnachweisItem::Fahrstunde) {
            // Dashes mark a driving lesson without a known training; for the other kinds the
            // student stays unset.
            const TAusbildung *a = ausbildungOf(l);
            r->SetFahrschueler(a ? a->FahrschuelerName() : u"---"_s);
        }
        r->SetTaetigkeit(l->Taetigkeit());
        r->SetKlasse(l->Art() == TTagesnachweisItem::Fahrstunde
                ? AusbildungKlassen::GetKlasseName(l->Klasse())
                : QString());
        r->SetZeitVon(l->VonText());
        r->SetZeitBis(l->BisText());
        r->SetDauer(l->Dauer());
        r->SetDauerSonstiges(l->DauerSonstiges());
        // Only Dauer counts towards the maximum. DauerSonstiges is printed but left out of the
        // sum.
        summeDauer += l->Dauer();
        rows.Add(r);
    }
    const TTagesnachweisSettings *s = GetOptions().Tagesnachweis();
    // The sum covers the checked lines only, so clearing a line can bring the day below the limit.
    // Any answer other than Yes ends the print before a report is prepared.
    if (FahrunterrichtUeberMaximum(summeDauer, s->MaxZeitFahrunterricht())
        && ShowMessageDlg(u"Der maximale Fahrunterricht (%1 Minuten) wurde überschritten!\r\nWollen Sie den "
                          u"Tagesnachweis wirklich drucken?"_s.arg(s->MaxZeitFahrunterricht()),
               mtWarning, TMsgDlgButtons(mbYes) | mbNo)
            != mrYes)
        return;
    // Fills the form up with blank rows after the real ones. A result of 3 adds three empty rows;
    // zero or less adds none.
    for (int i = TagesnachweisLeerzeilen(rows.Count(), s->Zeilenzahl()); i > 0; --i)
        rows.Add(new TRDOTagesnachweis);
    // The report is prepared first and gets its variables afterwards; if preparing fails, none are
    // set and nothing is shown.
    if (!report->PrepareReportByRID(17300, &rows))
        return;
    const TdmDataBase *dm = TdmDataBase::Instance();
    // Both names stay empty without the data module, and the print goes on all the same.
    QString fahrlehrer, fahrschule;
    if (dm) {
        dm->GetFahrlehrerName(d->FahrlehrerOID(), fahrlehrer);
        dm->GetFahrschuleNameMitAnschrift(GetOptions().FahrschuleOID(), fahrschule);
    }
    report->SetVariable(u"Datum"_s, TReportValue::FromDateTime(d->Datum()));
    report->SetStringVariable(u"Fahrlehrer"_s, fahrlehrer);
    report->SetStringVariable(u"Fahrschule"_s, fahrschule);
    // Two flags tell three views apart: when both are false, the empty form was chosen.
    report->SetVariable(u"IsStunden"_s,
        TReportValue::FromBoolean(d->Auswahl.Ansicht == TTagesnachweisAuswahl::GehalteneStunden));
    report->SetVariable(u"IsZeitraum"_s,
        TReportValue::FromBoolean(d->Auswahl.Ansicht == TTagesnachweisAuswahl::ZeitraumDerEinteilung));
    report->ShowPreparedReport(false);
}
