#pragma once
// "Preise verwalten": one price list on four pages (general data, basic fee with its
// exceptions, lesson prices, exam prices). Every page edits its own working copy of its
// part; "Ü&bernehmen" writes the shown page into the price list, OK writes every page
// that was opened. What was applied is kept: "&Abbruch" (and Escape, the close box) after
// "Ü&bernehmen" discards only the pages not applied and ends the dialog as confirmed, so
// that the caller stores the price list as applied. The dialog never saves: the caller
// gives it a copy of the price list and stores that copy (see EditPreisliste).
#include "Gui/Customs/cxTIEdits.h"
#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Customs/fm_CustomTreePaneFrame.h"
#include "Gui/Customs/frm_CustomTreePaneDialog.h"

#include <memory>

class QRadioButton;
class TAusnahmePreis;
class TCustomBinStreamableList;
class TGrundbetragPreis;
class TMwStSatzComboBox;
class TPreisliste;

/// The list frame of the pages: rows of a working copy, deleted from it (not from the
/// database).
class TfmPreisListFrame : public TfmCustomListFrame
{
    Q_OBJECT
public:
    using TfmCustomListFrame::TfmCustomListFrame;
    /// Asks, then takes the selected rows out of the list.
    void DeleteSelectedItems(bool &deleted) override;
};

/// A page of the price manager on the dialog's price list.
class TfmPreisSeite : public TfmCustomTreePaneFrame
{
    Q_OBJECT
public:
    using TfmCustomTreePaneFrame::TfmCustomTreePaneFrame;
    TPreisliste *Preisliste() const;
    /// Inherited; then the working copy takes over the price list's part.
    void SetDataObject(QObject *value) override;
    /// Writes the working copy into the price list.
    void CommitModule(QWidget *form) override;
    /// The page's values differ from the price list's.
    bool Differs();
    /// The caption of the first field whose value cannot be taken over, and its editor;
    /// empty when every value can.
    virtual QString InvalidField(TcxCustomEdit *&editor) const
    {
        editor = nullptr;
        return {};
    }
    /// After every edit of the page.
    std::function<void()> OnEdited;

protected:
    virtual void LoadFrom(TPreisliste &preisliste) = 0;
    void Edited();
};

class TfmPreisAllgemein : public TfmPreisSeite
{
    Q_OBJECT
public:
    explicit TfmPreisAllgemein(QWidget *parent = nullptr);
    ~TfmPreisAllgemein() override;
    void SetReadOnly(bool value) override;
    void ModuleShown() override;
    /// The name as the page holds it, applied or not.
    QString Name() const;

    TcxTITextEdit *edtName;
    TcxTIMemo *memBemerkung;
    TcxTICheckBox *chkStatusAktiv;

protected:
    void LoadFrom(TPreisliste &preisliste) override;

private:
    std::unique_ptr<TPreisliste> FKopie;
};

class TfmPreisGrundbetrag : public TfmPreisSeite
{
    Q_OBJECT
public:
    explicit TfmPreisGrundbetrag(QWidget *parent = nullptr);
    ~TfmPreisGrundbetrag() override;
    void SetReadOnly(bool value) override;
    /// No amount below 0.
    QString InvalidField(TcxCustomEdit *&editor) const override;

    TGrundbetragPreis &Kopie() const { return *FKopie; }

    TcxTICurrencyEdit *edtGrundbetrag;
    TcxTICurrencyEdit *edtMehrfachAufschlag;
    QRadioButton *rbWiederholungDivisor;
    TcxTISpinEdit *edtWiederholungDivisor;
    QRadioButton *rbWiederholungFestpreis;
    TcxTICurrencyEdit *edtWiederholungFestbetrag;
    TMwStSatzComboBox *cbMwStSatz;
    TfmPreisListFrame *fmAusnahmen;
    TcxButton *btnPreisuebernahme;

    /// Tag 1: divided by the divisor; tag 2: the fixed amount.
    void rbWiederholungClick(int tag);
    void btnPreisuebernahmeClick();

protected:
    void LoadFrom(TPreisliste &preisliste) override;

private:
    void showKopie();
    void ausnahmeInsert();
    void ausnahmeEdit(TPerObjAbs *obj);
    /// Another exception of the copy shares a class with klassen.
    bool ueberschneidet(int klassen, const TAusnahmePreis *ausser) const;
    std::unique_ptr<TGrundbetragPreis> FKopie;
};

/// One row per catalogue class with five prices; the rows are only edited.
class TfmPreisKlassenSeite : public TfmPreisSeite
{
    Q_OBJECT
public:
    explicit TfmPreisKlassenSeite(QWidget *parent = nullptr);
    ~TfmPreisKlassenSeite() override;
    void SetReadOnly(bool value) override;

    TCustomBinStreamableList &Kopie() const { return *FKopie; }
    TfmPreisListFrame *fmPreisList;
    TcxButton *btnPreisuebernahme;
    void btnPreisuebernahmeClick();

protected:
    /// The part of the price list this page edits.
    virtual TCustomBinStreamableList &Teil(TPreisliste &preisliste) const = 0;
    /// The dialog of one row; true for OK.
    virtual bool EditRow(TPerObjAbs *row, bool readOnly) = 0;
    void LoadFrom(TPreisliste &preisliste) override;
    /// The class column and one money column per property.
    void AddColumns(const QList<QPair<QString, QString>> &columns);
    std::unique_ptr<TCustomBinStreamableList> FKopie;
};

class TfmPreisFahrstunden : public TfmPreisKlassenSeite
{
    Q_OBJECT
public:
    explicit TfmPreisFahrstunden(QWidget *parent = nullptr);

protected:
    TCustomBinStreamableList &Teil(TPreisliste &preisliste) const override;
    bool EditRow(TPerObjAbs *row, bool readOnly) override;
};

class TfmPreisPruefungen : public TfmPreisKlassenSeite
{
    Q_OBJECT
public:
    explicit TfmPreisPruefungen(QWidget *parent = nullptr);

protected:
    TCustomBinStreamableList &Teil(TPreisliste &preisliste) const override;
    bool EditRow(TPerObjAbs *row, bool readOnly) override;
};

class TfrmPreisManager : public TfrmCustomTreePaneDialog
{
    Q_OBJECT
public:
    explicit TfrmPreisManager(QWidget *owner = nullptr);

    /// Inherited; every page gets the price list.
    void SetDataObject(QObject *value) override;
    /// Inherited; the pages follow; neither "&Ok" nor "Ü&bernehmen" while read-only.
    void SetReadOnly(bool value) override;
    /// One node per page.
    void BuildNavTree() override;
    /// The shown page into the price list. A price list without a name (a new one) takes
    /// the name of the page "Allgemeine Daten" along, and is applied only with one: what
    /// was applied is stored, also when the dialog is then cancelled.
    void ApplyChanges() override;
    /// After "Ü&bernehmen": OK for what was applied, the other pages discarded; otherwise
    /// cancel.
    void CancelClick() override;
    /// The checks, then every opened page into the price list, which is marked changed when
    /// a page changed it; a refused OK takes nothing over.
    void OkClick() override;
    /// The name that OK takes over must not be empty.
    bool ValidateInput() override;
    void ShowModule(TModuleInfo *module) override;

    /// The shown page differs from the price list.
    bool IsModified() const;
    TPreisliste *Preisliste() const;
    TfmPreisSeite *Seite(const QString &caption) const;

    TcxButton *btnDruckauswahl;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;

private:
    void commit(TfmPreisSeite *seite);
    /// Shows the input error of a missing name; true when name is empty.
    static bool nameFehlt(const QString &name);
    /// Shows the page of module with its faulty field and says what is wrong; false then.
    bool validatePage(TModuleInfo *module);
    bool FChanged = false;
};

/// Edits a copy of preisliste in the price manager and stores it; only a stored copy
/// replaces the price list's values. A refused save shows its message and opens the
/// editor again. True when stored.
bool EditPreisliste(TPreisliste *preisliste, bool readOnly);
