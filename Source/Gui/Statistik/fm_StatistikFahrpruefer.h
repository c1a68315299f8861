#pragma once
// Statistics of the examiners, the turnover of a client and the vehicles: each over a period.
#include "Gui/Statistik/fm_CustomStatistik.h"

#include <memory>

class TcxComboBox;
class TRDOStatistikFahrprueferList;
class TRDOStatistikFahrzeugList;
class TRDOStatistikUmsatzList;

/// Exams passed and failed per examiner, with the pass rate.
class TfmStatistikFahrpruefer : public TfmCustomStatistik
{
    Q_OBJECT
public:
    explicit TfmStatistikFahrpruefer(QWidget *parent = nullptr);
    ~TfmStatistikFahrpruefer() override;
    void InitModule() override;
    void BuildStatistik() override;
    TRDOStatistikFahrprueferList *List() const { return FList.get(); }

protected:
    void PrepareSelection() override;

private:
    std::unique_ptr<TRDOStatistikFahrprueferList> FList;
};

/// "---" for no exams, else the pass rate with one decimal, "66,7 %".
QString Erfolgsquote(int gesamtzahl, int bestanden);

/// Income, expenses and profit of one client per month.
class TfmStatistikUmsatz : public TfmCustomStatistik
{
    Q_OBJECT
public:
    explicit TfmStatistikUmsatz(QWidget *parent = nullptr);
    ~TfmStatistikUmsatz() override;
    void InitModule() override;
    void BuildStatistik() override;
    TRDOStatistikUmsatzList *List() const { return FList.get(); }

    TcxComboBox *cbMandant = nullptr;

protected:
    void PrepareSelection() override;

private:
    std::unique_ptr<TRDOStatistikUmsatzList> FList;
    QStringList FMandantOIDs; // by item of cbMandant
};

/// Driving hours per vehicle and month against year and kind of drive.
class TfmStatistikFahrzeug : public TfmCustomStatistik
{
    Q_OBJECT
public:
    explicit TfmStatistikFahrzeug(QWidget *parent = nullptr);
    ~TfmStatistikFahrzeug() override;
    void InitModule() override;
    void BuildStatistik() override;
    TRDOStatistikFahrzeugList *List() const { return FList.get(); }

protected:
    void PrepareSelection() override;

private:
    std::unique_ptr<TRDOStatistikFahrzeugList> FList;
};
