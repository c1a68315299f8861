#pragma once
// The edit dialog of master data: the editors are bound by property name to the dialog's
// copy of the object (see TfrmCustomSimpleDialog), declared once as the form is built;
// licence-class boxes write the checked set into the copy's "Klassen".
//
//     b->AddItem(Bound(NewTextEdit(u"edtName"_s, 40), u"Name"_s), u"Name:"_s);
#include "Gui/Customs/cxTIEdits.h"
#include "Gui/Customs/frm_CustomSimpleDialog.h"

#include <QSet>

class ILayoutBuilder;
class QMenu;
class TPerObjList;

class TfrmStammdatenDialog : public TfrmCustomSimpleDialog
{
    Q_OBJECT
public:
    explicit TfrmStammdatenDialog(QWidget *owner = nullptr);

    /// Inherited (the copy), then every declared editor bound to it.
    void SetDataObject(QObject *value) override;

    /// "Alle Einträge markieren" / "Markierung(en) aufheben" of the class boxes.
    QMenu *pmKlassen;

    /// What a typed postcode, place or birthplace that the postcode list does not hold
    /// becomes: an entry made in "Eintrag Postleitzahl", saved in the list on OK; the other
    /// half of the address then comes from the entry. Each text is offered once while the
    /// dialog is open; a place or birthplace with a digit is not offered.
    enum TNeuerOrt { NeuePLZ = 1, NeuerOrt = 2, NeuerGeburtsort = 3 };
    void NeuerPostleitzahlEintrag(TNeuerOrt art, const QString &text);

    /// The offers of postcode boxes left before OK (see UsePostleitzahlBoxes), then the
    /// inherited OK: a box that OK itself leaves is offered before the input is taken, also
    /// when OK comes by Enter or the accelerator, which close the dialog before a deferred
    /// offer would run.
    void OkClick() override;

protected:
    /// Declares edit bound to the property; the editor itself.
    template <class E> E *Bound(E *edit, const QString &property)
    {
        FBindings.append({ edit, property });
        return edit;
    }
    TcxTITextEdit *NewTextEdit(const QString &name, int maxLength);
    /// Free text with entries to choose from.
    TcxTIComboBox *NewLookupBox(const QString &name, int maxLength);
    TcxTIMemo *NewMemo(const QString &name);
    TcxTICheckBox *NewCheckBox(const QString &name, const QString &caption);
    TcxTIDateEdit *NewDateEdit(const QString &name);
    TcxTISpinEdit *NewSpinEdit(const QString &name, int minValue, int maxValue);
    /// A choice of a static lookup (key "InternalKey", shown "Name") bound like the editors.
    TcxLookupComboBox *NewStaticLookup(const QString &name, TPerObjList *list);
    /// A box of every class from AM to Mofa, writing into the copy's "Klassen", with the
    /// mark button that opens pmKlassen.
    TcxCheckComboBox *NewKlassenCombo(const QString &name);

    /// The page "&Zahlungsverkehr" with the box " Bankverbindung " of instructors and
    /// branches: institute (the given editor), branch, bank code and account number.
    void AddBankverbindungPage(ILayoutBuilder &b, TcxTITextEdit *edtKreditinstitut);
    /// The box " Bemerkung " with the memo of "Bemerkung", taking the free height.
    void AddBemerkungBox(ILayoutBuilder &b);
    /// A postcode typed while the place is empty brings its place from the postcode list,
    /// and a place typed while the postcode is empty its postcode; a given value stays.
    void CompleteAddress(TcxCustomEdit *edtPLZ, TcxCustomEdit *edtOrt);
    /// Postcode, place and birthplace (nullptr: none) over the postcode list: the postcode
    /// box lists "PLZ" and "Ort", the place box "Ort" and "PLZ", the birthplace box the
    /// places. Entering the postcode box while a place is given narrows its list to the
    /// entries of that place, entering the place box while a postcode is given to that
    /// postcode; leaving ends the narrowing. A known postcode or place completes the other
    /// (CompleteAddress), an unknown one offers a new entry (NeuerPostleitzahlEintrag) once
    /// the box was left and its editing has ended: the offer waits for the events of the
    /// moment, and OK makes the offers still waiting before it takes the input.
    void UsePostleitzahlBoxes(TcxTIComboBox *plz, TcxTIComboBox *ort, TcxTIComboBox *geburtsort);
    /// The lists of the postcode boxes from the cached postcode list.
    void FillPostleitzahlBoxes();
    /// "&Vorschau..." in the button strip: the report rid with the input as it stands.
    void AddPreviewButton(int rid);
    /// Closes the frame group; the layout fills the client area.
    void FinishLayout(ILayoutBuilder &b);

    /// Empty: valid. Otherwise the names of the empty mandatory fields are shown under the
    /// header of input errors, the dialog stays open.
    bool CheckMandatory(const QStringList &emptyFields);

private:
    void updateKlassenMenu();
    /// Fills one postcode box; narrowTo: only the entries whose other half is that text.
    void fillPostleitzahlBox(TcxTIComboBox *box, const QString &narrowTo = {});
    /// The checked set into the copy's "Klassen".
    void storeKlassen(TcxCheckComboBox *combo);
    /// Makes the offers of the boxes left, in the order they were left.
    void offerWaitingEntries();
    struct TBinding
    {
        TcxCustomEdit *Edit;
        QString Property;
    };
    QList<TBinding> FBindings;
    QList<TcxCheckComboBox *> FKlassenCombos;
    TcxCheckComboBox *FMenuCombo = nullptr;
    TcxTIComboBox *FPLZ = nullptr;
    TcxTIComboBox *FOrt = nullptr;
    TcxTIComboBox *FGeburtsort = nullptr;
    /// The boxes left whose text is still to be offered.
    QList<std::pair<TNeuerOrt, QString>> FWaitingOffers;
    /// The texts offered, by kind ("2|ulm").
    QSet<QString> FOffered;
};
