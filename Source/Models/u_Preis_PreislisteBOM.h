#pragma once
// Price lists: the basic fee rule, the lesson prices and the exam fees of every licence
// class, each with its VAT rate. All prices of a list travel as one encoded stream.
#include "Models/u_CustomObjects.h"
#include "Platform/Rtl/Currency.h"

/// The answer of a price lookup.
struct TPreisWert
{
    Currency Betrag;
    float MwStSatz = 0;
};

/// Another basic fee for trainings with one of the given classes.
class TAusnahmePreis : public TCustomBinStreamableObject
{
    Q_OBJECT
    Q_PROPERTY(Currency Grundbetrag READ Grundbetrag WRITE SetGrundbetrag)
public:
    Q_INVOKABLE explicit TAusnahmePreis(QObject *owner = nullptr)
        : TCustomBinStreamableObject(owner)
    {
    }
    int Klassen() const { return FKlassen; }
    void SetKlassen(int v) { FKlassen = v; }
    Currency Grundbetrag() const { return FGrundbetrag; }
    void SetGrundbetrag(Currency v) { FGrundbetrag = v; }

    /// Same class set and same basic fee.
    bool Equals(const TPerObjAbs *other) const;
    void Assign(const TPerObjAbs &source) override;
    void ReadFields(TComponentReader &reader, int version) override;
    void WriteFields(TComponentWriter &writer) const override;

private:
    int FKlassen = 0;
    Currency FGrundbetrag;
};

class TAusnahmePreisList : public TCustomBinStreamableList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TAusnahmePreisList(QObject *owner = nullptr)
        : TCustomBinStreamableList(owner)
    {
    }
    TAusnahmePreis *Items(int index) const { return ItemAs<TAusnahmePreis>(index); }
    TCustomBinStreamableObject *CreateItem() override { return new TAusnahmePreis; }
    const QMetaObject *GetItemClass() const override { return &TAusnahmePreis::staticMetaObject; }
    /// The first exception whose classes contain the class; nil when none.
    TAusnahmePreis *FindByKlasse(int klasse) const;
    /// The first exception sharing a class with the set; nil when none.
    TAusnahmePreis *FindByKlassen(int klassen) const;
    /// Clears the list and copies the source's exceptions.
    void Assign(const TPerObjAbs &source) override;
};

/// The basic fee of a training, its surcharge per further class and the repeat rules. A new
/// rule's VAT rate is the settings' default rate.
class TGrundbetragPreis : public TCustomBinStreamableObject
{
    Q_OBJECT
    Q_PROPERTY(Currency Grundbetrag READ Grundbetrag WRITE SetGrundbetrag)
    Q_PROPERTY(Currency Mehrfachaufschlag READ Mehrfachaufschlag WRITE SetMehrfachaufschlag)
    Q_PROPERTY(float WiederholungDivisor READ WiederholungDivisor WRITE SetWiederholungDivisor)
    Q_PROPERTY(Currency WiederholungFestpreis READ WiederholungFestpreis WRITE SetWiederholungFestpreis)
    Q_PROPERTY(
        bool WiederholungFestpreisAktiv READ WiederholungFestpreisAktiv WRITE SetWiederholungFestpreisAktiv)
    Q_PROPERTY(float MwStSatz READ MwStSatz WRITE SetMwStSatz)
public:
    Q_INVOKABLE explicit TGrundbetragPreis(QObject *owner = nullptr);

    Currency Grundbetrag() const { return FGrundbetrag; }
    void SetGrundbetrag(Currency v) { FGrundbetrag = v; }
    Currency Mehrfachaufschlag() const { return FMehrfachaufschlag; }
    void SetMehrfachaufschlag(Currency v) { FMehrfachaufschlag = v; }
    float WiederholungDivisor() const { return FWiederholungDivisor; }
    void SetWiederholungDivisor(float v) { FWiederholungDivisor = v; }
    Currency WiederholungFestpreis() const { return FWiederholungFestpreis; }
    void SetWiederholungFestpreis(Currency v) { FWiederholungFestpreis = v; }
    bool WiederholungFestpreisAktiv() const { return FWiederholungFestpreisAktiv; }
    void SetWiederholungFestpreisAktiv(bool v) { FWiederholungFestpreisAktiv = v; }
    float MwStSatz() const { return FMwStSatz; }
    void SetMwStSatz(float v) { FMwStSatz = v; }
    TAusnahmePreisList &Ausnahmen() const { return *FAusnahmen; }

    void Assign(const TPerObjAbs &source) override;
    void ReadFields(TComponentReader &reader, int version) override;
    void WriteFields(TComponentWriter &writer) const override;

private:
    Currency FGrundbetrag;
    Currency FMehrfachaufschlag;
    float FWiederholungDivisor = 0;
    Currency FWiederholungFestpreis;
    bool FWiederholungFestpreisAktiv = false;
    float FMwStSatz = 0;
    TAusnahmePreisList *FAusnahmen;
};

/// The prices of one licence class: five amounts with their VAT rates, picked by a
/// one-letter code. A new entry's rates are the settings' default rate; ClearPreise and a
/// read set what a stream holds, so a stored price list keeps its stored rates.
class TKlassenPreis : public TCustomBinStreamableObject
{
    Q_OBJECT
    Q_PROPERTY(int Klasse READ Klasse WRITE SetKlasse)
public:
    Q_INVOKABLE explicit TKlassenPreis(QObject *owner = nullptr);

    int Klasse() const { return FKlasse; }
    void SetKlasse(int v) { FKlasse = v; }
    void ClearPreise();
    /// Klasse, then the five amount/rate pairs in declaration order.
    void ReadFields(TComponentReader &reader, int version) override;
    void WriteFields(TComponentWriter &writer) const override;

protected:
    /// The price of the code at the same position in codes (exact, case-sensitive); false for others.
    bool GetPreisByCode(const char (&codes)[6], const QString &code, TPreisWert &preis) const;
    TPreisWert FPreise[5];

private:
    int FKlasse = 0;
};

/// Lesson prices of one class: the price of one normal lesson per kind of drive.
class TFahrstundePreis : public TKlassenPreis
{
    Q_OBJECT
    Q_PROPERTY(Currency Unterweisung READ Unterweisung WRITE SetUnterweisung)
    Q_PROPERTY(float UnterweisungMwStSatz READ UnterweisungMwStSatz WRITE SetUnterweisungMwStSatz)
    Q_PROPERTY(Currency Uebungsfahrt READ Uebungsfahrt WRITE SetUebungsfahrt)
    Q_PROPERTY(float UebungsfahrtMwStSatz READ UebungsfahrtMwStSatz WRITE SetUebungsfahrtMwStSatz)
    Q_PROPERTY(Currency Autobahnfahrt READ Autobahnfahrt WRITE SetAutobahnfahrt)
    Q_PROPERTY(float AutobahnfahrtMwStSatz READ AutobahnfahrtMwStSatz WRITE SetAutobahnfahrtMwStSatz)
    Q_PROPERTY(Currency Ueberlandfahrt READ Ueberlandfahrt WRITE SetUeberlandfahrt)
    Q_PROPERTY(float UeberlandfahrtMwStSatz READ UeberlandfahrtMwStSatz WRITE SetUeberlandfahrtMwStSatz)
    Q_PROPERTY(Currency Nachtfahrt READ Nachtfahrt WRITE SetNachtfahrt)
    Q_PROPERTY(float NachtfahrtMwStSatz READ NachtfahrtMwStSatz WRITE SetNachtfahrtMwStSatz)
public:
    Q_INVOKABLE explicit TFahrstundePreis(QObject *owner = nullptr)
        : TKlassenPreis(owner)
    {
    }

    Currency Unterweisung() const { return FPreise[0].Betrag; }
    void SetUnterweisung(Currency v) { FPreise[0].Betrag = v; }
    float UnterweisungMwStSatz() const { return FPreise[0].MwStSatz; }
    void SetUnterweisungMwStSatz(float v) { FPreise[0].MwStSatz = v; }
    Currency Uebungsfahrt() const { return FPreise[1].Betrag; }
    void SetUebungsfahrt(Currency v) { FPreise[1].Betrag = v; }
    float UebungsfahrtMwStSatz() const { return FPreise[1].MwStSatz; }
    void SetUebungsfahrtMwStSatz(float v) { FPreise[1].MwStSatz = v; }
    Currency Autobahnfahrt() const { return FPreise[2].Betrag; }
    void SetAutobahnfahrt(Currency v) { FPreise[2].Betrag = v; }
    float AutobahnfahrtMwStSatz() const { return FPreise[2].MwStSatz; }
    void SetAutobahnfahrtMwStSatz(float v) { FPreise[2].MwStSatz = v; }
    Currency Ueberlandfahrt() const { return FPreise[3].Betrag; }
    void SetUeberlandfahrt(Currency v) { FPreise[3].Betrag = v; }
    float UeberlandfahrtMwStSatz() const { return FPreise[3].MwStSatz; }
    void SetUeberlandfahrtMwStSatz(float v) { FPreise[3].MwStSatz = v; }
    Currency Nachtfahrt() const { return FPreise[4].Betrag; }
    void SetNachtfahrt(Currency v) { FPreise[4].Betrag = v; }
    float NachtfahrtMwStSatz() const { return FPreise[4].MwStSatz; }
    void SetNachtfahrtMwStSatz(float v) { FPreise[4].MwStSatz = v; }

    /// The price of a lesson code "W", "F", "A", "U", "N" (case-sensitive); false for others.
    bool GetPreis(const QString &fahrtart, TPreisWert &preis) const
    {
        return GetPreisByCode("WFAUN", fahrtart, preis);
    }
};

/// Exam fees of one class per kind of exam.
class TPruefungPreis : public TKlassenPreis
{
    Q_OBJECT
    Q_PROPERTY(Currency Theoriepruefung READ Theoriepruefung WRITE SetTheoriepruefung)
    Q_PROPERTY(float TheoriepruefungMwStSatz READ TheoriepruefungMwStSatz WRITE SetTheoriepruefungMwStSatz)
    Q_PROPERTY(Currency Praxispruefung READ Praxispruefung WRITE SetPraxispruefung)
    Q_PROPERTY(float PraxispruefungMwStSatz READ PraxispruefungMwStSatz WRITE SetPraxispruefungMwStSatz)
    Q_PROPERTY(Currency TeilpruefungPF READ TeilpruefungPF WRITE SetTeilpruefungPF)
    Q_PROPERTY(float TeilpruefungPFMwStSatz READ TeilpruefungPFMwStSatz WRITE SetTeilpruefungPFMwStSatz)
    Q_PROPERTY(Currency TeilpruefungAH READ TeilpruefungAH WRITE SetTeilpruefungAH)
    Q_PROPERTY(float TeilpruefungAHMwStSatz READ TeilpruefungAHMwStSatz WRITE SetTeilpruefungAHMwStSatz)
    Q_PROPERTY(Currency TeilpruefungVT READ TeilpruefungVT WRITE SetTeilpruefungVT)
    Q_PROPERTY(float TeilpruefungVTMwStSatz READ TeilpruefungVTMwStSatz WRITE SetTeilpruefungVTMwStSatz)
public:
    Q_INVOKABLE explicit TPruefungPreis(QObject *owner = nullptr)
        : TKlassenPreis(owner)
    {
    }

    Currency Theoriepruefung() const { return FPreise[0].Betrag; }
    void SetTheoriepruefung(Currency v) { FPreise[0].Betrag = v; }
    float TheoriepruefungMwStSatz() const { return FPreise[0].MwStSatz; }
    void SetTheoriepruefungMwStSatz(float v) { FPreise[0].MwStSatz = v; }
    Currency Praxispruefung() const { return FPreise[1].Betrag; }
    void SetPraxispruefung(Currency v) { FPreise[1].Betrag = v; }
    float PraxispruefungMwStSatz() const { return FPreise[1].MwStSatz; }
    void SetPraxispruefungMwStSatz(float v) { FPreise[1].MwStSatz = v; }
    Currency TeilpruefungPF() const { return FPreise[2].Betrag; }
    void SetTeilpruefungPF(Currency v) { FPreise[2].Betrag = v; }
    float TeilpruefungPFMwStSatz() const { return FPreise[2].MwStSatz; }
    void SetTeilpruefungPFMwStSatz(float v) { FPreise[2].MwStSatz = v; }
    Currency TeilpruefungAH() const { return FPreise[3].Betrag; }
    void SetTeilpruefungAH(Currency v) { FPreise[3].Betrag = v; }
    float TeilpruefungAHMwStSatz() const { return FPreise[3].MwStSatz; }
    void SetTeilpruefungAHMwStSatz(float v) { FPreise[3].MwStSatz = v; }
    Currency TeilpruefungVT() const { return FPreise[4].Betrag; }
    void SetTeilpruefungVT(Currency v) { FPreise[4].Betrag = v; }
    float TeilpruefungVTMwStSatz() const { return FPreise[4].MwStSatz; }
    void SetTeilpruefungVTMwStSatz(float v) { FPreise[4].MwStSatz = v; }

    /// The fee of an exam code "T", "P", "F", "A", "V" (case-sensitive); false for others.
    bool GetPreis(const QString &pruefart, TPreisWert &preis) const
    {
        return GetPreisByCode("TPFAV", pruefart, preis);
    }
};

/// One entry per catalogue class, in catalogue order, whatever a stream holds: entries
/// are never removed; Clear sets their prices to 0 and Add merges into the entry of the
/// same class.
template <class E> class TKlassenPreisList : public TCustomBinStreamableList
{
public:
    explicit TKlassenPreisList(QObject *owner = nullptr);
    E *Items(int index) const { return ItemAs<E>(index); }
    E *FindByKlasse(int klasse) const;
    /// Copies item into the entry of its class and frees item, also when no entry has its class.
    void Add(E *item);
    void Clear() override;
    void Assign(const TPerObjAbs &source) override;
    TCustomBinStreamableObject *CreateItem() override { return new E; }
    const QMetaObject *GetItemClass() const override { return &E::staticMetaObject; }
    /// Clears the prices, then merges every streamed entry.
    void ReadData(TComponentReader *reader) override;
};

class TFahrstundePreisList : public TKlassenPreisList<TFahrstundePreis>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFahrstundePreisList(QObject *owner = nullptr)
        : TKlassenPreisList(owner)
    {
    }
};

class TPruefungPreisList : public TKlassenPreisList<TPruefungPreis>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TPruefungPreisList(QObject *owner = nullptr)
        : TKlassenPreisList(owner)
    {
    }
};

/// All prices of a price list.
class TPreisDaten : public TCustomBinStreamableObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TPreisDaten(QObject *owner = nullptr);

    TGrundbetragPreis &GrundbetragPreis() const { return *FGrundbetragPreis; }
    TFahrstundePreisList &FahrstundePreise() const { return *FFahrstundePreise; }
    TPruefungPreisList &PruefungPreise() const { return *FPruefungPreise; }

    /// The basic fee for a class set, first or repeated training; always true.
    bool GetGrundbetragPreis(int klassen, bool wiederholung, TPreisWert &preis) const;
    Currency GetGrundbetrag(int klassen, bool wiederholung) const;
    bool GetFahrstundePreis(int klasse, const QString &fahrtart, TPreisWert &preis) const;
    Currency GetFahrstundeBetrag(int klasse, const QString &fahrtart) const;
    bool GetPruefungPreis(int klasse, const QString &pruefart, TPreisWert &preis) const;
    Currency GetPruefungBetrag(int klasse, const QString &pruefart) const;

    void Assign(const TPerObjAbs &source) override;
    void ReadFields(TComponentReader &reader, int version) override;
    void WriteFields(TComponentWriter &writer) const override;

private:
    TGrundbetragPreis *FGrundbetragPreis;
    TFahrstundePreisList *FFahrstundePreise;
    TPruefungPreisList *FPruefungPreise;
};

class TPreisliste : public TCustomDBObject
{
    Q_OBJECT
    Q_PROPERTY(bool Aktiv READ Aktiv WRITE SetAktiv)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Bemerkung READ Bemerkung WRITE SetBemerkung)
public:
    Q_INVOKABLE explicit TPreisliste(QObject *owner = nullptr);

    QString Caption() const override { return FName; }
    void Assign(const TPerObjAbs &source) override;

    bool Aktiv() const { return FAktiv; }
    void SetAktiv(bool v);
    const QString &Name() const { return FName; }
    void SetName(const QString &v);
    const QString &Bemerkung() const { return FBemerkung; }
    void SetBemerkung(const QString &v);
    TPreisDaten &PreisDaten() const { return *FPreisDaten; }
    /// False while trainings use the price list (said as an error with showMessage) or
    /// when they could not be counted.
    bool CanDelete(bool showMessage) const;

protected:
    /// "ObjectOID", then "PreisDaten" as its encoded text.
    void WriteDefinedProperties(TComponentWriter &writer) const override;
    bool ReadDefinedProperty(const QString &name, TComponentReader &reader) override;

private:
    bool FAktiv = true;
    QString FName;
    QString FBemerkung;
    TPreisDaten *FPreisDaten;
};

class TPreislisteList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TPreislisteList(QObject *owner = nullptr)
        : TCustomDBObjectList(owner)
    {
    }
    TPreisliste *Items(int index) const { return ItemAs<TPreisliste>(index); }
    void Add(TPreisliste *item) { TPerObjList::Add(item); }
    const QMetaObject *GetItemClass() const override { return &TPreisliste::staticMetaObject; }
    QString GetVersionName() const override { return QStringLiteral("PREIS_PREISLISTE"); }
};
