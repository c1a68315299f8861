#pragma once
// Exam proposals: the dates that have open exams, with their number.
#include "Models/u_CustomObjects.h"
#include "Platform/Rtl/DateTime.h"

/// The exam code of a kind filter: 1 "T", 2 "P", 3 "F", 4 "A", 5 "V" (taken modulo 128);
/// empty for any other value.
QString PruefartFilterToCode(quint8 filter);

class TPruefungsvorschlag : public TCustomDBObject
{
    Q_OBJECT
    Q_PROPERTY(TDateTime Datum READ Datum WRITE SetDatum)
    Q_PROPERTY(int Anzahl READ Anzahl WRITE SetAnzahl)
public:
    Q_INVOKABLE explicit TPruefungsvorschlag(QObject *owner = nullptr)
        : TCustomDBObject(owner)
    {
    }
    TDateTime Datum() const { return FDatum; }
    void SetDatum(TDateTime v) { FDatum = v; }
    int Anzahl() const { return FAnzahl; }
    void SetAnzahl(int v) { FAnzahl = v; }

private:
    TDateTime FDatum = 0;
    int FAnzahl = 0;
};

class TPruefungsvorschlagList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    /// Both dates start today.
    Q_INVOKABLE explicit TPruefungsvorschlagList(QObject *owner = nullptr);
    TPruefungsvorschlag *Items(int index) const { return ItemAs<TPruefungsvorschlag>(index); }
    void Add(TPruefungsvorschlag *item) { TPerObjList::Add(item); }
    /// Runs "Pruefungsvorschlag_ReadList"; a failed read raises and leaves the list empty.
    void Read() override;

    TDateTime DatumVon() const { return FDatumVon; }
    void SetDatumVon(TDateTime v) { FDatumVon = v; }
    TDateTime DatumBis() const { return FDatumBis; }
    void SetDatumBis(TDateTime v) { FDatumBis = v; }
    /// 0 for every kind of exam, 1 to 5 for one (see PruefartFilterToCode).
    quint8 PruefartFilter() const { return FPruefartFilter; }
    void SetPruefartFilter(quint8 v) { FPruefartFilter = v; }

private:
    TDateTime FDatumVon;
    TDateTime FDatumBis;
    quint8 FPruefartFilter = 0;
};
