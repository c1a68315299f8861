#pragma once
// The journal module of the side bar: the bookings of one client and one year with their
// running balance, filters by month, cash/bank account and counter account, the income
// and expense totals, a chooser of counter accounts for new bookings, and the ways to the
// open invoices, the account status and the journal print.
#include "Gui/Buchhaltung/u_Journal.h"
#include "Gui/frm_CustomMainModule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <memory>

class TBuchung;
class TBuchungList;
class TcxLookupComboBox;
class TfmCustomListFrame;
class TKonto;
class TtiVTListView;
class TVLVLetterFilterManager;

class TfrmBuchhaltung : public TfrmCustomMainModule
{
    Q_OBJECT
public:
    explicit TfrmBuchhaltung(QWidget *owner = nullptr);
    /// Detaches from the subjects and stores the column widths.
    ~TfrmBuchhaltung() override;

    void InitMainModule() override;
    /// Add, edit and delete while editable, view while read-only.
    void SetReadOnly(bool value) override;
    /// Reads what the journal shows, chooses the client and reads its journal.
    void MainModuleShowing() override;
    /// Bookings made in the open invoices; renamed accounts and cash/bank accounts.
    void SubjectChanged(TCustomSubject *subject) override;

    /// Saves unsaved bookings, reads the journal of the year and client again, forgets the
    /// sort column and applies the filter.
    void RefreshJournal();
    /// Shows the rows that pass the filter; the balances and the footer follow.
    void ApplyFilter();
    /// The running balances of the shown rows in their order, and the footer.
    void UpdateSaldo();
    /// Adds a new booking to the journal and saves it; a failed save takes it out again
    /// and raises.
    void AddBuchung(std::unique_ptr<TBuchung> buchung);
    /// False with a message while no client is chosen.
    bool CheckMandant();

    void Hinzufuegen();
    void Bearbeiten(TBuchung *buchung);
    /// Deletes the focused booking after the question; the invoice it booked is open again.
    void Loeschen();
    void Drucken();
    void OffeneRechnungen();
    void Kontenstatus();
    /// A new booking against the account (a double click in the account chooser).
    void BuchenAufKonto(const TKonto *konto);

    /// The visibility of the columns as stored: one "1" or "0" per column.
    QString VisibleColumnsText() const;
    void ApplyVisibleColumns(const QString &text);

    QString MandantOID() const { return FMandantOID; }
    int Jahr() const { return FJahr; }
    const TJournalFilter &Filter() const { return FFilter; }
    const TJournalSummen &Summen() const { return FSummen; }
    TJournal &Journal() { return FJournal; }
    TBuchungList *Buchungen() const;

    QToolBar *tbJournal;
    TcxLookupComboBox *lcbMandant;
    QComboBox *cbJahr;
    QPushButton *btnOffeneRechnungen;
    QPushButton *btnKontenstatus;
    QSplitter *splFilter;
    TfmCustomListFrame *fmJournal;
    TtiVTListView *vstJournal;
    QLabel *lblJournalFooterText;
    QWidget *pnlFilter;
    QComboBox *cbFilterMonat;
    QComboBox *cbFilterKasseBank;
    QComboBox *cbFilterGegenkonto;
    QPushButton *btnZuruecksetzen;
    QComboBox *cbKontotyp;
    QToolBar *tbLettersFilter;
    TtiVTListView *vlvKontoauswahl;
    /// The header menu: one item per column, then "Einstellungen speichern".
    QMenu *pmHeader;

    /// The drag data of an account dragged from the chooser: its OID.
    static constexpr auto KontoMimeType = "application/x-lenzora-konto";

protected:
    /// Accounts are dragged from the chooser and dropped on the journal.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// A journal without client takes the default client, else the first one; false when
    /// there is none.
    bool chooseMandant();
    /// The years offered: from the installation's to the next, and every year that holds a
    /// booking; the shown year stays chosen.
    void fillJahre();
    /// The clients changed (the open client lookup was refreshed): a shown journal without
    /// client takes the new one.
    void mandantenChanged();
    bool filterKontoauswahl(const TKonto &konto) const;
    void fillKasseBank();
    void fillKontotyp();
    void kontotypChosen(int index);
    void kontoFocused();
    void zuruecksetzen();
    void buildHeaderMenu();
    void focusBuchung(const TBuchung *buchung);
    /// Reopens the invoice booked by buchung (no date) with the deletion in one transaction.
    void deleteBuchung(TBuchung *buchung);
    /// The journal's booking with oid; nullptr when the journal does not hold it.
    TBuchung *findBuchung(const QString &oid) const;

    TJournal FJournal;
    TJournalFilter FFilter;
    TJournalSummen FSummen;
    QString FMandantOID;
    int FJahr;
    QString FKontotyp;
    TVLVLetterFilterManager *FLetterFilter = nullptr;
    QPoint FDragStart;
    int FSortColumn = -1;
    Qt::SortOrder FSortOrder = Qt::AscendingOrder;
};
