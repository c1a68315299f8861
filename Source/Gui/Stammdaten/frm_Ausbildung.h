#pragma once
// The training dialog: the learner, branch, training type, price list, payment method,
// registration date, documents, remark and the licence classes applied for, shown as a
// tree in which held and included classes cannot be chosen. Changing the training's
// active state brings the learner's in line: the training's save writes both together.
// The page "&Formulare" prints the contracts of the training type with the learner's data
// and the prices of up to two classes.
#include "Gui/Stammdaten/u_StammdatenDialog.h"

#include <memory>

class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TAusbildung;
class TBerichtList;
class TFahrschueler;
class TKlasse;
class TRDOAusbildungsvertrag;

class TfrmAusbildung : public TfrmStammdatenDialog
{
    Q_OBJECT
public:
    explicit TfrmAusbildung(QWidget *owner = nullptr);
    ~TfrmAusbildung() override;
    void SetDataObject(QObject *value) override;
    void SetReadOnly(bool value) override;
    /// Learner, branch, training type and price list are required; an inactive training
    /// stays unchangeable unless it is activated.
    bool ValidateInput() override;
    /// Inherited; a valid input brings the learner's active state and account in line, to be
    /// written by the training's save in its transaction.
    void OkClick() override;

    /// Whether a class needs its prerequisite applied for (or held) first.
    bool Abhaengigkeitspruefung() const { return FAbhaengigkeitspruefung; }
    void SetAbhaengigkeitspruefung(bool value);
    /// The row of a class in the tree; nullptr when the catalogue has none.
    QTreeWidgetItem *KlassenRow(int klasse) const;

    /// A new learner through the learner dialog, stored with its account and chosen here.
    void FahrschuelerHinzufuegen();
    /// The chosen learner in the learner dialog; OK stores it and brings its account in line.
    void FahrschuelerBearbeiten();
    /// A learner found by the full-text search, former ones included, chosen here.
    void FahrschuelerSuchen();

    /// The three contract buttons: captioned with the templates of the training type
    /// (read anew when the type changed), enabled when the template exists and the
    /// training has a learner and a type.
    void UpdateFormularActions();
    /// The contract of that template in the preview: the learner's data, the prices of the
    /// classes applied for (asked for when more than two) and the letterhead of the
    /// training's branch (else this installation's).
    void PrintFormular(const QString &templateOID);
    /// The contract's data, with the learner's row as stored now: nothing without a template or
    /// a stored learner; klasse1 and klasse2 may be fskNone. A failed read raises.
    void FillVertrag(
        TRDOAusbildungsvertrag &vertrag, const QString &templateOID, int klasse1, int klasse2) const;

    TcxLookupComboBox *lcbFahrschueler;
    QToolButton *btnUnlock;
    TcxButton *btnFahrschuelerHinzufuegen;
    TcxButton *btnFahrschuelerBearbeiten;
    TcxButton *btnFahrschuelerSuchen;
    TcxTICheckBox *chkAktiv;
    TcxTIDateEdit *edtAnmeldedatum;
    TcxLookupComboBox *lcbFahrschule;
    TcxLookupComboBox *lcbAusbildungsart;
    TcxLookupComboBox *lcbPreisliste;
    TcxLookupComboBox *lcbZahlweise;
    QTreeWidget *vstBeantragt;
    QAction *actAutomatischePruefung;
    TcxButton *btnAusbildungsvertrag;
    TcxButton *btnZusatzvertrag1;
    TcxButton *btnZusatzvertrag2;

    /// Why no price list can be chosen and how to make one; empty while one is offered.
    QString KeinePreislisteText() const;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;

private:
    TAusbildung *copy() const;
    /// Rules of the catalogue anew from the learner's held classes and the applied ones.
    void refreshKlassen();
    void updateKlassenTree();
    void klasseChecked(QTreeWidgetItem *row);
    void unlockToggled(bool up);
    bool hasDetails() const;
    void syncFahrschuelerAktiv();
    void updateFahrschuelerButtons();

    bool FAbhaengigkeitspruefung = true;
    bool FWarAktiv = false;
    bool FPreislisteHinweisGezeigt = false;
    /// The price lists offered: the active ones and the training's own.
    std::unique_ptr<TPerObjList> FPreislisten;
    /// The stored contract templates and, per button, the OID of its template when found.
    std::unique_ptr<TBerichtList> FFormulare;
    QString FFormulareArtOID;
    QString FFormularOIDs[3];
};
