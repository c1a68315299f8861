#pragma once
// What the journal shows of its bookings, without widgets: which rows pass the filters,
// the order of the sortable columns, the running balance and band colour of the shown
// rows in their order, the footer sums and the texts of the cells.
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Platform/Rtl/Currency.h"
#include "Platform/Widgets/SortKey.h"

#include <QHash>
#include <QList>
#include <QString>

class TBuchung;
class TKonto;

/// The cached list L of the database module, read when needed; nullptr without a module.
template <class L> L *ReadCachedList()
{
    TdmDataBase *dm = TdmDataBase::Instance();
    L *list = dm ? dm->Cached<L>() : nullptr;
    if (list)
        EnsureRead(list);
    return list;
}

/// Whether the accounting settings let the account lists offer konto: only active accounts
/// while "NurAktiveKonten" is on, only those of no or the installation's own branch while
/// "NurHomeFahrschuleKonten" is on.
bool KontoImFilter(const TKonto &konto);

/// The journal's columns in their order.
enum TJournalColumn {
    jcKasseBank,
    jcBelegdatum,
    jcBelegnummer,
    jcBuchungstext,
    jcGegenkonto,
    jcNettobetrag,
    jcMwStSatz,
    jcMwStBetrag,
    jcBruttobetrag,
    jcSaldo,
    JournalColumnCount
};

/// The column titles in column order.
QStringList JournalColumnTitles();

/// Month, cash/bank account and counter-account filter.
struct TJournalFilter
{
    /// 0: every month; 1 to 12.
    int Monat = 0;
    /// Empty: every cash/bank account.
    QString BuchkontoOID;
    /// On without an account hides every booking until one is chosen.
    bool GegenkontoFilter = false;
    QString GegenkontoOID;

    bool Accepts(const TBuchung &buchung) const;
};

/// The footer over the shown rows: income are the positive amounts, expense the negative
/// ones (as a positive sum).
struct TJournalSummen
{
    int Anzahl = 0;
    Currency Einnahmen;
    Currency Ausgaben;
    Currency Saldo() const { return Einnahmen - Ausgaben; }
    /// "Buchungen: 3   |   Einnahmen: 1.234,56 €    Ausgaben: …    Saldo: …"
    QString Text() const;
};

/// A booking of an invoice whose stored net differs from the net at its rate: its invoice
/// mixes VAT rates.
bool JournalDifMwSt(const TBuchung &buchung);
/// The stored net for mixed rates, else the net from the gross amount at the rate, rounded
/// to cents; net and VAT of a row add up to its gross amount.
Currency JournalNettobetrag(const TBuchung &buchung);
/// Gross minus JournalNettobetrag.
Currency JournalMwStBetrag(const TBuchung &buchung);

/// The row colours of the journal: the first and second colour of income and expense rows.
enum TJournalBand { jbKeine = -1, jbEinnahme1, jbEinnahme2, jbAusgabe1, jbAusgabe2 };

class TJournal
{
public:
    /// Captions of cash/bank and counter accounts come from the database module; a test
    /// or benchmark may replace them.
    TJournal();

    /// What buchung sorts by in column (ascending); the same empty key for every row in
    /// the columns that do not sort.
    TSortKey SortKey(const TBuchung &buchung, int column) const;
    static bool IsSortable(int column);

    /// Walks the shown rows in their order: each row's balance is the sum of the gross
    /// amounts up to it, and its band colour follows the previous row. Rows not passed
    /// keep what they had. Returns the footer sums of the rows.
    TJournalSummen Update(const QList<const TBuchung *> &shownRows);
    /// The balance last computed for the row; 0 for one never shown.
    Currency Saldo(const TBuchung *buchung) const;
    TJournalBand Band(const TBuchung *buchung) const;
    /// Forgets every row (after the bookings were read again).
    void Clear();

    QString CellText(const TBuchung &buchung, int column) const;
    QString KasseBankCaption(const QString &oid) const;
    QString GegenkontoCaption(const QString &oid) const;
    /// Forgets the cached account captions (an account was renamed).
    void ClearCaptions() const;

private:
    struct TRow
    {
        Currency Saldo;
        TJournalBand Band = jbKeine;
    };
    QHash<const TBuchung *, TRow> FRows;
    mutable QHash<QString, QString> FKasseBankCaptions;
    mutable QHash<QString, QString> FGegenkontoCaptions;
};
