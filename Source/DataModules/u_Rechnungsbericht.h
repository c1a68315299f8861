#pragma once
// The data of the two invoice reports: the normal invoice (16206) prints the given cost items
// one by one, in a short form (lessons summed per kind of drive, class and VAT rate, every
// other item on its own line) and per VAT rate; the final invoice (16207) also lists the
// training's earlier invoices as part payments. The short lines and the VAT lines each add up
// to the sum of the items.
//
//   TBerichtNormalrechnung bericht(&rechnung, &posten, druckKontodaten);
//   if (bericht.Prepare())
//       TdmReport::Instance()->ShowPreparedReportWithPrintCopy(kopie);
//
// The builder must live until the (modal) preview has closed: the report reads its lists.
#include "Models/u_MainBOM.h"
#include "Models/u_RDORechnungMwSteuer.h"
#include "Models/u_RDORechnungsposten.h"

#include <QMap>

class TdmReport;

/// A training's invoices, cost items and practical lessons as they are stored, read together
/// in one snapshot: what an invoice's paper shows, and what the guards of its items decide on.
/// The training's own row (classes, price list, learner) is the one given. The lists are its
/// own, never the cached training's, so a screen's copies stay as they are.
class TGespeichertesKonto : public TAusbildung
{
    Q_OBJECT
    // the lists one read visits
    Q_PROPERTY(TRechnungList *GespeicherteRechnungen READ gespeicherteRechnungen)
    Q_PROPERTY(TKostenpostenList *GespeicherteKostenposten READ gespeicherteKostenposten)
    Q_PROPERTY(TPraxisfahrstundeList *GespeichertePraxisfahrstunden READ gespeichertePraxisfahrstunden)
public:
    explicit TGespeichertesKonto(const TAusbildung &ausbildung);
    /// Reads the three lists in one snapshot; a failed read raises and leaves them empty.
    void Read() override;
    /// The stored item with oid; nullptr when it is gone.
    TKostenposten *FindKostenposten(const QString &oid) const;
    /// What a print of the invoice rechnungOID shows beside the invoice's own row, by OID with
    /// its row version: the invoice's items (normal), or every item and every other invoice of
    /// the training (final).
    QMap<QString, qint64> Fassung(const QString &rechnungOID, bool abschluss) const;
    /// Stores today as the print date of rechnungOID in one transaction that refuses, with the
    /// reason, when the invoice or what its print showed (Fassung) changed since the read: a
    /// print marks printed only what it printed. A refusal raises and stores nothing. The check
    /// reads after the invoice's update has taken its row locks, its training's row among them,
    /// which a cost item's create and update hold as well: such a save either ended before the
    /// check or waits for the print date's commit. An item's delete holds no such row: one that
    /// commits while the check runs is not seen.
    void SetGedruckt(const QString &rechnungOID, bool abschluss);

private:
    TRechnungList *gespeicherteRechnungen() const { return &Rechnungen(); }
    TKostenpostenList *gespeicherteKostenposten() const { return &Kostenposten(); }
    TPraxisfahrstundeList *gespeichertePraxisfahrstunden() const { return &Praxisfahrstunden(); }
};

/// The refusal of a print date when the invoice changed elsewhere while it was printed.
QString RechnungWaehrendDruckGeaendertMessage();
/// The refusal of a print or an item's change when the invoice was deleted elsewhere.
QString RechnungGeloeschtMessage();

class TCustomRechnungsbericht
{
public:
    /// Both objects must be given.
    TCustomRechnungsbericht(
        TRechnung *rechnung, TKostenpostenList *kostenposten, bool druckKontodatenFiliale);
    virtual ~TCustomRechnungsbericht();

    /// Fills the lists, loads the template of the report id, binds the lists and sets the
    /// invoice's variables; false when the template cannot be loaded (nothing to show).
    virtual bool Prepare();
    /// Fills the lists without the report engine.
    virtual void BuildLists();
    virtual int ReportID() const = 0;

    TRechnung *Rechnung() const { return FRechnung; }
    TKostenpostenList *Kostenposten() const { return FKostenposten; }
    bool DruckKontodatenFiliale() const { return FDruckKontodatenFiliale; }
    TRDORechnungspostenList &Posten() { return FPosten; }
    TRDORechnungspostenList &KurzPosten() { return FKurzPosten; }
    TRDOMwSteuerList &MwSteuer() { return FMwSteuer; }
    /// The training given by SetAusbildung, else the invoice's owner when that is a training,
    /// else the cached training of its OID.
    TAusbildung *GetAusbildung() const;
    /// For an invoice that is not (yet) one of the training's, such as a dialog's copy.
    void SetAusbildung(TAusbildung *ausbildung) { FAusbildung = ausbildung; }

protected:
    virtual void BindLists(TdmReport &report);
    virtual void SetReportVariables(TdmReport &report);
    void CopyAllPosten();
    void BuildKurzPosten();
    void BuildMwSteuer();
    /// One short line per class of the training and VAT rate with lessons of kind in the
    /// cost items.
    void AddLessonSummary(TAusbildung &ausbildung, const QString &kind, int baseIndex);
    /// The lesson of a lesson item that a summary line takes (its class applied for, its kind
    /// summed); nullptr for an item that has a short line of its own.
    const TPraxisfahrstunde *SummarisedLesson(TAusbildung &ausbildung, const TKostenposten &k) const;

private:
    TRechnung *FRechnung;
    TAusbildung *FAusbildung = nullptr;
    TKostenpostenList *FKostenposten;
    bool FDruckKontodatenFiliale;
    TRDORechnungspostenList FPosten;
    TRDORechnungspostenList FKurzPosten;
    TRDOMwSteuerList FMwSteuer;
};

class TBerichtNormalrechnung : public TCustomRechnungsbericht
{
public:
    using TCustomRechnungsbericht::TCustomRechnungsbericht;
    int ReportID() const override { return 16206; }
};

class TBerichtAbschlussrechung : public TCustomRechnungsbericht
{
public:
    using TCustomRechnungsbericht::TCustomRechnungsbericht;
    int ReportID() const override { return 16207; }
    void BuildLists() override;
    /// Every cost item is on an invoice and every other invoice of the training is printed,
    /// booked or ignored; otherwise false, with an error message when showMessage.
    bool CanCreateReport(bool showMessage) const;
    TRDORechnungspostenList &Teilzahlungen() { return FTeilzahlungen; }

protected:
    void BindLists(TdmReport &report) override;
    void SetReportVariables(TdmReport &report) override;
    void BuildTeilzahlungen();

private:
    TRDORechnungspostenList FTeilzahlungen;
};
