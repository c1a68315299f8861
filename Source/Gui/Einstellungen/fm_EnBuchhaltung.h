#pragma once
// The pages of the category "Buchhaltung": account filters, journal colours, VAT rates,
// booking circles and the invoice-number pattern.
#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Einstellungen/fm_CustomOptionFrame.h"
#include "Platform/Widgets/Button.h"

class QGroupBox;
class TBuchungskreisList;

class TfmEnBuchhaltung : public TfmCustomOptionFrame
{
    Q_OBJECT
public:
    explicit TfmEnBuchhaltung(QWidget *parent = nullptr);
    TcxTICheckBox *chkNurAktiveKonten;
    TcxTICheckBox *chkNurHomeFahrschuleKonten;
    /// Bound, never shown.
    TcxTICheckBox *chkNurBuchungenAktuellerMonat;
};

class TfmEnBuchhaltungFarben : public TfmCustomOptionFrame
{
    Q_OBJECT
public:
    explicit TfmEnBuchhaltungFarben(QWidget *parent = nullptr);
};

class TfmEnBuchhaltungSteuersatz : public TfmCustomOptionFrame
{
    Q_OBJECT
public:
    explicit TfmEnBuchhaltungSteuersatz(QWidget *parent = nullptr);
    void InitModule() override;
    /// The program's cached VAT rates follow the edited list (an empty list leaves them).
    void BeforeApply() override;

    TcxTISpinEdit *edtMwStSatz;
    TcxTIMaskEdit *edtMwStSatzList;
    QLabel *lblInfo;
};

/// The list of booking circles: deleting takes a circle out of the page's list only; the
/// page stores the list as text in its working copy.
class TfmBuchungskreisListe : public TfmCustomListFrame
{
    Q_OBJECT
public:
    using TfmCustomListFrame::TfmCustomListFrame;
    void DeleteSelectedItems(bool &deleted) override;
};

class TfmEnBuchhaltungBuchungskreis : public TfmCustomOptionFrame
{
    Q_OBJECT
public:
    explicit TfmEnBuchhaltungBuchungskreis(QWidget *parent = nullptr);
    ~TfmEnBuchhaltungBuchungskreis() override;
    void SetReadOnly(bool value) override;
    /// The program's cached booking circles follow the edited list (an empty text leaves them).
    void BeforeApply() override;

    TfmBuchungskreisListe *fmBuchungskreis;
    TBuchungskreisList *Buchungskreise() const { return FList.get(); }

protected:
    /// The page's list read from the working copy and shown.
    void BindEditors() override;

private:
    /// The working copy's text := the page's list.
    void storeList();
    std::unique_ptr<TBuchungskreisList> FList;
};

class TfmEnBuchhaltungRechnungsnummer : public TfmCustomOptionFrame
{
    Q_OBJECT
public:
    explicit TfmEnBuchhaltungRechnungsnummer(QWidget *parent = nullptr);
    void InitModule() override;
    /// Inherited; the pattern buttons follow the flag.
    void SetReadOnly(bool value) override;

    QString Pattern() const;
    void SetPattern(const QString &pattern);
    /// Appends the placeholder of a token button (by its kind and its width tag).
    void AddToken(TcxButton *button);
    void AddFreierText();
    void DeleteAll();
    /// A trailing placeholder goes as a whole, else the last character.
    void DeleteLast();
    /// Each kind of placeholder can be added once.
    void UpdateButtons();

    TcxTextEdit *edtPattern;
    TcxButton *btnDeleteAll;
    TcxButton *btnDeleteLast;
    QGroupBox *grpParameter = nullptr;
    TcxButton *btnT2, *btnM2, *btnJ2, *btnJ4, *btnN3, *btnN4, *btnN5;
    TcxTextEdit *edtFreierText;
    TcxButton *btnAddFreierText;

protected:
    void BindEditors() override;
};
