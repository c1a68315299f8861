#pragma once
// The learner dialog: personal data, payment data and the licences already held, on a
// copy of the learner that OK writes back (held licences included) and cancel drops.
#include "Gui/Stammdaten/u_StammdatenDialog.h"

class TFahrschueler;
class TtiVTListView;

class TfrmFahrschueler : public TfrmStammdatenDialog
{
    Q_OBJECT
public:
    explicit TfrmFahrschueler(QWidget *owner = nullptr);
    /// Inherited, then the held licences; "(Aktiv)" only for a learner without an active
    /// training.
    void SetDataObject(QObject *value) override;
    void SetReadOnly(bool value) override;
    /// A last name is required.
    bool ValidateInput() override;
    /// Inherited; a new nationality or occupation joins its list.
    void OkClick() override;

    void AddKlasseVorhanden();
    void EditKlasseVorhanden();
    void DeleteKlasseVorhanden();

    TcxTIComboBox *cbAnrede;
    TcxTITextEdit *edtVorname;
    TcxTITextEdit *edtNachname;
    /// Postcode, place, birthplace, nationality and occupation: free text with the entries
    /// of their lists to choose from.
    TcxTIComboBox *edtPLZ;
    TcxTIComboBox *edtOrt;
    TcxTIComboBox *edtGeburtsort;
    TcxTIComboBox *edtStaatsangehoerigkeit;
    TcxTIComboBox *edtBeruf;
    TcxTICheckBox *chkAktiv;
    TtiVTListView *vlvKlassenVorhanden;
    TcxButton *btnKlasseHinzufuegen;
    TcxButton *btnKlasseBearbeiten;
    TcxButton *btnKlasseLoeschen;
    /// "Alle Ausbildungen auflisten...": the learner's trainings as stored.
    TcxButton *btnAusbildungen;

protected:
    void FormCreate() override;

private:
    TFahrschueler *copy() const;
    /// The held licences of the copy into its "KlassenVorhanden".
    void storeKlassenVorhanden();
    /// The choices of the boxes from the cached lists.
    void fillLookups();
    /// A nationality or occupation typed that its list does not hold joins the list.
    void storeNewLookupEntries();
};
