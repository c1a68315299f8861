#pragma once
// The first-run wizard: on an empty database it takes over the organisation of the head office
// when the installation is a new branch of it, stores the school's name and address,
// creates the administrator, stores which topics of the built-in theory curriculum the
// school uses and creates two sample training types. It can only finish with a named school
// and an administrator who can log in.
#include "Gui/Customs/cxTIEdits.h"
#include "Gui/Customs/u_CustomWizard.h"
#include "Setup/u_SetupOrganisation.h"

#include <optional>

class ILayoutBuilder;
class QLabel;
class QLineEdit;
class QToolButton;
class QTextBrowser;
class TWSDAdminBenutzer;
class TWSDFahrschule;
class TWSDMasterPasswort;
class TWSDAusbildungsarten;
class TWSDTheoriethemen;

/// A page of the wizard: a header line, an information text (an HTML resource) and, on
/// the pages with data, the page's editors followed by "Die Einstellungen dieser Seite
/// prüfen und speichern"; the editors are enabled only while that box is ticked.
class TfmEECustomPage : public TCustomWizardPage
{
    Q_OBJECT
public:
    TfmEECustomPage(QWidget *parent, const QString &header, const QString &infoResource, QSize infoSize,
        bool withSaveSettings);
    void BuildLayout() override;
    /// Binds chkSaveSettings, then the page's editors (BindEditors).
    void LoadSourceData() override;
    /// The editor group follows chkSaveSettings.
    virtual void UpdateActions();
    /// The editor that takes the focus when the page is reached; none by default.
    virtual QWidget *FirstEditor() const { return nullptr; }

    QTextBrowser *InfoBox;
    TcxTICheckBox *chkSaveSettings = nullptr;
    QWidget *EditorGroup = nullptr;

protected:
    /// Adds the page's editors between the information text and chkSaveSettings.
    virtual void BuildEditors(class ILayoutBuilder &b) { }
    /// Adds what the page says under its information text, outside the editors.
    virtual void BuildNotes(class ILayoutBuilder &b) { }
    virtual void BindEditors() { }

private:
    QString FHeader;
    QSize FInfoSize;
};

/// The start page; a new branch of an existing school names the organisation file of its head
/// office and the file's pass phrase here.
class TfmEEStartseite : public TfmEECustomPage
{
    Q_OBJECT
public:
    explicit TfmEEStartseite(QWidget *parent = nullptr);
    /// The organisation of the file with the pass phrase: nothing while the box is unticked;
    /// a refusal shows the reason, focuses the field to mend and gives false.
    bool ReadOrganisation(std::optional<TOrganisation> &organisation);
    void UpdateActions() override;

    TcxCheckBox *chkFiliale;
    QLineEdit *edtOrganisationsdatei;
    QToolButton *btnOrganisationsdatei;
    QLineEdit *edtPassphrase;

protected:
    void BuildEditors(ILayoutBuilder &b) override;

private:
    void ChooseFile();
};

/// The editors of the school's identity (TWSDFahrschule), for the wizard's page and the
/// dialog that asks an installation without a name.
struct TFahrschulEditoren
{
    explicit TFahrschulEditoren(QWidget *parent);
    void AddTo(ILayoutBuilder &b) const;
    void Bind(TWSDFahrschule *data) const;

    TcxTITextEdit *edtName;
    TcxTITextEdit *edtStrasse;
    TcxTITextEdit *edtPLZ;
    TcxTITextEdit *edtOrt;
    TcxTITextEdit *edtTelefon;
    TcxTITextEdit *edtEMail;
};

class TfmEEFahrschule : public TfmEECustomPage
{
    Q_OBJECT
public:
    explicit TfmEEFahrschule(QWidget *parent = nullptr);
    QWidget *FirstEditor() const override { return Editoren.edtName; }
    TFahrschulEditoren Editoren;

protected:
    void BuildEditors(ILayoutBuilder &b) override;
    void BindEditors() override;
};

class TfmEEAdminBenutzer : public TfmEECustomPage
{
    Q_OBJECT
public:
    explicit TfmEEAdminBenutzer(QWidget *parent = nullptr);
    QWidget *FirstEditor() const override { return edtPasswort1; }
    /// Ticked: both passwords in plain text; unticked: masked.
    void chkPasswordPlainTextEditValueChanged();

    QLabel *lblNachname;
    QLabel *lblAnmeldename;
    QLabel *lblBenutzerrecht;
    TcxTITextEdit *edtPasswort1;
    TcxTITextEdit *edtPasswort2;
    TcxCheckBox *chkPasswordPlainText;

protected:
    void BuildEditors(ILayoutBuilder &b) override;
    void BindEditors() override;
};

/// The organisation's master password, twice. A branch takes its head office's over: the page
/// then only says so.
class TfmEEMasterPasswort : public TfmEECustomPage
{
    Q_OBJECT
public:
    explicit TfmEEMasterPasswort(QWidget *parent = nullptr);
    QWidget *FirstEditor() const override { return edtPasswort1; }
    /// For a new branch the page saves nothing and its editors stay disabled.
    void SetFiliale(bool filiale);
    void UpdateActions() override;

    QLabel *lblHinweis;
    TcxTITextEdit *edtPasswort1;
    TcxTITextEdit *edtPasswort2;
    TcxCheckBox *chkPasswordPlainText;

protected:
    void BuildNotes(ILayoutBuilder &b) override;
    void BuildEditors(ILayoutBuilder &b) override;
    void BindEditors() override;

private:
    bool FFiliale = false;
};

class TfmEETheoriethemen : public TfmEECustomPage
{
    Q_OBJECT
public:
    explicit TfmEETheoriethemen(QWidget *parent = nullptr);
    TcxTICheckBox *chkGrundstoff;
    /// In the order of TWSDTheoriethemen::KlassenGruppen.
    QList<TcxTICheckBox *> chkKlassen;

protected:
    void BuildEditors(ILayoutBuilder &b) override;
    void BindEditors() override;
};

class TfmEEAusbildungsarten : public TfmEECustomPage
{
    Q_OBJECT
public:
    explicit TfmEEAusbildungsarten(QWidget *parent = nullptr);
    TcxTITextEdit *edtAA1_Name;
    TcxTICheckBox *chkAA1_SaveSetting;
    TcxTITextEdit *edtAA2_Name;
    TcxTICheckBox *chkAA2_SaveSetting;

protected:
    void BuildEditors(ILayoutBuilder &b) override;
    void BindEditors() override;
};

class TfrmErsteinrichtung : public TCustomWizardForm
{
    Q_OBJECT
public:
    explicit TfrmErsteinrichtung(QWidget *parent = nullptr);
    ~TfrmErsteinrichtung() override;

    /// Shows the wizard only while the tables of users, theory topics and training types
    /// are all empty; true when it closed with OK.
    static bool Execute();

    /// Posts and checks the current page, then saves every visited page whose settings
    /// are ticked; the wizard stays open when something is refused or fails.
    void OkClick() override;
    /// Asks; "Nein" keeps the wizard open.
    void CancelClick() override;
    /// Posts the current page's editors; the change needs the page's data to be valid.
    void PageChanging(int newPage, bool &allowChange) override;

    TWSDFahrschule *Fahrschule;
    TWSDAdminBenutzer *AdminBenutzer;
    TWSDMasterPasswort *MasterPasswort;
    TWSDTheoriethemen *Theoriethemen;
    TWSDAusbildungsarten *Ausbildungsarten;

    /// The organisation the start page named; taken over on OK before the other pages save.
    std::optional<TOrganisation> Organisation;

protected:
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// Posts the editors of the current page and checks its data.
    bool currentPageValid();
    /// Centres the wizard on the main window.
    void centre();
    /// The wizard follows the main window, which the window manager may still be placing when
    /// the wizard shows, until the user moves it.
    bool FFollowMainWindow = false;
    QPoint FCentredAt;
    bool FOrganisationJoined = false;
};
