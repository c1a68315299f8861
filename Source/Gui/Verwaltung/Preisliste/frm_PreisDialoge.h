#pragma once
// The small dialogs of the price manager: one exception of the basic fee, the prices of
// one class (lessons or exams), and the choice of a price list (and classes) whose prices
// are copied.
#include "Gui/Stammdaten/u_StammdatenDialog.h"
#include "Models/u_CustomObjects.h"
#include "Platform/Widgets/Labels.h"

#include <QList>

class QRadioButton;
class TAusnahmePreis;

/// The VAT rates of the settings as a fixed choice; a rate outside the list is shown too.
class TMwStSatzComboBox : public TcxComboBox
{
    Q_OBJECT
public:
    explicit TMwStSatzComboBox(QWidget *parent = nullptr);
    /// Fills the rates of the settings and selects rate.
    void ShowRate(double rate);
    double Rate() const;
    /// "19", "7,5": how a rate is shown.
    static QString RateText(double rate);
};

class TfrmPreisAusnahme : public TfrmStammdatenDialog
{
    Q_OBJECT
public:
    explicit TfrmPreisAusnahme(QWidget *owner = nullptr);
    /// Inherited, then the checked classes of the copy.
    void SetDataObject(QObject *value) override;
    bool ValidateInput() override;
    /// The classes are no published value: the copy always goes back on OK.
    void OkClick() override;

    TcxCheckComboBox *ccbKlassen;
    TcxTICurrencyEdit *edtGrundbetrag;

protected:
    void FormCreate() override;

private:
    TAusnahmePreis *copy() const;
};

/// Five prices of one class with their VAT rates, on a copy of the row.
class TfrmKlassenPreisDialog : public TfrmStammdatenDialog
{
    Q_OBJECT
public:
    struct TPreisZeile
    {
        const char16_t *Caption;
        const char *Property;
    };
    TfrmKlassenPreisDialog(const QList<TPreisZeile> &zeilen, int maximum, QWidget *owner);
    /// Inherited, then the class name and the rates of the copy.
    void SetDataObject(QObject *value) override;
    void SetReadOnly(bool value) override;
    bool ValidateInput() override;

    TcxLabel *lblKlasse;
    QList<TcxTICurrencyEdit *> Preise;
    QList<TMwStSatzComboBox *> MwStSaetze;

private:
    QList<TPreisZeile> FZeilen;
    int FMaximum;
};

class TfrmPreiseFahrstunde : public TfrmKlassenPreisDialog
{
    Q_OBJECT
public:
    explicit TfrmPreiseFahrstunde(QWidget *owner = nullptr);

protected:
    void FormCreate() override;
};

class TfrmPreisePruefung : public TfrmKlassenPreisDialog
{
    Q_OBJECT
public:
    explicit TfrmPreisePruefung(QWidget *owner = nullptr);

protected:
    void FormCreate() override;
};

/// The price list whose prices are copied.
class TPreisuebernahmeData : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(QString PreislisteOID READ PreislisteOID WRITE SetPreislisteOID)
public:
    Q_INVOKABLE explicit TPreisuebernahmeData(QObject *owner = nullptr)
        : TPerObjAbs(owner)
    {
    }
    const QString &PreislisteOID() const { return FPreislisteOID; }
    void SetPreislisteOID(const QString &v) { FPreislisteOID = v; }

private:
    QString FPreislisteOID;
};

/// The price list and the classes whose prices are copied.
class TPreisuebernahmeExData : public TPreisuebernahmeData
{
    Q_OBJECT
    Q_PROPERTY(bool AlleKlassen READ AlleKlassen WRITE SetAlleKlassen)
    Q_PROPERTY(int Klassen READ Klassen WRITE SetKlassen)
public:
    Q_INVOKABLE explicit TPreisuebernahmeExData(QObject *owner = nullptr)
        : TPreisuebernahmeData(owner)
    {
    }
    bool AlleKlassen() const { return FAlleKlassen; }
    void SetAlleKlassen(bool v) { FAlleKlassen = v; }
    int Klassen() const { return FKlassen; }
    void SetKlassen(int v) { FKlassen = v; }
    /// Every class but "none" with AlleKlassen, else the chosen ones.
    int KlassenMaske() const { return FAlleKlassen ? ~1 : FKlassen; }

private:
    bool FAlleKlassen = true;
    int FKlassen = 0;
};

class TfrmPreisuebernahme : public TfrmStammdatenDialog
{
    Q_OBJECT
public:
    explicit TfrmPreisuebernahme(QWidget *owner = nullptr);
    /// Inherited, then the class choice of the copy (the Ex form).
    void SetDataObject(QObject *value) override;
    bool ValidateInput() override;

    TcxLookupComboBox *lcbPreisliste;
    /// The class choice; nullptr in the plain form.
    QRadioButton *rbAlleKlassen = nullptr;
    QRadioButton *rbKlassenauswahl = nullptr;
    TcxCheckComboBox *ccbKlassen = nullptr;

protected:
    TfrmPreisuebernahme(const QString &text, bool mitKlassen, QWidget *owner);
    void FormCreate() override;

private:
    void rbKlassenClick(int tag);
};

class TfrmPreisuebernahmeEx : public TfrmPreisuebernahme
{
    Q_OBJECT
public:
    explicit TfrmPreisuebernahmeEx(QWidget *owner = nullptr);

protected:
    void FormCreate() override;
};
