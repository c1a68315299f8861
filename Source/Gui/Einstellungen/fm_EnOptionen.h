#pragma once
// The pages of the category "Optionen" of the settings dialog: the school's location, the
// information and list colours, the questions, the PDF print copies and the update
// reminder.
#include "Gui/Einstellungen/fm_CustomOptionFrame.h"
#include "Platform/Persistence/PerObj.h"

/// One geographic coordinate in whole degrees, minutes and seconds.
class TKoordinaten : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(int Grad READ Grad WRITE SetGrad)
    Q_PROPERTY(int Minuten READ Minuten WRITE SetMinuten)
    Q_PROPERTY(int Sekunden READ Sekunden WRITE SetSekunden)
public:
    Q_INVOKABLE explicit TKoordinaten(QObject *owner = nullptr)
        : TPerObjAbs(owner)
    {
    }

    /// Splits decimal degrees into whole degrees, minutes and seconds, cutting the rest
    /// of a second. A value made by Decimal splits back into the same three numbers: the
    /// cut allows for the rounding error of the division.
    void SetDecimal(double degrees);
    /// Grad + Minuten / 60 + Sekunden / 3600.
    double Decimal() const;
    /// The same degrees, minutes and seconds as value split.
    bool SameAs(double degrees) const;

    int Grad() const { return FGrad; }
    void SetGrad(int v) { FGrad = v; }
    int Minuten() const { return FMinuten; }
    void SetMinuten(int v) { FMinuten = v; }
    int Sekunden() const { return FSekunden; }
    void SetSekunden(int v) { FSekunden = v; }

private:
    int FGrad = 0;
    int FMinuten = 0;
    int FSekunden = 0;
};

/// "Optionen": the location of the school (north latitude, east longitude) and how long a save
/// waits for a record that another workstation is saving.
class TfmEnOptionen : public TfmCustomOptionFrame
{
    Q_OBJECT
public:
    explicit TfmEnOptionen(QWidget *parent = nullptr);
    void InitModule() override;

    TcxTISpinEdit *edtNG, *edtNM, *edtNS;
    TcxTISpinEdit *edtEG, *edtEM, *edtES;
    TcxTISpinEdit *edtSperrWartezeit;
    TKoordinaten *Breite() const { return FBreite; }
    TKoordinaten *Laenge() const { return FLaenge; }

protected:
    /// The working copy's location split into the two coordinates, the edits bound to them.
    void BindEditors() override;

private:
    TcxTISpinEdit *addCoordinateRow(const QString &caption, const QString &prefix, int maxDegrees);
    TKoordinaten *FBreite;
    TKoordinaten *FLaenge;
};

/// "Farben (Infos)": the three information colours only.
class TfmEnOptionenFarbenInfo : public TfmCustomOptionFrame
{
    Q_OBJECT
public:
    explicit TfmEnOptionenFarbenInfo(QWidget *parent = nullptr);
};

/// "Farben (Listen)": the band and list colours only.
class TfmEnOptionenFarbenLV : public TfmCustomOptionFrame
{
    Q_OBJECT
public:
    explicit TfmEnOptionenFarbenLV(QWidget *parent = nullptr);
};

/// "Abfragen": which questions the program asks.
class TfmEnOptionenFragen : public TfmCustomOptionFrame
{
    Q_OBJECT
public:
    explicit TfmEnOptionenFragen(QWidget *parent = nullptr);
};

/// "Druckkopien": folders and file names of the PDF copies of invoices and training records.
class TCustomEnvPatternForm;

class TfmEnDruckkopien : public TfmCustomOptionFrame
{
    Q_OBJECT
public:
    explicit TfmEnDruckkopien(QWidget *parent = nullptr);

    TcxTIButtonEdit *edtPrintCopiesFilePathRechnung;
    TcxTIButtonEdit *edtPrintCopiesFileNameRechnung;
    TcxTICheckBox *chkPrintCopyRechnung;
    TcxTIButtonEdit *edtPrintCopiesFilePathAusbildungsnachweis;
    TcxTIButtonEdit *edtPrintCopiesFileNameAusbildungsnachweis;
    TcxTICheckBox *chkPrintCopyAusbildungsnachweis;

    /// The folder button of a path edit: a chosen folder replaces the pattern by its plain path.
    /// The folder dialog starts in the folder that evaluate makes of the pattern.
    void ChooseFolder(
        TcxTIButtonEdit *edit, const QString &caption, QString (*evaluate)(const QString &pattern));
    /// The pattern buttons: the editor shows the edit's pattern; OK takes the edited one.
    void EditPattern(TcxTIButtonEdit *edit, TCustomEnvPatternForm &editor);

private:
    void addGroup(const QString &caption, const QString &kind, TcxTIButtonEdit *&path, TcxTIButtonEdit *&name,
        TcxTICheckBox *&check);
};

/// "WebUpdate": the search for new versions at start.
class TfmEnOptionenWebUpdate : public TfmCustomOptionFrame
{
    Q_OBJECT
public:
    explicit TfmEnOptionenWebUpdate(QWidget *parent = nullptr);

    TcxTICheckBox *chkIsNewLzrModulsReminding;
    TcxTISpinEdit *edtNewLzrModulsRemindInterval;
};
