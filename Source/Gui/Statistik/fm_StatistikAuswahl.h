#pragma once
// Statistics over the trainings or lessons of one branch in a period, restricted to the
// training types or instructors checked in a check combo box: practical minutes per
// training and class, the trainings registered, and the lessons of chosen instructors.
#include "Gui/Statistik/fm_CustomStatistik.h"

#include <QVariant>
#include <memory>

class QMenu;
class TAction;
class TcxCheckComboBox;
class TcxComboBox;
class TPerObjList;
class TRDOCustomAuswahlList;
class TRDOStatistikAusbildungList;
class TRDOStatistikFahrstundennachweisFahrzeugIdxList;
class TRDOStatistikFahrstundennachweisList;
class TRDOStatistikUebersichtAusbildungList;

class TfmCustomStatistikAuswahl : public TfmCustomStatistik
{
    Q_OBJECT
public:
    using TfmCustomStatistik::TfmCustomStatistik;
    void InitModule() override;

    TcxComboBox *lcbFahrschule = nullptr;
    TcxCheckComboBox *ccbAuswahl = nullptr;
    QMenu *pmAuswahl = nullptr;
    TAction *actMarkAllCCBItems = nullptr;
    TAction *actUnmarkAllCCBItems = nullptr;

protected:
    /// The caption of the check combo box ("Ausbild.arten:", "Fahrlehrer:") and its name.
    virtual QString AuswahlCaption() const = 0;
    virtual QString AuswahlName() const = 0;
    /// The cached list whose objects the check combo box offers.
    virtual TPerObjList *AuswahlListe() const = 0;
    void PrepareSelection() override;
    /// Copies branch, checked OIDs and dates into list; the message of the first failed
    /// check, empty when the selection is fine.
    QString TakeSelection(TRDOCustomAuswahlList &list) const;
    /// The report variables "Fahrschule", "DatumVon" and "DatumBis" of list.
    static void SetVariables(TReport &report, const TRDOCustomAuswahlList &list);

private:
    QStringList FFahrschuleOIDs; // by item of lcbFahrschule
    QVariant FOpenedValue; // the checked items when the drop-down opened
};

class TfmStatistikAusbildungen : public TfmCustomStatistikAuswahl
{
    Q_OBJECT
public:
    explicit TfmStatistikAusbildungen(QWidget *parent = nullptr);
    ~TfmStatistikAusbildungen() override;
    void InitModule() override;
    void BuildStatistik() override;
    TRDOStatistikAusbildungList *List() const { return FList.get(); }

protected:
    QString AuswahlCaption() const override { return QStringLiteral("Ausbild.&arten:"); }
    QString AuswahlName() const override { return QStringLiteral("ccbAusbildungsarten"); }
    TPerObjList *AuswahlListe() const override;

private:
    std::unique_ptr<TRDOStatistikAusbildungList> FList;
};

class TfmStatistikUebersichtAusbildungen : public TfmCustomStatistikAuswahl
{
    Q_OBJECT
public:
    explicit TfmStatistikUebersichtAusbildungen(QWidget *parent = nullptr);
    ~TfmStatistikUebersichtAusbildungen() override;
    void InitModule() override;
    void BuildStatistik() override;
    TRDOStatistikUebersichtAusbildungList *List() const { return FList.get(); }

protected:
    QString AuswahlCaption() const override { return QStringLiteral("Ausbild.&arten:"); }
    QString AuswahlName() const override { return QStringLiteral("ccbAusbildungsarten"); }
    TPerObjList *AuswahlListe() const override;

private:
    std::unique_ptr<TRDOStatistikUebersichtAusbildungList> FList;
};

class TfmStatistikFahrstundennachweis : public TfmCustomStatistikAuswahl
{
    Q_OBJECT
public:
    explicit TfmStatistikFahrstundennachweis(QWidget *parent = nullptr);
    ~TfmStatistikFahrstundennachweis() override;
    void InitModule() override;
    void BuildStatistik() override;
    TRDOStatistikFahrstundennachweisList *List() const { return FList.get(); }
    TRDOStatistikFahrstundennachweisFahrzeugIdxList *FahrzeugIndex() const { return FFahrzeuge.get(); }

protected:
    QString AuswahlCaption() const override { return QStringLiteral("&Fahrlehrer:"); }
    QString AuswahlName() const override { return QStringLiteral("ccbFahrlehrer"); }
    TPerObjList *AuswahlListe() const override;

private:
    std::unique_ptr<TRDOStatistikFahrstundennachweisList> FList;
    std::unique_ptr<TRDOStatistikFahrstundennachweisFahrzeugIdxList> FFahrzeuge;
};
