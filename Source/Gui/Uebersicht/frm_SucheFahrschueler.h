#pragma once
// Full-text search over every learner in the database, former ones included. Opened on an
// empty hit; on OK that hit holds a copy of the chosen one, whose OID the caller resolves:
//
//     TTreffer treffer;
//     if (TfrmCustomDialog::Execute<TfrmSucheFahrschueler>(&treffer, false))
//         open(treffer.OIDAsString());
#include "Gui/Customs/frm_CustomDialog.h"

class QMenu;
class QToolButton;
class TcxCheckBox;
class TcxCheckComboBox;
class TcxComboBox;
class TcxLabel;
class TTrefferList;
class TtiVTListView;

class TfrmSucheFahrschueler : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TfrmSucheFahrschueler(QWidget *owner = nullptr);
    ~TfrmSucheFahrschueler() override;

    /// Runs the search with the marked fields and the text; nothing without a marked field.
    void Search();
    /// Copies the focused hit into the dialog's hit and closes with OK.
    void SelectClick();
    /// The marked fields as bits (0 "Vorname" to 12 "EMail").
    quint16 MarkedFields() const;
    void MarkFields(quint16 fields);
    TTrefferList &Treffer() const { return *FTreffer; }

    TcxComboBox *edtSearch;
    TcxCheckComboBox *ccbFields;
    QToolButton *btnMarkFields;
    QMenu *pmFields;
    TAction *actMarkAll;
    TAction *actUnmarkAll;
    TcxCheckBox *chkEhemalige;
    TcxButton *btnSearch;
    TtiVTListView *vlvList;
    TcxLabel *lblInfo;
    TcxButton *btnSelect;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rememberSearchText();
    void showCount();
    void storeState();
    TTrefferList *FTreffer;
    bool FStateShown = false;
    bool FStateStored = false;
};

/// The most recent search texts kept in the search box.
inline constexpr int MaxSuchtexte = 10;
/// The longest search text; the search compares it as text of this length with every field.
inline constexpr int MaxSuchtextLaenge = 100;
