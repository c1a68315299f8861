/*
 * Builds the bookkeeping pages of the settings dialog. The simple ones only register bound
 * editors, while the booking circles and the invoice-number pattern have no bound editor and move
 * their values by hand: the circles are written as text into the working copy after a change, the
 * pattern is kept in its text field and reaches TOptions through the apply and compare handlers.
 * Both call OnEdited themselves. The VAT and booking-circle pages also update the lists cached in
 * TdmDataBase in BeforeApply, from the text in the working copy.
 */
#include "Gui/Einstellungen/fm_EnBuchhaltung.h"

#include "DataModules/dm_DataBase.h"
#include "Gui/Buchhaltung/frm_BuchhaltungBuchungskreis.h"
#include "Gui/Einstellungen/fm_EnOptionen.h"
#include "Models/u_BuchungskreisBOM.h"
#include "Models/u_MwStSatzBOM.h"
#include "Platform/Widgets/LayoutControl.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <algorithm>

using namespace Qt::StringLiterals;

TfmEnBuchhaltung::TfmEnBuchhaltung(QWidget *parent)
    : TfmCustomOptionFrame(parent)
{
    chkNurAktiveKonten
        = AddCheckBox(u"chkNurAktiveKonten"_s, u"Nur aktive Konten anzeigen"_s, u"NurAktiveKonten"_s);
    chkNurHomeFahrschuleKonten = AddCheckBox(u"chkNurHomeFahrschuleKonten"_s,
        u"Nur Konten meiner Fahrschule (Filiale) anzeigen"_s, u"NurHomeFahrschuleKonten"_s);
    chkNurBuchungenAktuellerMonat
        = AddCheckBox(u"chkNurBuchungenAktuellerMonat"_s, {}, u"NurBuchungenAktuellerMonat"_s);
    // Hidden but still registered, so the property takes part in binding like those of the visible
    // boxes.
    chkNurBuchungenAktuellerMonat->setVisible(false);
}

TfmEnBuchhaltungFarben::TfmEnBuchhaltungFarben(QWidget *parent)
    : TfmCustomOptionFrame(parent)
{
    AddCheckBox(u"chkBandFarbe"_s, u" (anzeigen)"_s, u"BandFarbe"_s, u"Bandfarbe:"_s);
    AddColorCombo({}, u"Bandfarbe Ausgabe (1):"_s, u"BandAusgabe1"_s);
    AddColorCombo({}, u"Bandfarbe Ausgabe (2):"_s, u"BandAusgabe2"_s);
    AddColorCombo({}, u"Bandfarbe Einnahme (1):"_s, u"BandEinnahme1"_s);
    AddColorCombo({}, u"Bandfarbe Einnahme (2):"_s, u"BandEinnahme2"_s);
}

// --- VAT rates ------------------------------------------------------------------------------

TfmEnBuchhaltungSteuersatz::TfmEnBuchhaltungSteuersatz(QWidget *parent)
    : TfmCustomOptionFrame(parent)
{
    // Limits the default rate to whole numbers from 0 to 30.
    edtMwStSatz
        = AddSpinEdit(u"edtMwStSatz"_s, u"Standard MwSt.-Satz:"_s, u"DefaultMwStSatz"_s, 0, 30, u"[%]"_s);
    edtMwStSatz->SetLargeIncrement(5);
    edtMwStSatzList = new TcxTIMaskEdit(this);
    edtMwStSatzList->setObjectName(u"edtMwStSatzList"_s);
    edtMwStSatzList->SetMaskKind(emkRegExprEx);
    // Rates of one or two digits separated by bars with optional blanks, as "19 | 7 | 0".
    // (A mask that demands a bar after every rate would refuse the stored default.)
    edtMwStSatzList->SetEditMask(u"\\d\\d?(' '?\\|' '?\\d\\d?)*"_s);
    AddBinding(edtMwStSatzList, u"MwStSatzValues"_s);
    AddRow(u"Liste der MwSt.-Sätze:"_s, edtMwStSatzList);
    lblInfo = AddNote({});
    lblInfo->setObjectName(u"lblInfo"_s);
}

void TfmEnBuchhaltungSteuersatz::InitModule()
{
    TfmCustomOptionFrame::InitModule();
    lblInfo->setText(u"Geben Sie die MwSt.-Sätze getrennt durch ein Pipe ein.\nBeispiel: 19 | 7 | 0"_s);
}

// Checks both settings first and touches the cached list last, so an exception leaves the cached
// rates as they were.
void TfmEnBuchhaltungSteuersatz::BeforeApply()
{
    const auto *copy = WorkingCopyAs<TBuchhaltungSettings>();
    if (!copy)
        return;
    // the rates are checked whole before the offered list changes
    CheckedMwStSatzSetting(u"DefaultMwStSatz"_s, copy->DefaultMwStSatz());
    // A scratch list parses the text, so a conversion error shows up here and not halfway through
    // changing the shared list.
    TMwStSatzList checked;
    try {
        checked.SetAsString(copy->MwStSatzValues());
    } catch (const EConvertError &e) {
        // Rethrown with the property name worked into the message, so the user can tell which
        // setting was refused.
        throw EConvertError(InvalidBuchhaltungSettingText(u"MwStSatzValues"_s, e.Message()));
    }
    TdmDataBase *dm = TdmDataBase::Instance();
    // Without a data module there is no cached list to update, and the step is skipped.
    if (auto *rates = dm ? dm->Cached<TMwStSatzList>() : nullptr)
        rates->SetAsString(copy->MwStSatzValues()); // nothing for an empty text
}

// --- booking circles --------------------------------------------------------------------------

void TfmBuchungskreisListe::DeleteSelectedItems(bool &deleted)
{
    // With nothing selected, or when the user declines, deleted keeps the caller's value; it
    // becomes true only after the objects were removed.
    const int count = vlvList->SelectedCount();
    if (count == 0 || !ConfirmDelete(count))
        return;
    vlvList->RemoveObjects(vlvList->SelectedObjects());
    deleted = true;
}

TfmEnBuchhaltungBuchungskreis::TfmEnBuchhaltungBuchungskreis(QWidget *parent)
    : TfmCustomOptionFrame(parent)
    , fmBuchungskreis(TfmCustomModule::Create<TfmBuchungskreisListe>(this))
    , FList(std::make_unique<TBuchungskreisList>())
{
    fmBuchungskreis->setObjectName(u"fmBuchungskreis"_s);
    fmBuchungskreis->vlvList->AddColumn(u"Name"_s, u"Name"_s, 308);
    fmBuchungskreis->vlvList->AddColumn(u"Startnummer"_s, u"Startnummer"_s, 100);
    AddFullRow(fmBuchungskreis, true);
    // The unique_ptr owns the new circle while the dialog is open, so a cancelled dialog frees it.
    // Only after confirmation does release() hand it to the list, and the text is stored after
    // that so that it includes the new entry.
    fmBuchungskreis->vlvList->OnItemInsert = [this](TtiVTListView *list) {
        auto kreis = std::make_unique<TBuchungskreis>();
        if (!TfrmCustomDialog::ExecuteOwned<TfrmBuchhaltungBuchungskreis>(this, kreis.get(), false))
            return;
        list->AddObject(kreis.release());
        storeList();
    };
    // The page's read-only flag is passed on to the dialog, whereas a new circle is opened with
    // false. A cancelled dialog neither refreshes nor stores the list.
    fmBuchungskreis->vlvList->OnItemEdit = [this](TtiVTListView *list, TPerObjAbs *item) {
        if (!item || !TfrmCustomDialog::ExecuteOwned<TfrmBuchhaltungBuchungskreis>(this, item, ReadOnly()))
            return;
        list->Refresh();
        storeList();
    };
    fmBuchungskreis->OnListChanged = [this](TfmCustomListFrame *) { storeList(); };
}

TfmEnBuchhaltungBuchungskreis::~TfmEnBuchhaltungBuchungskreis()
{
    // FList is destroyed with the members of this class, before the QWidget base destroys the
    // child widgets. Detaching here keeps the view from holding a freed list.
    fmBuchungskreis->vlvList->SetData(nullptr);
}

void TfmEnBuchhaltungBuchungskreis::BindEditors()
{
    TfmCustomOptionFrame::BindEditors();
    // The view lets go of the list before Clear removes the objects it shows, and gets it back
    // once the list is refilled. Without a working copy the page shows an empty list.
    fmBuchungskreis->vlvList->SetData(nullptr);
    FList->Clear();
    if (const auto *copy = WorkingCopyAs<TBuchhaltungSettings>())
        FList->SetAsString(copy->BuchungskreisValues());
    fmBuchungskreis->vlvList->SetData(FList.get());
    fmBuchungskreis->UpdateActions();
}

void TfmEnBuchhaltungBuchungskreis::SetReadOnly(bool value)
{
    TfmCustomOptionFrame::SetReadOnly(value);
    fmBuchungskreis->SetReadOnly(value);
}

void TfmEnBuchhaltungBuchungskreis::storeList()
{
    auto *copy = WorkingCopyAs<TBuchhaltungSettings>();
    if (!copy)
        return;
    // An empty list writes an empty text (the list's writer would leave the old one).
    copy->SetBuchungskreisValues(FList->Count() == 0 ? QString() : FList->AsString());
    // The list is not a watched editor, so the change has to be reported by hand.
    if (OnEdited)
        OnEdited();
}

void TfmEnBuchhaltungBuchungskreis::BeforeApply()
{
    const auto *copy = WorkingCopyAs<TBuchhaltungSettings>();
    TdmDataBase *dm = TdmDataBase::Instance();
    if (auto *circles = dm ? dm->Cached<TBuchungskreisList>() : nullptr; circles && copy)
        circles->SetAsString(copy->BuchungskreisValues()); // nothing for an empty text
}

// --- invoice-number pattern -------------------------------------------------------------------

namespace {

// Describes one placeholder button. Name becomes its object name; Kind and Width travel with it as
// the properties TokenKind and Tag, from which AddToken builds the placeholder.
struct TToken
{
    const char16_t *Name;
    const char16_t *Caption;
    char16_t Kind; // T day, M month, J year, N running number
    int Width;
};

// The order is fixed by two tables in the page's constructor: targets pairs the entries with the
// button members by index, and rows picks them by First and Count. An entry added or moved here
// needs the same change in both.
constexpr TToken tokens[] = {
    { u"btnT2", u"2-stllg", u'T', 2 },
    { u"btnM2", u"2-stllg", u'M', 2 },
    { u"btnJ2", u"2-stllg", u'J', 2 },
    { u"btnJ4", u"4-stllg", u'J', 4 },
    { u"btnN3", u"3-stllg", u'N', 3 },
    { u"btnN4", u"4-stllg", u'N', 4 },
    { u"btnN5", u"5-stllg", u'N', 5 },
};

// Width matters only for the year and the running number: J with 2 gives "<JAHR_KURZ>", N with 4
// gives "<LFDNR_FMT4>". UpdateButtons searches for these exact texts, so a changed spelling must
// be changed there too.
QString placeholder(char16_t kind, int width)
{
    switch (kind) {
    case u'T':
        return u"<TAG>"_s;
    case u'M':
        return u"<MONAT>"_s;
    case u'J':
        return width == 2 ? u"<JAHR_KURZ>"_s : u"<JAHR_LANG>"_s;
    default:
        return u"<LFDNR_FMT%1>"_s.arg(width);
    }
}

} // namespace

TfmEnBuchhaltungRechnungsnummer::TfmEnBuchhaltungRechnungsnummer(QWidget *parent)
    : TfmCustomOptionFrame(parent)
    , edtPattern(new TcxTextEdit(this))
    , btnDeleteAll(new TcxButton(u"Vorlage löschen"_s, this))
    , btnDeleteLast(new TcxButton(u"Letzte Eingabe löschen"_s, this))
    , edtFreierText(new TcxTextEdit(this))
    , btnAddFreierText(new TcxButton(u"Hinzufügen"_s, this))
{
    edtPattern->setObjectName(u"edtPattern"_s);
    // Typing is blocked so that the pattern is put together with the buttons, which can then add
    // or remove a placeholder as a whole.
    edtPattern->LineEdit()->setReadOnly(true);
    btnDeleteAll->setObjectName(u"btnDeleteAll"_s);
    btnDeleteLast->setObjectName(u"btnDeleteLast"_s);
    edtFreierText->setObjectName(u"edtFreierText"_s);
    edtFreierText->LineEdit()->setFont(QFont(u"Courier New"_s));
    btnAddFreierText->setObjectName(u"btnAddFreierText"_s);
    AddFullRow(edtPattern);
    TdxLayoutGroup *deletes = AddRowGroup();
    deletes->CreateItem(btnDeleteAll);
    deletes->CreateItem(btnDeleteLast);

    // the token buttons stand in columns of equal width
    TcxButton **targets[] = { &btnT2, &btnM2, &btnJ2, &btnJ4, &btnN3, &btnN4, &btnN5 };
    TdxLayoutGroup *box = AddBox(u" Parameter "_s);
    grpParameter = qobject_cast<QGroupBox *>(box->Widget());
    const struct
    {
        const char16_t *Caption;
        int First;
        int Count;
    } rows[] = { { u"Tag:", 0, 1 }, { u"Monat:", 1, 1 }, { u"Jahr:", 2, 2 }, { u"Lfd-Nummer:", 4, 3 } };
    constexpr int ButtonWidth = 125;
    for (const auto &r : rows) {
        TdxLayoutGroup *line = box->CreateGroup(ldHorizontal, true);
        line->SetAlignHorz(ahLeft);
        // For "Jahr:" First 2 and Count 2 visit the indexes 2 and 3, which fills btnJ2 and btnJ4.
        // Only the first button of a row carries the caption.
        for (int i = r.First; i < r.First + r.Count; ++i) {
            auto *button = new TcxButton(QString::fromUtf16(tokens[i].Caption), this);
            button->setObjectName(QString::fromUtf16(tokens[i].Name));
            button->setProperty("Tag", tokens[i].Width);
            button->setProperty("TokenKind", QChar(tokens[i].Kind));
            button->OnClick = [this, button] { AddToken(button); };
            line->CreateItem(button, i == r.First ? QString::fromUtf16(r.Caption) : QString())
                ->SetControlWidth(ButtonWidth);
            *targets[i] = button;
        }
    }
    TdxLayoutGroup *freeText = box->CreateGroup(ldHorizontal, true);
    freeText->SetAlignHorz(ahLeft);
    // The text field is 2 * 125 + 3 = 253 wide, two button widths plus 3.
    freeText->CreateItem(edtFreierText, u"Frei wählbarer Text:"_s)->SetControlWidth(2 * ButtonWidth + 3);
    freeText->CreateItem(btnAddFreierText)->SetControlWidth(ButtonWidth);

    btnDeleteAll->OnClick = [this] { DeleteAll(); };
    btnDeleteLast->OnClick = [this] { DeleteLast(); };
    btnAddFreierText->OnClick = [this] { AddFreierText(); };
}

void TfmEnBuchhaltungRechnungsnummer::InitModule()
{
    TfmCustomOptionFrame::InitModule();
    // The pattern field is not bound to a property, so applying and comparing read it directly. A
    // target that is no TOptions is left alone, and in the comparison equal then keeps the
    // caller's value.
    OnApplyData = [this](QObject *target) {
        if (auto *options = qobject_cast<TOptions *>(target))
            options->SetDefaultRechnungsPattern(Pattern());
    };
    OnCompareData = [this](QObject *target, bool &equal) {
        if (auto *options = qobject_cast<TOptions *>(target))
            equal = Pattern().compare(options->DefaultRechnungsPattern(), Qt::CaseInsensitive) == 0;
    };
}

void TfmEnBuchhaltungRechnungsnummer::SetReadOnly(bool value)
{
    TfmCustomOptionFrame::SetReadOnly(value);
    for (QWidget *w : { static_cast<QWidget *>(btnDeleteAll), static_cast<QWidget *>(btnDeleteLast),
             static_cast<QWidget *>(grpParameter) })
        w->setEnabled(!value);
}

void TfmEnBuchhaltungRechnungsnummer::BindEditors()
{
    TfmCustomOptionFrame::BindEditors();
    // Sets the text directly and not through SetPattern, because loading a value must not be
    // reported as an edit. The buttons are refreshed separately afterwards.
    if (const auto *copy = WorkingCopyAs<TOptions>())
        edtPattern->SetText(copy->DefaultRechnungsPattern());
    UpdateButtons();
}

QString TfmEnBuchhaltungRechnungsnummer::Pattern() const
{
    return edtPattern->Text();
}

// The common path of the buttons that change the pattern. The field is not registered with
// WatchEditor, so the button states and OnEdited are handled here.
void TfmEnBuchhaltungRechnungsnummer::SetPattern(const QString &pattern)
{
    edtPattern->SetText(pattern);
    UpdateButtons();
    if (OnEdited)
        OnEdited();
}

void TfmEnBuchhaltungRechnungsnummer::AddToken(TcxButton *button)
{
    // A button with kind N and Tag 5 appends "<LFDNR_FMT5>".
    SetPattern(Pattern()
        + placeholder(button->property("TokenKind").toChar().unicode(), button->property("Tag").toInt()));
}

void TfmEnBuchhaltungRechnungsnummer::AddFreierText()
{
    SetPattern(Pattern() + edtFreierText->Text());
    edtFreierText->SetText({});
}

void TfmEnBuchhaltungRechnungsnummer::DeleteAll()
{
    SetPattern({});
}

// From "RE-<JAHR_KURZ>" the first call finds the last "<" at index 3 and leaves "RE-"; the next
// call finds no trailing ">" and leaves "RE". An empty pattern returns early and reports no edit.
void TfmEnBuchhaltungRechnungsnummer::DeleteLast()
{
    QString pattern = Pattern();
    if (pattern.isEmpty())
        return;
    const qsizetype open = pattern.lastIndexOf(u'<');
    if (pattern.endsWith(u'>') && open >= 0)
        pattern.truncate(open);
    else
        pattern.chop(1);
    SetPattern(pattern);
}

// Derives the states from the pattern text alone, so deleting a placeholder enables its buttons
// again. A placeholder typed as free text counts as well.
void TfmEnBuchhaltungRechnungsnummer::UpdateButtons()
{
    const QString pattern = Pattern();
    const auto holds = [&](std::initializer_list<const char16_t *> names) {
        return std::any_of(names.begin(), names.end(),
            [&](const char16_t *n) { return pattern.contains(QString::fromUtf16(n)); });
    };
    btnT2->setEnabled(!holds({ u"<TAG>" }));
    btnM2->setEnabled(!holds({ u"<MONAT>" }));
    // Short and long year exclude each other: either one disables both buttons.
    const bool year = !holds({ u"<JAHR_KURZ>", u"<JAHR_LANG>" });
    btnJ2->setEnabled(year);
    btnJ4->setEnabled(year);
    // One running number of whatever width blocks all three buttons. A further width in tokens
    // must also be listed here, or its placeholder would not block them.
    const bool number = !holds({ u"<LFDNR_FMT3>", u"<LFDNR_FMT4>", u"<LFDNR_FMT5>" });
    for (TcxButton *b : { btnN3, btnN4, btnN5 })
        b->setEnabled(number);
}
