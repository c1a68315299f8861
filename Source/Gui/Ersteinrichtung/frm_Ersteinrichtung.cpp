/*
 * Builds a first-run wizard of six pages and saves what they collect. The wizard owns one data
 * object for each page after the start page; the page's editors are bound to it by property name,
 * so input reaches the data when the editors post. Changing the page and pressing OK both go
 * through currentPageValid, which posts and checks the page shown, while the start page reads the
 * head office's file into Organisation instead. OK then joins that organisation first and saves
 * the ticked pages in page order, marking each finished step so that a repeated OK goes on where
 * the last one failed.
 */
#include "Gui/Ersteinrichtung/frm_Ersteinrichtung.h"

#include "Gui/Customs/u_LayoutBuilder.h"
#include "Gui/Ersteinrichtung/u_ErsteinrichtungWSD.h"
#include "Models/Helper/u_DBHelper.h"
#include "Models/u_InstallationBOM.h"
#include "Platform/Rest/DBEProtocol.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/AwDialogs.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMoveEvent>
#include <QTextBrowser>
#include <QToolButton>

using namespace Qt::StringLiterals;

// The information texts are resources of the program: linked from the static library
// only when something refers to their initialisation.
static void initErsteinrichtungResource()
{
    // The macro declares an external function, so this helper has to stay outside every namespace;
    // inside the anonymous one below the linker would not find the resource's symbol.
    Q_INIT_RESOURCE(Ersteinrichtung);
}

namespace {

// A resource that cannot be opened gives an empty string, so the page still appears, with an empty
// information box. The prefix makes the name a resource path: "IDS_INFO_ERSTEINRICHTUNG_STARTPAGE"
// is read from ":/IDS_INFO_ERSTEINRICHTUNG_STARTPAGE".
QString infoText(const QString &resource)
{
    initErsteinrichtungResource();
    QFile file(u":/"_s + resource);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TcxTICheckBox *boundCheckBox(const QString &caption, QWidget *parent)
{
    auto *box = new TcxTICheckBox(caption, parent);
    // A tick has to reach the bound data with the click, not when the focus leaves the box:
    // UpdateActions reads SaveSettings from the data, not from the editor.
    box->SetImmediatePost(true);
    return box;
}

TcxTITextEdit *nameEdit(QWidget *parent)
{
    auto *edit = new TcxTITextEdit(parent);
    edit->SetMaxLength(25);
    return edit;
}

QLabel *wrappedText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // With wrapping the text grows in height within the width its layout item sets; a plain label
    // would ask for the width of the whole sentence on one line.
    label->setWordWrap(true);
    return label;
}

/// A password and its repetition: masked, or in plain text.
void showPasswordsPlain(bool plain, TcxTITextEdit *first, TcxTITextEdit *second)
{
    first->SetPasswordMode(!plain);
    second->SetPasswordMode(!plain);
}

} // namespace

// --- pages ------------------------------------------------------------------------------------

TfmEECustomPage::TfmEECustomPage(QWidget *parent, const QString &header, const QString &infoResource,
    QSize infoSize, bool withSaveSettings)
    : TCustomWizardPage(parent)
    , InfoBox(new QTextBrowser(this))
    , FHeader(header)
    , FInfoSize(infoSize)
{
    InfoBox->setObjectName(u"InfoBox"_s);
    // The browser only displays the text: a clicked link must not make it load the target in place
    // of the information.
    InfoBox->setOpenLinks(false);
    InfoBox->setHtml(infoText(infoResource));
    // Without this box chkSaveSettings stays nullptr, and BuildLayout and LoadSourceData take that
    // as the sign of a page that has nothing to save.
    if (withSaveSettings) {
        chkSaveSettings = boundCheckBox(u"Die Einstellungen dieser Seite prüfen und speichern"_s, this);
        chkSaveSettings->setObjectName(u"chkSaveSettings"_s);
        // The virtual call is resolved when the signal arrives, not here in the base constructor,
        // so it reaches an override such as the one of TfmEEMasterPasswort.
        connect(chkSaveSettings, &TcxCustomEdit::EditValueChanged, this, [this] { UpdateActions(); });
    }
}

void TfmEECustomPage::BuildLayout()
{
    auto b = CreateLayoutBuilder(LayoutControl);
    b->BeginHeader(FHeader).EndGroup();
    b->BeginFrame();
    b->AddItem(InfoBox, {}).ControlWidth(FInfoSize.width()).ControlHeight(FInfoSize.height());
    // Notes are added before the editor group opens, so they stay readable when the group is
    // disabled.
    BuildNotes(*b);
    if (chkSaveSettings) {
        // EditorGroup must be set before BuildEditors runs: TfmEEAusbildungsarten uses it there as
        // the parent of its labels.
        EditorGroup = b->BeginColGroup().Group()->Widget();
        BuildEditors(*b);
        // The group ends before the save box is added. Inside it, an unticked box would be
        // disabled together with the editors and could not be ticked again.
        b->EndGroup();
        b->AddSeparator();
        b->AddItem(chkSaveSettings, {}).AlignHorz(ahLeft);
        FitCheckBoxWidth(chkSaveSettings);
    } else {
        BuildEditors(*b);
    }
    b->EndGroup();
    b->FormSizeable();
    UpdateActions();
}

// The start page comes through here without data: it has no save box and its BindEditors is the
// empty default, so only the enabled state is refreshed.
void TfmEECustomPage::LoadSourceData()
{
    if (chkSaveSettings)
        chkSaveSettings->DataBinding()->Bind(SourceData(), u"SaveSettings"_s);
    BindEditors();
    UpdateActions();
}

void TfmEECustomPage::UpdateActions()
{
    // The layout and the data may be missing when this is called. BuildLayout and LoadSourceData
    // both call it at their end, so whichever runs last brings the group into line with
    // SaveSettings.
    if (EditorGroup && SourceData())
        EditorGroup->setEnabled(SourceData()->SaveSettings());
}

TfmEEStartseite::TfmEEStartseite(QWidget *parent)
    : TfmEECustomPage(
        parent, u"(Seite 1/6) - Startseite"_s, u"IDS_INFO_ERSTEINRICHTUNG_STARTPAGE"_s, { 500, 330 }, false)
    , chkFiliale(new TcxCheckBox(u"Filiale einer bestehenden Fahrschule"_s, this))
    , edtOrganisationsdatei(new QLineEdit(this))
    , btnOrganisationsdatei(new QToolButton(this))
    , edtPassphrase(new QLineEdit(this))
{
    chkFiliale->setObjectName(u"chkFiliale"_s);
    edtOrganisationsdatei->setObjectName(u"edtOrganisationsdatei"_s);
    btnOrganisationsdatei->setObjectName(u"btnOrganisationsdatei"_s);
    btnOrganisationsdatei->setText(u"..."_s);
    edtPassphrase->setObjectName(u"edtPassphrase"_s);
    edtPassphrase->setEchoMode(QLineEdit::Password);
    connect(chkFiliale, &TcxCustomEdit::EditValueChanged, this, [this] { UpdateActions(); });
    // An exception must not leave a slot that Qt calls, hence the guard around the file choice.
    connect(
        btnOrganisationsdatei, &QToolButton::clicked, this, [this] { RunGuarded([this] { ChooseFile(); }); });
}

void TfmEEStartseite::BuildEditors(ILayoutBuilder &b)
{
    b.AddSeparator();
    b.AddItem(chkFiliale, {}).AlignHorz(ahLeft);
    FitCheckBoxWidth(chkFiliale);
    b.AddItem(
         wrappedText(u"Die Zentrale schreibt ihre Organisationsdatei mit \"lenzora-setup "
                     "--organisation-speichern DATEI\". Die Filiale übernimmt daraus die Kennung der "
                     "Organisation und behält ihre eigene Filial-Kennung, ihren Namen und ihre Anschrift."_s,
             this),
         {})
        .ControlWidth(500);
    // A layout item holds one widget, so the path field and its button share a container. The
    // stretch of 1 gives the field all the width the button does not need, 400 together.
    auto *datei = new QWidget(this);
    auto *row = new QHBoxLayout(datei);
    // Without the default margins the path field lines up with the pass phrase field below it.
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(edtOrganisationsdatei, 1);
    row->addWidget(btnOrganisationsdatei);
    b.AddItem(datei, u"Organisationsdatei:"_s).ControlWidth(400);
    b.AddItem(edtPassphrase, u"Passphrase:"_s).ControlWidth(200);
}

// The base method is not called because this page has no editor group. Disabled fields keep their
// text, so ticking the box again brings the earlier input back; ReadOrganisation ignores it in the
// meantime.
void TfmEEStartseite::UpdateActions()
{
    const bool filiale = chkFiliale->Checked();
    for (QWidget *w :
        std::initializer_list<QWidget *> { edtOrganisationsdatei, btnOrganisationsdatei, edtPassphrase })
        w->setEnabled(filiale);
}

void TfmEEStartseite::ChooseFile()
{
    QFileDialog dialog(this);
    UseGermanFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.selectFile(edtOrganisationsdatei->text());
    // Cancelling keeps the path entered before. The second test protects constFirst below, which
    // needs a list that is not empty.
    if (ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The path is shown in the notation of the platform, on Windows with backslashes;
    // ReadOrganisation turns it back into Qt's forward slashes before it opens the file.
    edtOrganisationsdatei->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

bool TfmEEStartseite::ReadOrganisation(std::optional<TOrganisation> &organisation)
{
    // Cleared before anything else, so that unticking the box or a failed attempt cannot leave the
    // organisation of an earlier, successful reading behind for OkClick to join.
    organisation.reset();
    if (!chkFiliale->Checked())
        return true;
    const QString file = QDir::fromNativeSeparators(edtOrganisationsdatei->text().trimmed());
    if (file.isEmpty()) {
        ShowMessageDlg(u"Bitte wählen Sie die Organisationsdatei der Zentrale aus."_s, mtError, mbOK);
        edtOrganisationsdatei->setFocus();
        return false;
    }
    // The pass phrase is held in a local variable so that it can be wiped on both ways out, after
    // success and after a refusal.
    QString passphrase = edtPassphrase->text();
    try {
        organisation = ReadOrganisationFile(file, passphrase);
    } catch (const Exception &e) {
        // Wiped before the message appears, since the modal dialog may stay open for a long time.
        SecureClear(passphrase);
        // After the message the focus goes to the field to mend, chosen by how the text begins:
        // "Die Passphrase" leads to the pass phrase, anything else to the file. Rewording the
        // message in ReadOrganisationFile therefore affects this choice.
        ShowMessageDlg(e.Message(), mtError, mbOK);
        (e.Message().startsWith(u"Die Passphrase"_s) ? edtPassphrase : edtOrganisationsdatei)->setFocus();
        return false;
    }
    SecureClear(passphrase);
    return true;
}

TFahrschulEditoren::TFahrschulEditoren(QWidget *parent)
    : edtName(new TcxTITextEdit(parent))
    , edtStrasse(new TcxTITextEdit(parent))
    , edtPLZ(new TcxTITextEdit(parent))
    , edtOrt(new TcxTITextEdit(parent))
    , edtTelefon(new TcxTITextEdit(parent))
    , edtEMail(new TcxTITextEdit(parent))
{
    // One table for names and limits. The lengths come from TFahrschulIdentitaet, so the editors
    // accept no more characters than the identity's own limits say. The widgets belong to the
    // parent passed in; this struct deletes none of them.
    const struct
    {
        TcxTITextEdit *Edit;
        const char16_t *Name;
        int MaxLength;
    } edits[] = {
        { edtName, u"edtName", TFahrschulIdentitaet::MaxName },
        { edtStrasse, u"edtStrasse", TFahrschulIdentitaet::MaxStrasse },
        { edtPLZ, u"edtPLZ", TFahrschulIdentitaet::MaxPLZ },
        { edtOrt, u"edtOrt", TFahrschulIdentitaet::MaxOrt },
        { edtTelefon, u"edtTelefon", TFahrschulIdentitaet::MaxTelefon },
        { edtEMail, u"edtEMail", TFahrschulIdentitaet::MaxEMail },
    };
    for (const auto &e : edits) {
        e.Edit->setObjectName(QString::fromUtf16(e.Name));
        e.Edit->SetMaxLength(e.MaxLength);
    }
}

void TFahrschulEditoren::AddTo(ILayoutBuilder &b) const
{
    b.AddItem(edtName, u"Name:"_s).ControlWidth(320);
    b.AddItem(edtStrasse, u"Straße:"_s).ControlWidth(320);
    b.AddItem(edtPLZ, u"PLZ:"_s).ControlWidth(80);
    b.AddItem(edtOrt, u"Ort:"_s).ControlWidth(240);
    b.AddItem(edtTelefon, u"Telefon:"_s).ControlWidth(200);
    b.AddItem(edtEMail, u"E-Mail:"_s).ControlWidth(320);
}

// The property names are plain text: the compiler does not notice when one of them no longer
// matches a property of the data class.
void TFahrschulEditoren::Bind(TWSDFahrschule *data) const
{
    edtName->DataBinding()->Bind(data, u"Name"_s);
    edtStrasse->DataBinding()->Bind(data, u"Strasse"_s);
    edtPLZ->DataBinding()->Bind(data, u"PLZ"_s);
    edtOrt->DataBinding()->Bind(data, u"Ort"_s);
    edtTelefon->DataBinding()->Bind(data, u"Telefon"_s);
    edtEMail->DataBinding()->Bind(data, u"EMail"_s);
}

TfmEEFahrschule::TfmEEFahrschule(QWidget *parent)
    : TfmEECustomPage(parent, u"(Seite 2/6) - Name und Anschrift der Fahrschule..."_s,
        u"IDS_INFO_ERSTEINRICHTUNG_FAHRSCHULE"_s, { 480, 150 }, true)
    , Editoren(this)
{
    // Without its name the school prints no letterhead: this page is always saved.
    chkSaveSettings->setEnabled(false);
}

void TfmEEFahrschule::BuildEditors(ILayoutBuilder &b)
{
    Editoren.AddTo(b);
}

void TfmEEFahrschule::BindEditors()
{
    // The cast is unchecked. It relies on the wizard's constructor registering this page together
    // with a TWSDFahrschule.
    Editoren.Bind(static_cast<TWSDFahrschule *>(SourceData()));
}

TfmEEAdminBenutzer::TfmEEAdminBenutzer(QWidget *parent)
    : TfmEECustomPage(parent, u"(Seite 3/6) - Benutzer Administrator anlegen..."_s,
        u"IDS_INFO_ERSTEINRICHTUNG_ADMINBENUTZER"_s, { 480, 150 }, true)
    , lblNachname(new QLabel(this))
    , lblAnmeldename(new QLabel(this))
    , lblBenutzerrecht(new QLabel(this))
    , edtPasswort1(new TcxTITextEdit(this))
    , edtPasswort2(new TcxTITextEdit(this))
    , chkPasswordPlainText(new TcxCheckBox(u"Passwort im Klartext anzeigen"_s, this))
{
    edtPasswort1->setObjectName(u"edtPasswort1"_s);
    edtPasswort2->setObjectName(u"edtPasswort2"_s);
    chkPasswordPlainText->setObjectName(u"chkPasswordPlainText"_s);
    // Both fields start masked, which matches the unticked box; from then on the box's change
    // signal drives the mode.
    showPasswordsPlain(false, edtPasswort1, edtPasswort2);
    connect(chkPasswordPlainText, &TcxCustomEdit::EditValueChanged, this,
        [this] { chkPasswordPlainTextEditValueChanged(); });
    // Without the administrator nobody could log in: this page is always saved.
    chkSaveSettings->setEnabled(false);
}

void TfmEEAdminBenutzer::chkPasswordPlainTextEditValueChanged()
{
    showPasswordsPlain(chkPasswordPlainText->Checked(), edtPasswort1, edtPasswort2);
}

void TfmEEAdminBenutzer::BuildEditors(ILayoutBuilder &b)
{
    b.AddItem(lblNachname, u"Name:"_s);
    b.AddItem(lblAnmeldename, u"Anmeldename:"_s);
    b.AddItem(lblBenutzerrecht, u"Benutzerrecht:"_s);
    b.AddItem(edtPasswort1, u"Passwort:"_s).ControlWidth(200);
    b.AddItem(edtPasswort2, u"Passwort wiederholen"_s).ControlWidth(200);
    // under the password fields, where the page's other values start
    b.AddItem(chkPasswordPlainText, u" "_s).AlignHorz(ahLeft);
    FitCheckBoxWidth(chkPasswordPlainText);
}

void TfmEEAdminBenutzer::BindEditors()
{
    // The labels are filled once, when the data is loaded, and do not follow later changes of the
    // data. Only the two password fields are bound and write back.
    auto *data = static_cast<TWSDAdminBenutzer *>(SourceData());
    lblNachname->setText(data->Nachname());
    lblAnmeldename->setText(data->Anmeldename());
    lblBenutzerrecht->setText(data->BenutzerrechtName());
    edtPasswort1->DataBinding()->Bind(data, u"Passwort1"_s);
    edtPasswort2->DataBinding()->Bind(data, u"Passwort2"_s);
}

TfmEEMasterPasswort::TfmEEMasterPasswort(QWidget *parent)
    : TfmEECustomPage(parent, u"(Seite 4/6) - Master-Passwort der Organisation festlegen..."_s,
        u"IDS_INFO_ERSTEINRICHTUNG_MASTERPASSWORT"_s, { 480, 150 }, true)
    , lblHinweis(wrappedText({}, this))
    , edtPasswort1(new TcxTITextEdit(this))
    , edtPasswort2(new TcxTITextEdit(this))
    , chkPasswordPlainText(new TcxCheckBox(u"Passwort im Klartext anzeigen"_s, this))
{
    // The note starts empty; UpdateActions chooses its text, which depends on the kind of
    // installation and on the data.
    lblHinweis->setObjectName(u"lblHinweis"_s);
    edtPasswort1->setObjectName(u"edtPasswort1"_s);
    edtPasswort2->setObjectName(u"edtPasswort2"_s);
    chkPasswordPlainText->setObjectName(u"chkPasswordPlainText"_s);
    showPasswordsPlain(false, edtPasswort1, edtPasswort2);
    connect(chkPasswordPlainText, &TcxCustomEdit::EditValueChanged, this,
        [this] { showPasswordsPlain(chkPasswordPlainText->Checked(), edtPasswort1, edtPasswort2); });
}

void TfmEEMasterPasswort::BuildNotes(ILayoutBuilder &b)
{
    b.AddItem(lblHinweis, {}).ControlWidth(480);
}

void TfmEEMasterPasswort::BuildEditors(ILayoutBuilder &b)
{
    b.AddItem(edtPasswort1, u"Master-Passwort:"_s).ControlWidth(200);
    b.AddItem(edtPasswort2, u"Passwort wiederholen"_s).ControlWidth(200);
    b.AddItem(chkPasswordPlainText, u" "_s).AlignHorz(ahLeft);
    FitCheckBoxWidth(chkPasswordPlainText);
}

void TfmEEMasterPasswort::BindEditors()
{
    edtPasswort1->DataBinding()->Bind(SourceData(), u"Passwort1"_s);
    edtPasswort2->DataBinding()->Bind(SourceData(), u"Passwort2"_s);
}

// Runs each time the page is reached, but touches the tick only when the state changes, so the
// user's own choice survives leaving and returning. Example: the first visit without a file
// changes nothing; after a file was named, SaveSettings becomes false; when the file is withdrawn
// again, it becomes true unless a master password already exists.
void TfmEEMasterPasswort::SetFiliale(bool filiale)
{
    // a branch joined by the set-up has its master password from the head office as well
    filiale = filiale || IsFilialeInstallation();
    auto *data = static_cast<TWSDMasterPasswort *>(SourceData());
    if (filiale != FFiliale && data) {
        // a branch saves none; back at the head office the page's start value returns
        data->SetSaveSettings(!filiale && !data->Vorhanden());
        // The value was changed in the data behind the editor's back, so the box has to be told to
        // read it again.
        chkSaveSettings->DataBinding()->RefreshEditor();
    }
    // Stored before UpdateActions, which reads it to choose the note and to lock the box.
    FFiliale = filiale;
    UpdateActions();
}

// The base call sets the editors by SaveSettings, which SetFiliale has turned off for a branch.
// Disabling the box as well keeps the user from switching them on again.
void TfmEEMasterPasswort::UpdateActions()
{
    TfmEECustomPage::UpdateActions();
    chkSaveSettings->setEnabled(!FFiliale);
    const auto *data = static_cast<TWSDMasterPasswort *>(SourceData());
    // The cases go from narrow to wide and the first match wins: a branch already joined, a branch
    // that has only named its file so far, a head office with an existing password, and otherwise
    // no text. Testing FFiliale alone first would hide the note for the joined branch.
    lblHinweis->setText(FFiliale && IsFilialeInstallation()
            ? u"Diese Filiale hat das Master-Passwort mit der Organisationsdatei ihrer Zentrale übernommen. "
              u"Ändern kann es nur die Zentrale; die Filiale übernimmt es dann mit deren neuer "
              u"Organisationsdatei (\"lenzora-setup --organisation DATEI\")."_s
            : FFiliale
            ? u"Diese Filiale übernimmt das Master-Passwort mit der Organisationsdatei ihrer Zentrale."_s
            : data && data->Vorhanden()
            ? u"Für diese Installation ist bereits ein Master-Passwort gesetzt. Es bleibt, solange Sie "
              u"diese Seite nicht prüfen und speichern lassen."_s
            : QString());
    // With nothing to say, the label is hidden instead of standing there as an empty line.
    lblHinweis->setVisible(!lblHinweis->text().isEmpty());
}

TfmEETheoriethemen::TfmEETheoriethemen(QWidget *parent)
    : TfmEECustomPage(parent, u"(Seite 5/6) - Rahmenplan Theoriethemen konfigurieren..."_s,
        u"IDS_INFO_ERSTEINRICHTUNG_THEORIETHEMEN"_s, { 480, 150 }, true)
    , chkGrundstoff(boundCheckBox(u"für alle Klassen"_s, this))
{
    chkGrundstoff->setObjectName(u"chkGrundstoff"_s);
    // One box for each group, appended in the order of the array. BindEditors pairs box i with
    // group i by that position, so nothing may be inserted or sorted in between.
    for (const auto &gruppe : TWSDTheoriethemen::KlassenGruppen) {
        auto *box = boundCheckBox(QString::fromUtf16(gruppe.Caption), this);
        box->setObjectName(u"chk"_s + QString::fromLatin1(gruppe.Property));
        chkKlassen << box;
    }
}

void TfmEETheoriethemen::BuildEditors(ILayoutBuilder &b)
{
    b.AddItem(chkGrundstoff, u"Grundstoff:"_s);
    FitCheckBoxWidth(chkGrundstoff);
    for (int i = 0; i < chkKlassen.size(); ++i) {
        // Only the first box carries the caption: i = 0 gets "Klassenstoff:", the boxes after it a
        // single space, which keeps them in the editor column beneath it.
        b.AddItem(chkKlassen.at(i), i == 0 ? u"Klassenstoff:"_s : u" "_s);
        FitCheckBoxWidth(chkKlassen.at(i));
    }
}

void TfmEETheoriethemen::BindEditors()
{
    chkGrundstoff->DataBinding()->Bind(SourceData(), u"Grundstoff"_s);
    for (int i = 0; i < chkKlassen.size(); ++i)
        chkKlassen.at(i)->DataBinding()->Bind(
            SourceData(), QString::fromLatin1(TWSDTheoriethemen::KlassenGruppen[i].Property));
}

TfmEEAusbildungsarten::TfmEEAusbildungsarten(QWidget *parent)
    : TfmEECustomPage(parent, u"(Seite 6/6) - Ausbildungsarten erstellen..."_s,
        u"IDS_INFO_ERSTEINRICHTUNG_AUSBILDUNGSARTEN"_s, { 480, 150 }, true)
    , edtAA1_Name(nameEdit(this))
    , chkAA1_SaveSetting(boundCheckBox(u"Ausbildungsart anlegen"_s, this))
    , edtAA2_Name(nameEdit(this))
    , chkAA2_SaveSetting(boundCheckBox(u"Ausbildungsart anlegen"_s, this))
{
    edtAA1_Name->setObjectName(u"edtAA1_Name"_s);
    chkAA1_SaveSetting->setObjectName(u"chkAA1_SaveSetting"_s);
    edtAA2_Name->setObjectName(u"edtAA2_Name"_s);
    chkAA2_SaveSetting->setObjectName(u"chkAA2_SaveSetting"_s);
}

void TfmEEAusbildungsarten::BuildEditors(ILayoutBuilder &b)
{
    // Both training types have the same three rows: explanation, name and a tick of their own,
    // which is separate from the tick that saves the page.
    const struct
    {
        const char16_t *Text;
        TcxTITextEdit *Name;
        TcxTICheckBox *Save;
    } vorlagen[] = {
        { u"Diese universelle Ausbildungsart kann durch die gewählten Vorgaben (Mindestalter, Theorie- und "
          u"Praxisvorlauf) für z.B. die Klasse B, A2, usw. verwendet werden.",
            edtAA1_Name, chkAA1_SaveSetting },
        { u"Diese Ausbildungsart hat die Vorgaben, die für B17 benötigt werden.", edtAA2_Name,
            chkAA2_SaveSetting },
    };
    for (const auto &v : vorlagen) {
        // The text labels are created here and not in the constructor because their parent,
        // EditorGroup, exists only once BuildLayout has opened the group.
        b.AddItem(wrappedText(QString::fromUtf16(v.Text), EditorGroup), {}).ControlWidth(480).TopOffset(6);
        b.AddItem(v.Name, u"Name:"_s).ControlWidth(200);
        b.AddItem(v.Save, u" "_s).AlignHorz(ahLeft);
        FitCheckBoxWidth(v.Save);
    }
}

void TfmEEAusbildungsarten::BindEditors()
{
    edtAA1_Name->DataBinding()->Bind(SourceData(), u"AA1_Name"_s);
    chkAA1_SaveSetting->DataBinding()->Bind(SourceData(), u"AA1_SaveSetting"_s);
    edtAA2_Name->DataBinding()->Bind(SourceData(), u"AA2_Name"_s);
    chkAA2_SaveSetting->DataBinding()->Bind(SourceData(), u"AA2_SaveSetting"_s);
}

// --- the wizard -----------------------------------------------------------------------------------

TfrmErsteinrichtung::TfrmErsteinrichtung(QWidget *parent)
    : TCustomWizardForm(parent)
    , Fahrschule(new TWSDFahrschule(this))
    , AdminBenutzer(new TWSDAdminBenutzer(this))
    , MasterPasswort(new TWSDMasterPasswort(this))
    , Theoriethemen(new TWSDTheoriethemen(this))
    , Ausbildungsarten(new TWSDAusbildungsarten(this))
{
    setWindowTitle(u"Ersteinrichtung Lenzora"_s);
    SetFormBorderStyle(this, bsDialog);
    // The order of these calls must match the page numbers written in the headers, "Seite 1/6" to
    // "Seite 6/6", and it is also the order in which OkClick saves. The start page is registered
    // without data, since ReadOrganisation delivers its result.
    AddPageCreated<TfmEEStartseite>(nullptr);
    AddPage<TfmEEFahrschule>(Fahrschule);
    AddPage<TfmEEAdminBenutzer>(AdminBenutzer);
    AddPage<TfmEEMasterPasswort>(MasterPasswort);
    // The theory page is the tallest: created at once, the wizard sizes itself to it.
    AddPageCreated<TfmEETheoriethemen>(Theoriethemen);
    AddPage<TfmEEAusbildungsarten>(Ausbildungsarten);
    // A page with input starts in its first field, so that the keyboard can go on typing.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        // The index is -1 when the tab widget has no current page, and Pages.at would not accept
        // that; Pages.value below returns an empty record instead.
        const auto *page = index >= 0 && index < PageCount()
            ? qobject_cast<TfmEECustomPage *>(Pages.at(index).Page)
            : nullptr;
        // the start page has named the head office's file, or no longer names one
        if (auto *master = qobject_cast<TfmEEMasterPasswort *>(Pages.value(index).Page))
            master->SetFiliale(Organisation.has_value());
        // This comes after SetFiliale, which can disable the password fields: on a branch the
        // first editor is then disabled and the focus stays where it is.
        if (QWidget *editor = page ? page->FirstEditor() : nullptr; editor && editor->isEnabled())
            editor->setFocus();
    });
}

// Nothing is deleted by hand: the data objects were created with the wizard as their parent and go
// with it.
TfrmErsteinrichtung::~TfrmErsteinrichtung() = default;

bool TfrmErsteinrichtung::Execute()
{
    // A single row in one of these tables is enough to skip the wizard. The caller gets false
    // then, the same result as after a cancelled wizard.
    for (const auto *table : { u"BENUTZER", u"THEORIETHEMA", u"AUSBILDUNGSART" })
        if (GetTableRowCount(QString::fromUtf16(table)) > 0)
            return false;
    TfrmErsteinrichtung wizard;
    return ShowModal(wizard) == mrOk;
}

void TfrmErsteinrichtung::showEvent(QShowEvent *event)
{
    TCustomWizardForm::showEvent(event);
    centre();
    // Without a main window there is nothing to follow. Installing the filter again on a later
    // show does no harm, as Qt keeps one registration for each filter object.
    if (QWidget *main = MainForm(); main && !FFollowMainWindow) {
        FFollowMainWindow = true;
        main->installEventFilter(this);
    }
}

void TfrmErsteinrichtung::centre()
{
    ApplyFormPosition(this, poMainFormCenter);
    // Remembered after the placing, so that moveEvent can tell this position from one the user
    // chose.
    FCentredAt = pos();
}

// The window system also reports the wizard's own centring as a spontaneous move, so the position
// has to be compared as well. Example: centred at (300, 200), a report of (300, 200) keeps the
// wizard following; dragged to (340, 220), it stays where the user put it.
void TfrmErsteinrichtung::moveEvent(QMoveEvent *event)
{
    TCustomWizardForm::moveEvent(event);
    // a move that is not the centring: the user placed the wizard
    if (FFollowMainWindow && isVisible() && event->spontaneous() && pos() != FCentredAt)
        FFollowMainWindow = false;
}

bool TfrmErsteinrichtung::eventFilter(QObject *watched, QEvent *event)
{
    if (FFollowMainWindow && isVisible() && watched == MainForm()
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        centre();
    // The event is passed on in every case, so the main window still handles its own moves and
    // size changes. After following has ended, the filter does nothing but this.
    return TCustomWizardForm::eventFilter(watched, event);
}

bool TfrmErsteinrichtung::currentPageValid()
{
    const int index = PageControl->ActivePageIndex();
    if (index < 0 || index >= PageCount())
        return true;
    // The start page comes first because it has no data object to ask. Its check has a lasting
    // effect: it refills or clears Organisation each time the page is left.
    if (auto *start = qobject_cast<TfmEEStartseite *>(Pages.at(index).Page))
        return start->ReadOrganisation(Organisation);
    // Posting has to come before IsValid, which would otherwise judge the values from before the
    // last input. The first editor that refuses its value gets the focus, and the data is not
    // checked at all.
    if (TCustomWizardPage *page = Pages.at(index).Page)
        if (TcxCustomEdit *invalid = PostOwnedEditValues(page)) {
            ShowMessageDlg(invalid->ValidationError(), mtError, mbOK);
            invalid->setFocus();
            return false;
        }
    TBaseWizardSourceData *data = Pages.at(index).SourceData;
    return !data || data->IsValid();
}

// The target page plays no part: going back also needs valid input on the page being left.
void TfrmErsteinrichtung::PageChanging(int, bool &allowChange)
{
    allowChange = currentPageValid();
}

void TfrmErsteinrichtung::OkClick()
{
    // The wizard closes only when everything below went through.
    SetFormModalResult(this, mrNone);
    // Only the page shown is checked here; the others passed the same check when they were left.
    if (!currentPageValid())
        return;
    // Refused only when both hold: page 3 is not to be saved and the user table is empty. A user
    // who already exists is enough.
    if (!AdminBenutzer->SaveSettings() && GetTableRowCount(u"BENUTZER"_s) == 0) {
        ShowMessageDlg(u"Ohne den Benutzer \"Administrator\" kann sich niemand am Programm anmelden.\r\n"
                       u"Bitte lassen Sie die Einstellungen der Seite 3 prüfen und speichern."_s,
            mtError, mbOK);
        return;
    }
    // first the organisation: the pages after it save for the branch that joined it
    if (Organisation && !FOrganisationJoined) {
        JoinOrganisation(*Organisation); // a refusal raises: its message is shown, nothing saved
        LoadInstallationIntoOptions();
        // Set only after both calls went through. If one of them raises, the next OK tries again;
        // if a later page fails, the next OK does not join a second time.
        FOrganisationJoined = true;
    }
    for (const TWizardPageRec &rec : std::as_const(Pages)) {
        // The start page has no data and the cast then gives nullptr, so it is skipped like pages
        // that were not visited, not ticked or already saved.
        auto *data = qobject_cast<TWSDErsteinrichtung *>(rec.SourceData);
        if (!data || !rec.Page || !rec.Page->Visited || !data->SaveSettings() || data->Saved)
            continue;
        data->SaveData(); // a failure raises: its message is shown and the wizard stays open
        // Set only after the save returned. Example: when page 5 raises, the saved pages before it
        // keep their mark, and the next OK resumes with page 5 and then page 6.
        data->Saved = true;
    }
    SetFormModalResult(this, mrOk);
}

void TfrmErsteinrichtung::CancelClick()
{
    // Pages stored by an OK whose later page failed stay stored: the question says so.
    QStringList gespeichert;
    if (FOrganisationJoined)
        gespeichert << u"Organisation der Zentrale"_s;
    for (const TWizardPageRec &rec : std::as_const(Pages))
        if (const auto *data = qobject_cast<TWSDErsteinrichtung *>(rec.SourceData); data && data->Saved)
            gespeichert << data->Bezeichnung();
    // The names are joined with commas into one sentence, and arg works on the whole text because
    // adjacent literals are merged first.
    const QString folge = gespeichert.isEmpty()
        ? u"Wenn Sie den Dialog abbrechen, werden keine Einstellungen gespeichert."_s
        : u"Bereits gespeichert: %1.\r\nWenn Sie den Dialog abbrechen, werden die übrigen Einstellungen "
          u"nicht "
          u"gespeichert."_s.arg(gespeichert.join(u", "_s));
    // "Nein" is the default button, and any answer other than "Ja" resets the modal result, which
    // keeps the wizard open. After "Ja" the result is left untouched.
    if (ShowMessageDlg(u"Wollen Sie die Ersteinrichtung der Lenzora wirklich abbrechen?\r\n"_s + folge,
            mtWarning, mbYes | mbNo, mrNo)
        != mrYes)
        SetFormModalResult(this, mrNone);
}
