#pragma once
// The minutes of mandatory theory and drives a training has done against what its
// applied-for classes require, class by class.
#include "Models/u_KlassenManager.h"

#include <memory>
#include <vector>

class TAusbildung;
class TFahrschuelerStatus;

class TKlasseStatus
{
public:
    TKlasseStatus(TFahrschuelerStatus *owner, TFSKlasse klasse)
        : Owner(owner)
        , Klasse(klasse)
    {
    }
    TFahrschuelerStatus *Owner;
    TFSKlasse Klasse;
    int KlassenstoffIst = 0;
    int KlassenstoffSoll = 0;
    int UebungIst = 0;
    int UebungSoll = 0;
    int AutobahnIst = 0;
    int AutobahnSoll = 0;
    int UeberlandIst = 0;
    int UeberlandSoll = 0;
    int NachtIst = 0;
    int NachtSoll = 0;
};

class TFahrschuelerStatus
{
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TKlasseStatus &Items(int index) const { return *FItems.at(index); }
    TKlasseStatus &Add(TFSKlasse klasse);
    /// Both basic-theory values 0, no entry.
    void Clear();
    /// Fills the entries of the training's applied-for classes, Mofa first, then by
    /// ordinal; nothing when the training or its learner is not found. The lessons are
    /// taken as the training holds them (read them first).
    void Calculate(const TAusbildung *ausbildung);

    /// The mandatory class theory and drives still missing over all entries (each done
    /// value counts up to its required one); basic theory does not count.
    int FehlendTheorie() const;
    int FehlendPraxis() const;
    /// "Pflichtstunden Klasse(n) fehlen  -->  …" or "Alle Pflichtstunden Klasse(n) erfüllt!".
    QString Verdict() const;

    int GrundstoffIst = 0;
    int GrundstoffSoll = 0;

private:
    std::vector<std::unique_ptr<TKlasseStatus>> FItems;
};
