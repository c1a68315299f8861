#pragma once
// The progress of one training in a guide: which points are done, on which date and by
// which instructor. The marks are written together by "Übernehmen".
#include "Gui/Customs/CustomEditLink.h"
#include "Gui/Customs/frm_CustomDialog.h"
#include "Gui/Stammdaten/u_StammdatenDialog.h"

#include <memory>

class QTreeWidget;
class QTreeWidgetItem;
class TcxDateEdit;
class TcxLookupComboBox;
class TEditLinkDelegate;
class TLeitfaden;
class TLeitfadenErledigtManager;
class TLeitfadenPunkt;

/// "Datum" of a done mark, edited in its cell: a date without time, today on an input error.
/// The mark changes only when the day changes.
class TDatumEditLink : public TCustomEditLink
{
    Q_OBJECT
public:
    /// applied runs after the mark took a new value.
    TDatumEditLink(TLeitfadenPunkt *punkt, std::function<void()> applied);
    QWidget *CreateEditor() override;
    void PrepareEdit() override;
    void ApplyValue(bool &changed) override;
    TcxDateEdit *Edit() const;

private:
    TLeitfadenPunkt *FPunkt;
    std::function<void()> FApplied;
};

/// "Fahrlehrer" of a done mark, chosen in its cell from the instructors offered.
class TFahrlehrerEditLink : public TCustomEditLink
{
    Q_OBJECT
public:
    TFahrlehrerEditLink(TLeitfadenPunkt *punkt, TPerObjList *fahrlehrer, std::function<void()> applied);
    QWidget *CreateEditor() override;
    void PrepareEdit() override;
    void ApplyValue(bool &changed) override;
    TcxLookupComboBox *Lookup() const;

private:
    TLeitfadenPunkt *FPunkt;
    TPerObjList *FFahrlehrer;
    std::function<void()> FApplied;
};

class TfrmLeitfadenErledigt : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TfrmLeitfadenErledigt(QWidget *owner = nullptr);
    ~TfrmLeitfadenErledigt() override;

    /// The guide (a TLeitfaden); its layout is read when needed.
    void SetDataObject(QObject *value) override;
    /// Hides "Übernehmen" and the presets; nothing can be marked.
    void SetReadOnly(bool value) override;
    /// Asks before discarding unsaved marks.
    void CancelClick() override;

    /// Shows the guide with the marks of the training (asks first about unsaved marks).
    void AusbildungChosen();
    /// Writes the marks in one transaction; false (after the message) when that failed.
    bool Uebernehmen();
    /// The guide with the training's done marks as stored now, names included (report 13100):
    /// unsaved marks are offered for saving first; those kept unsaved are not printed.
    void ShowPreview();
    /// The point dialog on a point row; confirmed, the row is checked with its values.
    void EditPunkt(QTreeWidgetItem *item);

    TLeitfadenErledigtManager *Manager() const { return FManager; }
    /// The cell editor open now; nullptr when none.
    TCustomEditLink *ActiveEditLink() const;

    TcxLookupComboBox *lcbAusbildung;
    QTreeWidget *vstLeitfaden;
    QWidget *pnlVorbelegungen;
    TcxLookupComboBox *lcbFahrlehrer;
    TcxDateEdit *edtDatum;
    TcxButton *btnTake;
    TcxButton *btnPreview;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;

private:
    /// Stamps a newly checked point with the presets, clears an unchecked one.
    void applyVorbelegungen(QTreeWidgetItem *item);
    void updateButtons();
    /// Offers unsaved marks for taking over; false when "Ja" was answered and the save failed.
    bool offerUebernehmen();
    /// The active instructors that teach one of the class filter's classes.
    void filterFahrlehrer();

    /// The cell editor of a date or instructor of a checked point; none for other cells.
    std::unique_ptr<TCustomEditLink> createEditLink(const QModelIndex &index);
    /// A mark whose values changed is written again (a new one stays new).
    void punktEdited(QTreeWidgetItem *item);

    TLeitfadenErledigtManager *FManager;
    TEditLinkDelegate *FDelegate;
    std::unique_ptr<TPerObjList> FAusbildungen; // the trainings offered, not owned
    std::unique_ptr<TPerObjList> FFahrlehrer; // the instructors offered, not owned
    QString FAusbildungOID; // the training shown
    int FKlassenFilter = -1;
};

/// "Ausbildungspunkt": date and instructor of one done mark.
class TfrmLeitfadenErledigtPunkt : public TfrmStammdatenDialog
{
    Q_OBJECT
public:
    explicit TfrmLeitfadenErledigtPunkt(QWidget *owner = nullptr);
    /// The instructors offered; set before the data object.
    void SetFahrlehrer(TPerObjList *list);

    TcxTIDateEdit *edtDatum;
    TcxLookupComboBox *lcbFahrlehrer;

protected:
    void FormCreate() override;
};
