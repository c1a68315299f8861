/*
 * Builds six option pages and moves their values between the editors and a working copy of the
 * settings. Most pages only name properties in their constructor and leave the rest to the base
 * frame. The location page differs: its spin edits are bound to two coordinate objects, and its
 * own callbacks compare and apply them against the live settings. The print copy page lets modal
 * dialogs write into the working copy, then refreshes the edit and reports the change through
 * OnEdited. Nothing can be edited there before a working copy exists.
 */
#include "Gui/Einstellungen/fm_EnOptionen.h"

#include "Core/u_PatternEngineBerichte.h"
#include "Gui/Berichte/frm_FileNamePatternBerichte.h"
#include "Gui/Berichte/frm_FilePathPatternAusbildungsnachweis.h"
#include "Gui/Berichte/frm_FilePathPatternRechnung.h"
#include "Gui/BrowseForFolder.h"
#include "Gui/u_ShellFunctions.h"
#include "Platform/Persistence/FbDatabase.h"
#include "Platform/Widgets/LayoutControl.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <cmath>

using namespace Qt::StringLiterals;

// --- coordinates --------------------------------------------------------------------------

void TKoordinaten::SetDecimal(double degrees)
{
    // Whole seconds, cut. The small allowance keeps a joined value whose division came out
    // a hair below the exact second (49° 46' 42'' as 49.77833333333332) at that second.
    const auto seconds = static_cast<qint64>(std::floor(degrees * 3600.0 + 1e-6));
    // For 49.77833333333332 the product is a hair below 179202, the allowance lifts it over that
    // number, and the division gives 49 degrees. With degrees of zero or more, minutes and seconds
    // stay within 0 to 59.
    FGrad = static_cast<int>(seconds / 3600);
    // Evaluated from left to right: the rest of the degree first, then its whole minutes. 179202 %
    // 3600 is 2802, and 2802 / 60 is 46; the last line gives 42 seconds.
    FMinuten = static_cast<int>(seconds % 3600 / 60);
    FSekunden = static_cast<int>(seconds % 60);
}

double TKoordinaten::Decimal() const
{
    // The divisors are doubles on purpose of the arithmetic: integer division would turn 46 / 60
    // into 0. 49, 46 and 42 give about 49.778333.
    return FGrad + FMinuten / 60.0 + FSekunden / 3600.0;
}

bool TKoordinaten::SameAs(double degrees) const
{
    // Compared in whole seconds, not as doubles, so a fraction of a second makes no difference:
    // 49.7784 is 179202.24 seconds and still matches 49, 46 and 42.
    TKoordinaten split;
    split.SetDecimal(degrees);
    return split.FGrad == FGrad && split.FMinuten == FMinuten && split.FSekunden == FSekunden;
}

TfmEnOptionen::TfmEnOptionen(QWidget *parent)
    : TfmCustomOptionFrame(parent)
    , FBreite(new TKoordinaten(this))
    , FLaenge(new TKoordinaten(this))
{
    AddNote(u"Standort Fahrschule:"_s);
    // With 59 minutes and 59 seconds the limit of 89 ends one second below 90 degrees; 179 for the
    // longitude ends one second below 180.
    edtNG = addCoordinateRow(u"Geografische Breite (Nord)"_s, u"edtN"_s, 89);
    // The names are the row's prefix plus M or S as addCoordinateRow puts them together; if the
    // two places disagree, findChild returns null.
    edtNM = findChild<TcxTISpinEdit *>(u"edtNM"_s);
    edtNS = findChild<TcxTISpinEdit *>(u"edtNS"_s);
    edtEG = addCoordinateRow(u"Geografische Länge (Ost)"_s, u"edtE"_s, 179);
    edtEM = findChild<TcxTISpinEdit *>(u"edtEM"_s);
    edtES = findChild<TcxTISpinEdit *>(u"edtES"_s);
    AddNote(u"Mehrere Arbeitsplätze:"_s);
    // The bounds come from the lock wait class, so the page offers the same range that class
    // defines.
    edtSperrWartezeit = AddSpinEdit(u"edtSperrWartezeit"_s, u"Wartezeit auf gesperrte Datensätze"_s,
        u"SperrWartezeit"_s, TFbLockWait::MinLimitSeconds, TFbLockWait::MaxLimitSeconds, u"Sekunden"_s);
}

// Creates the three spin edits of one coordinate and returns only the one for the degrees; the
// caller finds the other two by object name.
TcxTISpinEdit *TfmEnOptionen::addCoordinateRow(const QString &caption, const QString &prefix, int maxDegrees)
{
    TdxLayoutGroup *row = AddRowGroup();
    TcxTISpinEdit *first = nullptr;
    const struct
    {
        const char16_t *Suffix;
        int Max;
        const char16_t *Unit;
    } parts[] = { { u"G", maxDegrees, u"°" }, { u"M", 59, u"'" }, { u"S", 59, u"''" } };
    for (const auto &part : parts) {
        auto *spin = new TcxTISpinEdit(this);
        spin->setObjectName(prefix + QString::fromUtf16(part.Suffix));
        spin->SetValueType(vtInt);
        spin->SetRange(0, part.Max); // south and west cannot be entered
        // These edits do not come from AddSpinEdit and have no property of the settings behind
        // them, so they are handed to the frame one by one.
        WatchEditor(spin);
        // first is still null in the first pass, so only the degrees edit gets the caption. It
        // must therefore be set after this line.
        row->CreateItem(spin, first ? QString() : caption);
        row->CreateLabel(QString::fromUtf16(part.Unit));
        if (!first)
            first = spin;
    }
    return first;
}

// Installs callbacks that replace the dialog's plain compare and assign. They are needed because
// the edits change FBreite and FLaenge, not the location in the working copy; a plain assign would
// lose the entered coordinates.
void TfmEnOptionen::InitModule()
{
    TfmCustomOptionFrame::InitModule();
    // A coordinate whose degrees, minutes and seconds were not changed keeps its stored
    // value with the fraction of a second that the page does not show.
    OnApplyData = [this](QObject *target) {
        if (auto *options = qobject_cast<TOptions *>(target)) {
            // A stored 49.7784 with untouched edits stays as it is; writing Decimal back would
            // store about 49.778333.
            if (!FBreite->SameAs(options->StandortBreite()))
                options->SetStandortBreite(FBreite->Decimal());
            if (!FLaenge->SameAs(options->StandortLaenge()))
                options->SetStandortLaenge(FLaenge->Decimal());
            // The waiting time is bound to an ordinary property, so its new value is in the
            // working copy.
            if (const auto *copy = WorkingCopyAs<TOptions>())
                options->SetSperrWartezeit(copy->SperrWartezeit());
        }
    };
    // Equal while the stored values show the same degrees, minutes and seconds: leaving
    // the page untouched is no change, and every changed second is one.
    OnCompareData = [this](QObject *target, bool &equal) {
        // For a target of another type equal keeps the value the caller gave it.
        if (auto *options = qobject_cast<TOptions *>(target)) {
            const auto *copy = WorkingCopyAs<TOptions>();
            // Without a working copy the waiting time counts as unchanged, and the coordinates
            // alone decide.
            equal = FBreite->SameAs(options->StandortBreite()) && FLaenge->SameAs(options->StandortLaenge())
                && (!copy || copy->SperrWartezeit() == options->SperrWartezeit());
        }
    };
}

void TfmEnOptionen::BindEditors()
{
    TfmCustomOptionFrame::BindEditors();
    auto *copy = WorkingCopyAs<TOptions>();
    if (!copy)
        return;
    // Split before the edits are bound, so that the coordinates already hold the loaded location
    // when an edit first reads them.
    FBreite->SetDecimal(copy->StandortBreite());
    FLaenge->SetDecimal(copy->StandortLaenge());
    const struct
    {
        // The binding goes by name, so these strings must match the properties declared in
        // TKoordinaten; nothing checks them at compile time.
        TcxTISpinEdit *Edit;
        TKoordinaten *Object;
        const char16_t *Property;
    } bindings[]
        = { { edtNG, FBreite, u"Grad" }, { edtNM, FBreite, u"Minuten" }, { edtNS, FBreite, u"Sekunden" },
              { edtEG, FLaenge, u"Grad" }, { edtEM, FLaenge, u"Minuten" }, { edtES, FLaenge, u"Sekunden" } };
    for (const auto &b : bindings)
        b.Edit->DataBinding()->Bind(b.Object, QString::fromUtf16(b.Property));
}

// --- colours and questions -----------------------------------------------------------------

TfmEnOptionenFarbenInfo::TfmEnOptionenFarbenInfo(QWidget *parent)
    : TfmCustomOptionFrame(parent)
{
    AddColorCombo({}, u"Infofarbe Fehler:"_s, u"InfoFarbeRot"_s);
    AddColorCombo({}, u"Infofarbe Warnung:"_s, u"InfoFarbeGelb"_s);
    AddColorCombo({}, u"Infofarbe alles in Ordnung:"_s, u"InfoFarbeGruen"_s);
    // This page and the list colours page are given the same colour section. The list must name
    // each property edited above, or the page's editors and its share of the section drift apart.
    RestrictToProperties({ u"InfoFarbeRot"_s, u"InfoFarbeGelb"_s, u"InfoFarbeGruen"_s });
}

TfmEnOptionenFarbenLV::TfmEnOptionenFarbenLV(QWidget *parent)
    : TfmCustomOptionFrame(parent)
{
    AddCheckBox(u"chkBandFarbe"_s, u" (anzeigen)"_s, u"BandFarbe"_s, u"Bandfarbe:"_s);
    AddColorCombo({}, u"Bandfarbe (1):"_s, u"BandFarbe1"_s);
    AddColorCombo({}, u"Bandfarbe (2):"_s, u"BandFarbe2"_s);
    AddColorCombo({}, u"Gruppenkopffarbe:"_s, u"GroupHeaderColor"_s);
    AddColorCombo({}, u"Nicht aktiver Eintrag:"_s, u"NoActiveItemColor"_s);
    AddColorCombo({}, u"Markierung Hauptsitz:"_s, u"MainFahrschuleColor"_s);
    AddColorCombo({}, u"Markierung mein Standort:"_s, u"HomeFahrschuleColor"_s);
    AddColorCombo({}, u"Eigene Sortierrichtung:"_s, u"DifferentSortColumnColor"_s);
    // Holds the eight properties edited above, the check box included. A new editor on this page
    // needs its property here as well.
    RestrictToProperties(
        { u"BandFarbe"_s, u"BandFarbe1"_s, u"BandFarbe2"_s, u"GroupHeaderColor"_s, u"NoActiveItemColor"_s,
            u"MainFahrschuleColor"_s, u"HomeFahrschuleColor"_s, u"DifferentSortColumnColor"_s });
}

TfmEnOptionenFragen::TfmEnOptionenFragen(QWidget *parent)
    : TfmCustomOptionFrame(parent)
{
    // On this page an object name is the property name with chk in front.
    AddCheckBox(u"chkAskAufgabeLoeschenWennErledigt"_s, u"Vor dem Löschen einer erledigten Aufgabe"_s,
        u"AskAufgabeLoeschenWennErledigt"_s);
    AddCheckBox(u"chkAskCanEditGedruckteRechnung"_s, u"Vor dem Bearbeiten einer gedruckten Rechung"_s,
        u"AskCanEditGedruckteRechnung"_s);
    AddCheckBox(u"chkAskCanSaveGedruckteRechnung"_s,
        u"Vor dem Speichern eines geänderten Rechnungsposten bei einer gedruckten Rechung"_s,
        u"AskCanSaveGedruckteRechnung"_s);
    AddCheckBox(u"chkAskBeforeFastTerminate"_s, u"Vor dem Beenden des Programms mit dem Fensterknopf"_s,
        u"AskBeforeFastTerminate"_s);
    AddCheckBox(u"chkAskBeforePrintABFormularOhneKlassenangabe"_s,
        u"Vor dem Ausdruck eines Ausbildungsformulars ohne Klassenangabe"_s,
        u"AskBeforePrintABFormularOhneKlassenangabe"_s);
}

// --- print copies --------------------------------------------------------------------------

TfmEnDruckkopien::TfmEnDruckkopien(QWidget *parent)
    : TfmCustomOptionFrame(parent)
{
    addGroup(u"Rechnung"_s, u"Rechnung"_s, edtPrintCopiesFilePathRechnung, edtPrintCopiesFileNameRechnung,
        chkPrintCopyRechnung);
    addGroup(u"Ausbildungsnachweis"_s, u"Ausbildungsnachweis"_s, edtPrintCopiesFilePathAusbildungsnachweis,
        edtPrintCopiesFileNameAusbildungsnachweis, chkPrintCopyAusbildungsnachweis);
}

// Builds the box for one kind of document and sets the caller's three members through the
// reference parameters. kind is more than text: Rechnung leads to the properties
// PrintCopiesFilePathPatternRechnung, PrintCopiesFileNamePatternRechnung and
// SavePrintCopyRechnung, and it selects the dialogs below, so it must match the property suffix
// exactly.
void TfmEnDruckkopien::addGroup(const QString &caption, const QString &kind, TcxTIButtonEdit *&path,
    TcxTIButtonEdit *&name, TcxTICheckBox *&check)
{
    QFont patternFont(u"Consolas"_s, 9);
    // If Consolas is not installed, the hint lets Qt look for another typewriter font.
    patternFont.setStyleHint(QFont::TypeWriter);
    const auto patternEdit = [&](const QString &editName) {
        auto *edit = new TcxTIButtonEdit(this);
        edit->setObjectName(editName);
        edit->LineEdit()->setReadOnly(true); // changed through the buttons only
        edit->LineEdit()->setFont(patternFont);
        edit->AddButton(u"..."_s);
        return edit;
    };
    path = patternEdit(u"edtPrintCopiesFilePath"_s + kind);
    // The click handler knows this button by index 1, so it must be added after the pattern
    // button.
    path->AddButton({}, style()->standardIcon(QStyle::SP_DialogSaveButton));
    name = patternEdit(u"edtPrintCopiesFileName"_s + kind);
    check = new TcxTICheckBox(u"Druckkopie automatisch erstellen"_s, this);
    check->setObjectName(u"chkPrintCopy"_s + kind);
    AddBinding(path, u"PrintCopiesFilePathPattern"_s + kind);
    AddBinding(name, u"PrintCopiesFileNamePattern"_s + kind);
    AddBinding(check, u"SavePrintCopy"_s + kind);
    TdxLayoutGroup *box = AddBox(caption);
    box->CreateItem(path, u"Speicherverzeichnis:"_s)->SetAlignHorz(ahClient);
    box->CreateItem(name, u"Dateiname:"_s)->SetAlignHorz(ahClient);
    box->CreateItem(check);

    // The handlers run after this call has returned, so they capture copies of the pointers and
    // nothing by reference.
    TcxTIButtonEdit *pathEdit = path;
    TcxTIButtonEdit *nameEdit = name;
    const QString folderCaption = u"Verzeichnis Druckkopie - "_s + kind;
    const bool rechnung = kind == u"Rechnung"_s;
    path->OnButtonClick = [this, pathEdit, folderCaption, rechnung](int index) {
        if (index == 1) {
            // The matching Evaluate goes along as a function pointer, which keeps ChooseFolder
            // free of the document kind.
            ChooseFolder(pathEdit, folderCaption,
                rechnung ? &TFilePathPatternRechnung::Evaluate
                         : &TFilePathPatternAusbildungsnachweis::Evaluate);
        } else if (rechnung) {
            auto editor = TfrmFilePathPatternRechnung::CreateEditor();
            EditPattern(pathEdit, *editor);
        } else {
            auto editor = TfrmFilePathPatternAusbildungsnachweis::CreateEditor();
            EditPattern(pathEdit, *editor);
        }
    };
    // Both kinds use the same editor for file names, unlike the folder patterns, and the single
    // button makes the index irrelevant.
    name->OnButtonClick = [this, nameEdit](int) {
        auto editor = TfrmFileNamePatternBerichte::CreateEditor();
        EditPattern(nameEdit, *editor);
    };
}

// Stores the new pattern in the working copy only; the live settings receive it when the page is
// applied. Any result other than OK leaves the working copy untouched.
void TfmEnDruckkopien::EditPattern(TcxTIButtonEdit *edit, TCustomEnvPatternForm &editor)
{
    TCustomSettings *copy = WorkingCopy();
    if (!copy)
        return;
    // The bound field name doubles as the property name, so one method serves path and name edits
    // of both kinds. The bytes stay in a local because the name is used again after the dialog.
    const QByteArray property = edit->DataBinding()->FieldName().toLatin1();
    editor.SetPosition(poOwnerFormCenter);
    editor.SetPattern(copy->property(property.constData()).toString());
    if (ShowModal(editor) != mrOk)
        return;
    copy->setProperty(property.constData(), editor.Pattern());
    // setProperty goes past the edit, which would otherwise still show the old pattern. OnEdited
    // may be empty, so it is tested before the call.
    edit->DataBinding()->RefreshEditor();
    if (OnEdited)
        OnEdited();
}

void TfmEnDruckkopien::ChooseFolder(
    TcxTIButtonEdit *edit, const QString &caption, QString (*evaluate)(const QString &pattern))
{
    TCustomSettings *copy = WorkingCopy();
    if (!copy)
        return;
    const QByteArray property = edit->DataBinding()->FieldName().toLatin1();
    // the folder the pattern names today, variables expanded
    QString folder = evaluate(copy->property(property.constData()).toString());
    // folder carries the evaluated start directory in and the choice out; a cancelled dialog
    // leaves the pattern with its variables in place.
    if (!BrowseForFolder(caption, {}, folder, this, bifNewDialogStyle))
        return;
    // On Windows this stores C:/Kopien with a backslash. The text is now a fixed path, so later
    // evaluations have no variables left to expand.
    copy->setProperty(property.constData(), QDir::toNativeSeparators(folder));
    edit->DataBinding()->RefreshEditor();
    if (OnEdited)
        OnEdited();
}

// --- update reminder -----------------------------------------------------------------------

TfmEnOptionenWebUpdate::TfmEnOptionenWebUpdate(QWidget *parent)
    : TfmCustomOptionFrame(parent)
{
    chkIsNewLzrModulsReminding = AddCheckBox(u"chkIsNewLzrModulsReminding"_s,
        u"Suche nach neuen Module-Versionen beim Programmstart"_s, u"IsNewLzrModulsReminding"_s);
    edtNewLzrModulsRemindInterval = AddSpinEdit(
        u"edtNewLzrModulsRemindInterval"_s, {}, u"NewLzrModulsRemindInterval"_s, 0, 90, u"(alle ... Tage)"_s);
    // Comes last because it needs both pointers; the interval of 0 to 90 days follows the state of
    // the check box.
    EnableWhileChecked(chkIsNewLzrModulsReminding, { edtNewLzrModulsRemindInterval });
}
