#pragma once
// Statistics of the instructors: trainings counted per instructor and class over a period,
// practical minutes per instructor and class in a month, theory minutes in a month.
#include "Gui/Statistik/fm_CustomStatistik.h"
#include "Platform/Report/ReportPreview.h"

#include <memory>

class TcxComboBox;
class TRDOStatistikFahrlehrerFahrstundeList;
class TRDOStatistikFahrlehrerSchulungList;
class TRDOStatistikFahrlehrerUnterrichtList;

/// "---" for no instructor, else "Nachname, Vorname" of the cached instructor.
QString StatistikFahrlehrerName(const QString &oid);

class TfmStatistikFahrlehrerSchulungen : public TfmCustomStatistik
{
    Q_OBJECT
public:
    explicit TfmStatistikFahrlehrerSchulungen(QWidget *parent = nullptr);
    ~TfmStatistikFahrlehrerSchulungen() override;
    void InitModule() override;
    void BuildStatistik() override;
    TRDOStatistikFahrlehrerSchulungList *List() const { return FList.get(); }

protected:
    void PrepareSelection() override;

private:
    std::unique_ptr<TRDOStatistikFahrlehrerSchulungList> FList;
};

/// The year and month selection of the two month statistics, from the empty month; with
/// the empty month chosen the preview stays empty.
class TfmCustomStatistikMonat : public TfmCustomStatistik
{
    Q_OBJECT
public:
    using TfmCustomStatistik::TfmCustomStatistik;
    void InitModule() override;

    TcxComboBox *cbJahr = nullptr;
    TcxComboBox *cbMonat = nullptr;
    int Jahr() const;
    /// 0 for none.
    int Monat() const;

protected:
    /// Also offers every year that the statistic's table holds a date in.
    void PrepareSelection() override;
    /// The table whose DATUM the statistic counts by month.
    virtual QString DatumTabelle() const = 0;
    /// Empties list and takes year and month into it; false, with an empty preview, while no
    /// month is chosen.
    template <class L> bool TakeMonat(L &list)
    {
        list.Clear();
        list.Jahr = Jahr();
        list.Monat = Monat();
        if (list.Monat == 0)
            Preview->Clear();
        return list.Monat != 0;
    }
    static void SetMonatVariables(TReport &report, int jahr, int monat);
};

class TfmStatistikFahrlehrerFahrstunden : public TfmCustomStatistikMonat
{
    Q_OBJECT
public:
    explicit TfmStatistikFahrlehrerFahrstunden(QWidget *parent = nullptr);
    ~TfmStatistikFahrlehrerFahrstunden() override;
    void InitModule() override;
    void BuildStatistik() override;
    TRDOStatistikFahrlehrerFahrstundeList *List() const { return FList.get(); }

protected:
    QString DatumTabelle() const override { return QStringLiteral("PRAXISFAHRSTUNDE"); }

private:
    std::unique_ptr<TRDOStatistikFahrlehrerFahrstundeList> FList;
};

class TfmStatistikFahrlehrerUnterricht : public TfmCustomStatistikMonat
{
    Q_OBJECT
public:
    explicit TfmStatistikFahrlehrerUnterricht(QWidget *parent = nullptr);
    ~TfmStatistikFahrlehrerUnterricht() override;
    void InitModule() override;
    void BuildStatistik() override;
    TRDOStatistikFahrlehrerUnterrichtList *List() const { return FList.get(); }

protected:
    QString DatumTabelle() const override { return QStringLiteral("THEORIEUNTERRICHT"); }

private:
    std::unique_ptr<TRDOStatistikFahrlehrerUnterrichtList> FList;
};
