/*
 * Small dialogs that each edit a copy of one record, reached through EditCopy(). Price fields are
 * bound to properties of the copy by name, while the classes of an exception, the VAT rates and
 * the class radio buttons are written by signal handlers and filled again in SetDataObject. The
 * handlers test IsUpdating, so filling a dialog is not taken for an edit. TfrmKlassenPreisDialog
 * builds its rows from a table of captions and property names; the lesson and exam dialogs supply
 * that table and a price limit. TMwStSatzComboBox turns rates into text and back for those rows.
 */
#include "Gui/Verwaltung/Preisliste/frm_PreisDialoge.h"

#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_MwStSatzBOM.h"
#include "Models/u_Preis_PreislisteBOM.h"
#include "Platform/Rtl/Format.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

TcxTICurrencyEdit *currencyEdit(const QString &name, QWidget *parent)
{
    auto *edit = new TcxTICurrencyEdit(parent);
    edit->setObjectName(name);
    return edit;
}

bool inRange(Currency value, int maximum)
{
    return value >= Currency() && value <= Currency(maximum);
}

} // namespace

// --- VAT rates ------------------------------------------------------------------------------

TMwStSatzComboBox::TMwStSatzComboBox(QWidget *parent)
    : TcxComboBox(parent)
{
    // Rates can be picked but not typed, so the text Rate() parses is one that RateText made.
    SetDropDownListStyle(lsFixedList);
}

QString TMwStSatzComboBox::RateText(double rate)
{
    // Whole rates, within a tolerance for floating-point noise, get no decimals and others exactly
    // one: 19.0 gives "19", 7.5 gives "7,5" and 10.66 gives "10,7".
    return QString::number(rate, 'f', std::fabs(rate - std::round(rate)) < 1e-6 ? 0 : 1).replace(u'.', u',');
}

void TMwStSatzComboBox::ShowRate(double rate)
{
    QStringList items;
    TdmDataBase *dm = TdmDataBase::Instance();
    if (const auto *rates = dm ? dm->Cached<TMwStSatzList>() : nullptr)
        for (int i = 0; i < rates->Count(); ++i)
            items << RateText(rates->GetItems(i)->MwStSatz());
    // Rates are compared as text, so 19.0 and 18.9999999 find the same entry. A rate missing from
    // the settings is added at the end, which means the index looked up below always exists, even
    // when no cached list was found.
    const QString current = RateText(rate);
    if (!items.contains(current))
        items << current;
    SetItems(items);
    Combo()->setCurrentIndex(static_cast<int>(items.indexOf(current)));
}

double TMwStSatzComboBox::Rate() const
{
    // Reverses the comma of RateText, so "7,5" gives 7.5; with nothing selected the result is 0.
    return Combo()->currentText().replace(u',', u'.').toDouble();
}

// --- one exception of the basic fee -----------------------------------------------------

TfrmPreisAusnahme::TfrmPreisAusnahme(QWidget *owner)
    : TfrmStammdatenDialog(owner)
    , ccbKlassen(new TcxCheckComboBox(this))
    , edtGrundbetrag(Bound(currencyEdit(u"edtGrundbetrag"_s, this), u"Grundbetrag"_s))
{
    setWindowTitle(u"Ausnahmepreis"_s);
    ccbKlassen->setObjectName(u"ccbKlassen"_s);
    FillAllKlassenCheckComboBox(ccbKlassen);
    SetCheckComboDropDownRows(ccbKlassen, ccbKlassen->ItemCount());
    // The classes have no binding, so each change of the ticks is written to the copy here. The
    // IsUpdating test keeps the ticking done by SetDataObject from coming back as an edit.
    connect(ccbKlassen, &TcxCustomEdit::EditValueChanged, this, [this] {
        if (!IsUpdating() && copy())
            copy()->SetKlassen(GetCheckedKlassen(ccbKlassen, false));
    });
    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(ccbKlassen, u"Klassen:"_s).ControlWidth(220);
    b->AddItem(edtGrundbetrag, u"Grundbetrag:"_s).ControlWidth(120);
    FinishLayout(*b);
}

void TfrmPreisAusnahme::FormCreate()
{
    StorePlacementIn(u"PreisAusnahme"_s);
}

TAusnahmePreis *TfrmPreisAusnahme::copy() const
{
    return qobject_cast<TAusnahmePreis *>(EditCopy());
}

void TfrmPreisAusnahme::SetDataObject(QObject *value)
{
    // The inherited call has to run first, as the lines below read the copy it prepares.
    TfrmStammdatenDialog::SetDataObject(value);
    if (!copy())
        return;
    BeginUpdate();
    SetCheckedKlassen(ccbKlassen, copy()->Klassen());
    EndUpdate();
}

bool TfrmPreisAusnahme::ValidateInput()
{
    if (!copy())
        return true;
    // A mask of 0 means no class is ticked; this is reported before the amount is looked at.
    if (copy()->Klassen() == 0)
        return CheckMandatory({ u"Klassen"_s });
    if (!inRange(copy()->Grundbetrag(), 10000)) {
        ShowMessageDlg(Format(QString::fromUtf16(MsgFieldInvalid), { u"Grundbetrag"_s }), mtError, mbOK);
        edtGrundbetrag->setFocus();
        return false;
    }
    return true;
}

void TfrmPreisAusnahme::OkClick()
{
    // Reset first, so that a failed post, a refused check or a missing record returns with the
    // dialog still open.
    SetModalResult(mrNone);
    if (!PostEditorValues() || !(InputAccepted = ValidateInput()))
        return;
    if (auto *data = qobject_cast<TPerObjAbs *>(DataObject()); data && copy()) {
        // The result is written into the object the caller passed in; ausnahmeInsert and
        // ausnahmeEdit in the price manager read it from there after the dialog closes.
        data->Assign(*copy());
        SetModalResult(mrOk);
    }
}

// --- the prices of one class --------------------------------------------------------------

TfrmKlassenPreisDialog::TfrmKlassenPreisDialog(const QList<TPreisZeile> &zeilen, int maximum, QWidget *owner)
    : TfrmStammdatenDialog(owner)
    , lblKlasse(new TcxLabel(this))
    , FZeilen(zeilen)
    , FMaximum(maximum)
{
    lblKlasse->setObjectName(u"lblKlasse"_s);
    // The widest caption plus 12 pixels becomes the caption width of every row and the offset of
    // the heading, so "Bruttopreis" stands above the price fields.
    int captionWidth = 0;
    for (const TPreisZeile &z : zeilen)
        captionWidth
            = std::max(captionWidth, fontMetrics().horizontalAdvance(QString::fromUtf16(z.Caption)) + 12);
    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(lblKlasse, u"Klasse:"_s);
    b->BeginRowGroup();
    b->AddLabel(u"Bruttopreis"_s, 0, 0).HorzOffsets(captionWidth, 0);
    b->AddLabel(u"MwSt.-Satz"_s, 0, 0).HorzOffsets(40, 0);
    b->EndGroup();
    for (const TPreisZeile &z : zeilen) {
        // One name drives the whole row: "Nachtfahrt" gives the bound property Nachtfahrt, the
        // editor edtNachtfahrt and the rate property NachtfahrtMwStSatz. The lookup is by string
        // at run time, so a misspelt name still compiles; for the rate, setProperty would then
        // only create a dynamic property.
        const QString property = QString::fromLatin1(z.Property);
        auto *preis = Bound(currencyEdit(u"edt"_s + property, this), property);
        auto *satz = new TMwStSatzComboBox(this);
        satz->setObjectName(u"cb"_s + property + u"MwStSatz"_s);
        // The signal activated comes from a choice by the user, not from setCurrentIndex in
        // ShowRate. The property name is captured by value because the loop variable is gone when
        // the handler runs.
        connect(satz->Combo(), &QComboBox::activated, this, [this, satz, property] {
            if (!IsUpdating() && EditCopy())
                EditCopy()->setProperty((property + u"MwStSatz"_s).toLatin1().constData(), satz->Rate());
        });
        b->BeginRowGroup();
        b->AddItem(preis, QString::fromUtf16(z.Caption)).CaptionWidth(captionWidth).ControlWidth(110);
        b->AddItem(satz, {}).ControlWidth(70);
        b->EndGroup();
        // Both lists grow in step with FZeilen, so one index means the same row in all three;
        // SetDataObject and ValidateInput depend on that.
        Preise << preis;
        MwStSaetze << satz;
    }
    FinishLayout(*b);
}

void TfrmKlassenPreisDialog::SetDataObject(QObject *value)
{
    TfrmStammdatenDialog::SetDataObject(value);
    const TPerObjAbs *row = EditCopy();
    if (!row)
        return;
    BeginUpdate();
    // The prices are shown through their bindings; only the class name and the rates have to be
    // fetched from the copy by hand.
    lblKlasse->SetFullText(
        KlassenManager().GetKlasseName(static_cast<TFSKlasse>(row->property("Klasse").toInt())));
    for (int i = 0; i < FZeilen.size(); ++i)
        MwStSaetze[i]->ShowRate(
            row->property((QString::fromLatin1(FZeilen[i].Property) + u"MwStSatz"_s).toLatin1().constData())
                .toDouble());
    EndUpdate();
}

void TfrmKlassenPreisDialog::SetReadOnly(bool value)
{
    TfrmStammdatenDialog::SetReadOnly(value);
    // The rate boxes are disabled as a whole, so no choice can reach the copy in read-only mode.
    for (TMwStSatzComboBox *satz : MwStSaetze)
        satz->setEnabled(!value);
}

bool TfrmKlassenPreisDialog::ValidateInput()
{
    // Checks the fields in table order and stops at the first one outside 0 to FMaximum, which
    // then gets the focus.
    for (TcxTICurrencyEdit *preis : Preise)
        if (!inRange(preis->Value(), FMaximum)) {
            // The position of the field leads back to its caption. The last character is cut for
            // the message, so each caption in a table has to end in a colon: "Nachtfahrt:" is
            // reported as "Nachtfahrt".
            const int i = static_cast<int>(Preise.indexOf(preis));
            QString caption = QString::fromUtf16(FZeilen[i].Caption);
            caption.chop(1); // the colon
            ShowMessageDlg(Format(QString::fromUtf16(MsgFieldInvalid), { caption }), mtError, mbOK);
            preis->setFocus();
            return false;
        }
    return true;
}

TfrmPreiseFahrstunde::TfrmPreiseFahrstunde(QWidget *owner)
    : TfrmKlassenPreisDialog({ { u"Übungsfahrt:", "Uebungsfahrt" }, { u"Autobahnfahrt:", "Autobahnfahrt" },
                                 { u"Überlandfahrt:", "Ueberlandfahrt" }, { u"Nachtfahrt:", "Nachtfahrt" },
                                 { u"Unterweisung:", "Unterweisung" } },
        1000, owner)
{
    // The property names in the table above are the same ones that TfmPreisFahrstunden uses for
    // its columns; a renamed property has to change in both places. A lesson price may be at most
    // 1000.
    setWindowTitle(u"Preise Fahrstunde"_s);
}

void TfrmPreiseFahrstunde::FormCreate()
{
    StorePlacementIn(u"PraxisFahrstundePreis"_s);
}

TfrmPreisePruefung::TfrmPreisePruefung(QWidget *owner)
    : TfrmKlassenPreisDialog(
        { { u"Theorie:", "Theoriepruefung" }, { u"Praxis (komplett):", "Praxispruefung" },
            { u"Teilpr. Prakt. Fahren:", "TeilpruefungPF" },
            { u"Teilpr. Abfahrtk. / Handfertigk.:", "TeilpruefungAH" },
            { u"Teilpr. Verbinden und Trennen:", "TeilpruefungVT" } },
        10000, owner)
{
    // Exam prices may go up to 10000. The property names are shared with the columns of
    // TfmPreisPruefungen.
    setWindowTitle(u"Preise Prüfung"_s);
}

void TfrmPreisePruefung::FormCreate()
{
    StorePlacementIn(u"PreisePruefung"_s);
}

// --- copying prices from another list ---------------------------------------------------

TfrmPreisuebernahme::TfrmPreisuebernahme(QWidget *owner)
    : TfrmPreisuebernahme(
        u"Wenn Sie Posten von einer Preisliste übernehmen, werden die bereits vorhandenen Posten überschrieben."_s,
        false, owner)
{
}

// Builds both forms of the dialog. Without mitKlassen the three class controls stay nullptr, and
// SetDataObject uses that to tell the forms apart.
TfrmPreisuebernahme::TfrmPreisuebernahme(const QString &text, bool mitKlassen, QWidget *owner)
    : TfrmStammdatenDialog(owner)
    , lcbPreisliste(new TcxLookupComboBox(this))
{
    setWindowTitle(u"Preisübernahme"_s);
    lcbPreisliste->setObjectName(u"lcbPreisliste"_s);
    lcbPreisliste->SetDataBinding(std::make_unique<TcxTIEditDataBinding>(lcbPreisliste));
    lcbPreisliste->SetImmediatePost(true);
    TdmDataBase *dm = TdmDataBase::Instance();
    // The user sees the names, while the copy receives the OID of the chosen list; chooseSource in
    // the price manager looks the list up by it.
    SetupLookupComboBoxFields(
        lcbPreisliste, dm ? dm->Cached<TPreislisteList>() : nullptr, u"Name"_s, u"OIDAsString"_s);
    Bound(lcbPreisliste, u"PreislisteOID"_s);

    auto *bild = new QLabel(this);
    bild->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    auto *hinweis = new QLabel(text, this);
    hinweis->setObjectName(u"lblHinweis"_s);
    hinweis->setWordWrap(true);
    hinweis->setMinimumWidth(300);

    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->BeginRowGroup();
    b->AddItem(bild, {}).AlignVert(avTop);
    b->AddItem(hinweis, {}).AlignHorzClient();
    b->EndGroup();
    b->AddItem(lcbPreisliste, u"Preisliste:"_s).ControlWidth(240);
    if (mitKlassen) {
        rbAlleKlassen = new QRadioButton(u"alle Klassen"_s, this);
        rbAlleKlassen->setObjectName(u"rbAlleKlassen"_s);
        rbKlassenauswahl = new QRadioButton(u"Klassen auswählen"_s, this);
        rbKlassenauswahl->setObjectName(u"rbKlassenauswahl"_s);
        auto *group = new QButtonGroup(this);
        // The ids 1 and 2 arrive as the tag in rbKlassenClick. The signal idClicked is not sent by
        // setChecked, so SetDataObject can set the buttons without calling it.
        group->addButton(rbAlleKlassen, 1);
        group->addButton(rbKlassenauswahl, 2);
        connect(group, &QButtonGroup::idClicked, this, [this](int tag) { rbKlassenClick(tag); });
        ccbKlassen = NewKlassenCombo(u"ccbKlassen"_s);
        b->AddItem(rbAlleKlassen, u"Klassen:"_s);
        b->BeginRowGroup();
        b->AddItem(rbKlassenauswahl, u" "_s);
        b->AddItem(ccbKlassen, {}).ControlWidth(200);
        b->EndGroup();
    }
    FinishLayout(*b);
}

void TfrmPreisuebernahme::FormCreate()
{
    StorePlacementIn(u"Preisuebernahme"_s);
}

void TfrmPreisuebernahme::SetDataObject(QObject *value)
{
    TfrmStammdatenDialog::SetDataObject(value);
    const auto *data = qobject_cast<const TPreisuebernahmeExData *>(EditCopy());
    // The plain form edits a TPreisuebernahmeData, for which the cast gives nullptr; it has no
    // class choice to fill.
    if (!data || !rbAlleKlassen)
        return;
    BeginUpdate();
    (data->AlleKlassen() ? rbAlleKlassen : rbKlassenauswahl)->setChecked(true);
    ccbKlassen->setEnabled(!data->AlleKlassen());
    EndUpdate();
}

void TfrmPreisuebernahme::rbKlassenClick(int tag)
{
    auto *data = qobject_cast<TPreisuebernahmeExData *>(EditCopy());
    if (IsUpdating() || !data)
        return;
    data->SetAlleKlassen(tag == 1);
    // The ticked classes count only with the second button: KlassenMaske ignores them while
    // AlleKlassen is set.
    ccbKlassen->setEnabled(tag == 2);
    if (tag == 2 && ccbKlassen->isVisible())
        ccbKlassen->setFocus();
}

bool TfrmPreisuebernahme::ValidateInput()
{
    // The cast goes to the base class, so this check serves both forms. An OID that is empty or
    // only blanks counts as no price list chosen; with a choice made, CheckMandatory gets an empty
    // list.
    const auto *data = qobject_cast<const TPreisuebernahmeData *>(EditCopy());
    return !data
        || CheckMandatory(
            data->PreislisteOID().trimmed().isEmpty() ? QStringList { u"Preisliste"_s } : QStringList());
}

TfrmPreisuebernahmeEx::TfrmPreisuebernahmeEx(QWidget *owner)
    : TfrmPreisuebernahme(
        u"Eine Preisliste auswählen und die Preise für die Führerscheinklassen übernehmen."_s, true, owner)
{
}

void TfrmPreisuebernahmeEx::FormCreate()
{
    StorePlacementIn(u"PreisuebernahmeEx"_s);
}
