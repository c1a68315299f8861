#pragma once
// The distinct theory lessons of a period, however many learners attended each.
#include "Models/u_MainBOM.h"

class TTheorieUnterrichtUebersichtList : public TTheorieunterrichtList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTheorieUnterrichtUebersichtList(QObject *owner = nullptr)
        : TTheorieunterrichtList(owner)
    {
    }

    TDateTime DatumVon() const { return FDatumVon; }
    void SetDatumVon(TDateTime v) { FDatumVon = v; }
    TDateTime DatumBis() const { return FDatumBis; }
    void SetDatumBis(TDateTime v) { FDatumBis = v; }

    /// Whether datum lies in the period, both ends included; false while a bound is unset.
    bool IsInZeitraum(TDateTime datum) const;
    /// Runs "READ_THEORIEUNTERRICHT_UEBERSICHT"; a failed read raises and leaves the list empty.
    void Read() override;

private:
    TDateTime FDatumVon = 0;
    TDateTime FDatumBis = 0;
};
