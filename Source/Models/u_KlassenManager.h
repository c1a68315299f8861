#pragma once
// The catalogue of German driving-licence classes and the rules that derive, for one
// training, which classes are included, which minutes of theory and special drives it
// requires and from which date its exams may be taken. Built in code, never stored.
#include "Platform/Persistence/PerObj.h"
#include "Platform/Rtl/DateTime.h"

#include <QList>
#include <memory>

namespace Fahrerlaubnis {
Q_NAMESPACE

/// The ordinals are a stored format: class sets in the database and the settings hold
/// one bit per ordinal. Never renumber.
enum TFSKlasse {
    fskNone = 0,
    fskAM = 1,
    fskA1 = 2,
    fskA2 = 3,
    fskA = 4,
    fskB = 5,
    fskBE = 6,
    fskC1 = 7,
    fskC1E = 8,
    fskC = 9,
    fskCE = 10,
    fskD1 = 11,
    fskD1E = 12,
    fskD = 13,
    fskDE = 14,
    fskL = 15,
    fskT = 16,
    fskS = 17,
    fskMofa = 18,
};
Q_ENUM_NS(TFSKlasse)

} // namespace Fahrerlaubnis

using Fahrerlaubnis::TFSKlasse;
using enum Fahrerlaubnis::TFSKlasse;

using TKlasseArray = QList<TFSKlasse>;

/// The highest ordinal; the set routines look at bits 0 to this one.
inline constexpr int MaxKlasseOrdinal = fskMofa;

/// The class set holding only klasse.
constexpr int KlasseBit(TFSKlasse klasse)
{
    return 1 << static_cast<int>(klasse);
}

// Class sets are Integers with one bit per ordinal. All routines are pure.

/// Number of ordinals 0 to 18 set in both sets; 0 when A is empty.
int CountCommonKlassen(int A, int B);
/// The same as CountCommonKlassen (print dialogs use this name).
int CountSharedKlassen(int A, int B);
bool KlasseInKlassen(TFSKlasse Klasse, int Klassen);
/// True as soon as one ordinal 0 to 18 is set in both sets.
bool KlassenOverlap(int A, int B);
/// Arr becomes the classes of the set, ascending by ordinal.
void KlassenToArray(int Klassen, TKlasseArray &Arr);

class TKlasseList;

/// One class rule. The read-only values are the catalogue's defaults, lowered by the
/// reductions; Beantragt, Vorhanden and VorhandenSeit describe the training evaluated
/// last (the rules are shared, so every evaluation starts with ResetKlassen).
class TKlasse : public TPerObjAbs
{
    Q_OBJECT
    // Declaration order is the order of report fields and list columns.
    Q_PROPERTY(bool Aktiv READ Aktiv WRITE SetAktiv)
    Q_PROPERTY(QString Name READ Name)
    Q_PROPERTY(Fahrerlaubnis::TFSKlasse KlasseTyp READ KlasseTyp)
    Q_PROPERTY(Fahrerlaubnis::TFSKlasse Vorbesitz READ Vorbesitz)
    Q_PROPERTY(int Mindestalter READ Mindestalter)
    Q_PROPERTY(bool Theoriepruefung READ Theoriepruefung)
    Q_PROPERTY(int TheorieErsterGrund READ TheorieErsterGrund)
    Q_PROPERTY(int TheorieErsterKlasse READ TheorieErsterKlasse)
    Q_PROPERTY(int TheorieErweitertGrund READ TheorieErweitertGrund)
    Q_PROPERTY(int TheorieErweitertKlasse READ TheorieErweitertKlasse)
    Q_PROPERTY(int TheoriePruefungsvorlauf READ TheoriePruefungsvorlauf)
    Q_PROPERTY(bool Praxispruefung READ Praxispruefung)
    Q_PROPERTY(int PraxisGrundausbildung READ PraxisGrundausbildung)
    Q_PROPERTY(int PraxisUeberlandfahrt READ PraxisUeberlandfahrt)
    Q_PROPERTY(int PraxisAutobahnfahrt READ PraxisAutobahnfahrt)
    Q_PROPERTY(int PraxisNachtfahrt READ PraxisNachtfahrt)
    Q_PROPERTY(int PraxisPruefungsvorlauf READ PraxisPruefungsvorlauf)
    Q_PROPERTY(bool Beantragt READ Beantragt WRITE SetBeantragt)
    Q_PROPERTY(bool Vorhanden READ Vorhanden WRITE SetVorhanden)
    Q_PROPERTY(TDateTime VorhandenSeit READ VorhandenSeit WRITE SetVorhandenSeit)
    Q_PROPERTY(QString Bemerkung READ Bemerkung WRITE SetBemerkung)
public:
    /// What a training of the class requires: minutes, and lead times in months.
    struct TAnforderungen
    {
        bool Theoriepruefung = true;
        int TheorieErsterGrund = 0;
        int TheorieErsterKlasse = 0;
        int TheorieErweitertGrund = 0;
        int TheorieErweitertKlasse = 0;
        int TheoriePruefungsvorlauf = 0;
        bool Praxispruefung = true;
        int PraxisGrundausbildung = 0;
        int PraxisUeberlandfahrt = 0;
        int PraxisAutobahnfahrt = 0;
        int PraxisNachtfahrt = 0;
        int PraxisPruefungsvorlauf = 0;
    };

    /// A rule without a class (fskNone): no name, no requirements.
    Q_INVOKABLE explicit TKlasse(QObject *owner = nullptr);

    bool Aktiv() const { return FAktiv; }
    void SetAktiv(bool value) { FAktiv = value; }
    const QString &Name() const { return FName; }
    TFSKlasse KlasseTyp() const { return FKlasseTyp; }
    TFSKlasse Vorbesitz() const { return FVorbesitz; }
    int Mindestalter() const { return FMindestalter; }
    bool Theoriepruefung() const { return F.Theoriepruefung; }
    int TheorieErsterGrund() const { return F.TheorieErsterGrund; }
    int TheorieErsterKlasse() const { return F.TheorieErsterKlasse; }
    int TheorieErweitertGrund() const { return F.TheorieErweitertGrund; }
    int TheorieErweitertKlasse() const { return F.TheorieErweitertKlasse; }
    int TheoriePruefungsvorlauf() const { return F.TheoriePruefungsvorlauf; }
    bool Praxispruefung() const { return F.Praxispruefung; }
    int PraxisGrundausbildung() const { return F.PraxisGrundausbildung; }
    int PraxisUeberlandfahrt() const { return F.PraxisUeberlandfahrt; }
    int PraxisAutobahnfahrt() const { return F.PraxisAutobahnfahrt; }
    int PraxisNachtfahrt() const { return F.PraxisNachtfahrt; }
    int PraxisPruefungsvorlauf() const { return F.PraxisPruefungsvorlauf; }
    const TAnforderungen &Anforderungen() const { return F; }
    bool Beantragt() const { return FBeantragt; }
    void SetBeantragt(bool value) { FBeantragt = value; }
    bool Vorhanden() const { return FVorhanden; }
    void SetVorhanden(bool value) { FVorhanden = value; }
    TDateTime VorhandenSeit() const { return FVorhandenSeit; }
    void SetVorhandenSeit(TDateTime value) { FVorhandenSeit = value; }
    const QString &Bemerkung() const { return FBemerkung; }
    void SetBemerkung(const QString &value) { FBemerkung = value; }

    /// The classes this licence includes (not expanded further).
    int EinschlussKlassen() const { return FEinschlussKlassen; }

    /// Restores the catalogue's requirements, undoing earlier reductions.
    void SetDefaultRequirements();
    /// ORs further included classes into Klassen, depending on the other rules' state.
    virtual void AddDependentKlassen(int &Klassen) const { Q_UNUSED(Klassen) }
    /// Lower the requirements by the classes held or applied for.
    virtual void ApplyTheorieReductions() { }
    virtual void ApplyPraxisReductions() { }

    /// The catalogue list that owns the rule; nil for a free rule.
    TKlasseList *GetKlasseList() const;

protected:
    TKlasse(TFSKlasse klasseTyp, QObject *owner);

    // The state of another rule of the catalogue; false when it has none.
    bool IsVorhanden(TFSKlasse klasse) const;
    bool IsBeantragt(TFSKlasse klasse) const;
    /// Held or applied for.
    bool Zaehlt(TFSKlasse klasse) const;
    /// Held since a day strictly before today two calendar years ago.
    bool LaengerAlsZweiJahreVorhanden(TFSKlasse klasse) const;
    bool HoechstensZweiJahreVorhanden(TFSKlasse klasse) const;

    void ErlasseErweiterteTheorie();
    void SetTheorieErweitertKlasse(int minuten) { F.TheorieErweitertKlasse = minuten; }
    void SetSonderfahrten(int ueberland, int autobahn, int nacht);
    void SetPraxis(int grundausbildung, int ueberland, int autobahn, int nacht);

private:
    const TKlasse *Andere(TFSKlasse klasse) const;

    bool FAktiv = true;
    QString FName;
    TFSKlasse FKlasseTyp = fskNone;
    TFSKlasse FVorbesitz = fskNone;
    int FMindestalter = 0;
    int FEinschlussKlassen = 0;
    TAnforderungen F;
    bool FBeantragt = false;
    bool FVorhanden = false;
    TDateTime FVorhandenSeit = 0;
    QString FBemerkung;
};

// The rule classes. Each takes its values from the catalogue; those whose requirements or
// inclusions depend on other classes override the reductions or AddDependentKlassen.

class TKlasseMofa : public TKlasse
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKlasseMofa(QObject *owner = nullptr)
        : TKlasse(fskMofa, owner)
    {
    }
};

class TKlasseAM : public TKlasse
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKlasseAM(QObject *owner = nullptr)
        : TKlasse(fskAM, owner)
    {
    }
};

class TKlasseA1 : public TKlasse
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKlasseA1(QObject *owner = nullptr)
        : TKlasse(fskA1, owner)
    {
    }
};

class TKlasseA2 : public TKlasse
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKlasseA2(QObject *owner = nullptr)
        : TKlasse(fskA2, owner)
    {
    }
    void ApplyTheorieReductions() override;
    void ApplyPraxisReductions() override;

protected:
    TKlasseA2(TFSKlasse klasseTyp, QObject *owner)
        : TKlasse(klasseTyp, owner)
    {
    }
};

class TKlasseA : public TKlasseA2
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKlasseA(QObject *owner = nullptr)
        : TKlasseA2(fskA, owner)
    {
    }
    void ApplyTheorieReductions() override;
    void ApplyPraxisReductions() override;
};

class TKlasseB : public TKlasse
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKlasseB(QObject *owner = nullptr)
        : TKlasse(fskB, owner)
    {
    }
};

class TKlasseBE : public TKlasse
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKlasseBE(QObject *owner = nullptr)
        : TKlasse(fskBE, owner)
    {
    }
};

class TKlasseC1 : public TKlasse
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKlasseC1(QObject *owner = nullptr)
        : TKlasse(fskC1, owner)
    {
    }
    void ApplyTheorieReductions() override;
    void ApplyPraxisReductions() override;
};

class TKlasseC1E : public TKlasse
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKlasseC1E(QObject *owner = nullptr)
        : TKlasse(fskC1E, owner)
    {
    }
    void AddDependentKlassen(int &Klassen) const override;
    void ApplyPraxisReductions() override;
};

class TKlasseC : public TKlasse
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKlasseC(QObject *owner = nullptr)
        : TKlasse(fskC, owner)
    {
    }
    void ApplyTheorieReductions() override;
    void ApplyPraxisReductions() override;
};

class TKlasseCE : public TKlasse
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKlasseCE(QObject *owner = nullptr)
        : TKlasse(fskCE, owner)
    {
    }
    void AddDependentKlassen(int &Klassen) const override;
};

class TKlasseD1 : public TKlasse
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKlasseD1(QObject *owner = nullptr)
        : TKlasse(fskD1, owner)
    {
    }
    void ApplyTheorieReductions() override;
    void ApplyPraxisReductions() override;
};

class TKlasseD1E : public TKlasse
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKlasseD1E(QObject *owner = nullptr)
        : TKlasse(fskD1E, owner)
    {
    }
    void AddDependentKlassen(int &Klassen) const override;
};

class TKlasseD : public TKlasse
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKlasseD(QObject *owner = nullptr)
        : TKlasse(fskD, owner)
    {
    }
    void ApplyTheorieReductions() override;
    void ApplyPraxisReductions() override;
};

class TKlasseDE : public TKlasse
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKlasseDE(QObject *owner = nullptr)
        : TKlasse(fskDE, owner)
    {
    }
    void AddDependentKlassen(int &Klassen) const override;
};

class TKlasseL : public TKlasse
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKlasseL(QObject *owner = nullptr)
        : TKlasse(fskL, owner)
    {
    }
};

class TKlasseT : public TKlasse
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKlasseT(QObject *owner = nullptr)
        : TKlasse(fskT, owner)
    {
    }
};

/// Not part of the catalogue list: name and description only, no requirements.
class TKlasseS : public TKlasse
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKlasseS(QObject *owner = nullptr)
        : TKlasse(fskS, owner)
    {
    }
};

/// The rules in catalogue order; owns them.
class TKlasseList : public TPerObjList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKlasseList(QObject *owner = nullptr)
        : TPerObjList(owner)
    {
    }

    /// The rule at index (0 to Count() - 1): walks the catalogue in catalogue order.
    TKlasse *GetKlasse(int Index) const { return ItemAs<TKlasse>(Index); }
    /// The first rule of that class; nil for fskNone and for a class without a rule (fskS).
    TKlasse *FindKlasse(TFSKlasse KlasseTyp) const;
    void Add(TKlasse *Klasse) { TPerObjList::Add(Klasse); }
};

/// The catalogue of the program: one rule per class, in the order Mofa, AM, A1, A2, A, B,
/// BE, C1, C1E, C, CE, D1, D1E, D, DE, L, T, which is the order of every class list, check
/// list and class text. Main thread only: the rules carry the state of one evaluation.
///
/// Evaluating one training: ResetKlassen; Vorhanden and VorhandenSeit for each held
/// class; SetBeantragteKlassen; CalcIncludedKlassen; ApplyReductions on each applied-for
/// rule; then read the requirements at once.
class TKlassenManager
{
public:
    TKlassenManager();
    ~TKlassenManager();
    TKlassenManager(const TKlassenManager &) = delete;
    TKlassenManager &operator=(const TKlassenManager &) = delete;

    TKlasseList *Klassen() const { return FKlassen.get(); }
    /// All classes included by the held and applied-for ones, as of CalcIncludedKlassen.
    int EingeschlosseneKlassen() const { return FEingeschlosseneKlassen; }

    /// The names of the set's catalogue classes in catalogue order, joined by ", ".
    void KlassenAsText(int Klassen, QString &Text) const;
    QString GetKlassenText(int Klassen) const;
    /// Empty for fskNone and fskS.
    void GetKlasseName(TFSKlasse Klasse, QString &Name) const;
    QString GetKlasseName(TFSKlasse Klasse) const;

    /// Whether an exam on Pruefungsdatum respects the class's minimum age less its lead
    /// time, counted in calendar years and months; False for a class without a rule.
    bool IsPraxisPruefungAllowed(TFSKlasse Klasse, TDateTime Pruefungsdatum, TDateTime Geburtsdatum) const;
    bool IsTheoriePruefungAllowed(TFSKlasse Klasse, TDateTime Pruefungsdatum, TDateTime Geburtsdatum) const;

    int GetBeantragteKlassen() const;
    void SetBeantragteKlassen(int Klassen);
    /// Default requirements for every rule; clears Beantragt, Vorhanden and VorhandenSeit.
    void ResetKlassen();
    void CalcIncludedKlassen();
    /// The rule's theory, then practical reductions; nothing for nil.
    void ApplyReductions(TKlasse *Klasse);
    /// The classes a training of the applied-for set is trained in: the set and the classes it
    /// includes (a training applied for BE also trains B, which the set then does not hold).
    /// An evaluation of its own: it leaves the rules reset with the set applied for.
    int KlassenMitEinschluss(int beantragt);

private:
    void FillCatalogue();
    int IncludedKlassenOf(TFSKlasse klasse) const;

    std::unique_ptr<TKlasseList> FKlassen;
    int FEingeschlosseneKlassen = 0;
};

/// The program's one catalogue, created on first use.
TKlassenManager &KlassenManager();

/// Registers TKlasse and the rule classes with the class registry; called once at start.
void RegisterKlassenClasses();
