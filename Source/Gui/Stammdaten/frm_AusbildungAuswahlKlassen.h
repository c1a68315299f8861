#pragma once
// "Auswahl Klassen": the one or two classes of a training whose prices a contract prints,
// chosen among the classes applied for.
#include "Gui/Stammdaten/u_StammdatenDialog.h"
#include "Models/u_KlassenManager.h"

class TAusbildungAuswahlKlassenData : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(Fahrerlaubnis::TFSKlasse Klasse1 READ Klasse1 WRITE SetKlasse1)
    Q_PROPERTY(Fahrerlaubnis::TFSKlasse Klasse2 READ Klasse2 WRITE SetKlasse2)
public:
    Q_INVOKABLE explicit TAusbildungAuswahlKlassenData(QObject *owner = nullptr)
        : TPerObjAbs(owner)
    {
    }
    /// Inherited, and the classes to choose from.
    void Assign(const TPerObjAbs &source) override;

    TFSKlasse Klasse1() const { return FKlasse1; }
    void SetKlasse1(TFSKlasse value) { FKlasse1 = value; }
    TFSKlasse Klasse2() const { return FKlasse2; }
    void SetKlasse2(TFSKlasse value) { FKlasse2 = value; }
    /// The class set offered by both boxes.
    int WahlKlassen = 0;

private:
    TFSKlasse FKlasse1 = fskNone;
    TFSKlasse FKlasse2 = fskNone;
};

class TfrmAusbildungAuswahlKlassen : public TfrmStammdatenDialog
{
    Q_OBJECT
public:
    explicit TfrmAusbildungAuswahlKlassen(QWidget *owner = nullptr);
    void SetDataObject(QObject *value) override;
    /// At least one class must be chosen.
    bool ValidateInput() override;

    TcxImageComboBox *cbKlasse1;
    TcxImageComboBox *cbKlasse2;

private:
    /// Each box offers the classes to choose from except the one chosen in the other.
    void fillBoxes();
};
