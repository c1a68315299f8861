#pragma once
// The open exams of all trainings in a period: edited and deleted here with their fees,
// as far as the invoices they are billed on allow, and printed as a list.
#include "Gui/Customs/frm_CustomListDialog.h"
#include "Platform/Rtl/DateTime.h"

#include <memory>

class TPruefungsterminList;
class TZeitraumBar;

class TfrmPruefungsterminList : public TfrmCustomListDialog
{
    Q_OBJECT
public:
    explicit TfrmPruefungsterminList(QWidget *owner = nullptr);
    ~TfrmPruefungsterminList() override;

    /// The list's own exams; the data object is not used.
    void SetDataObject(QObject *value) override;
    void SetReadOnly(bool value) override;
    /// The questions the exam's invoice asks for, then the exam goes with its fee.
    void DeleteSelectedItems(bool &handled) override;

    /// Every open exam of the cached trainings between start and end date.
    /// Reads the open exams of the period; false, the message shown, when the read failed.
    bool ReadList();
    TDateTime Startdatum() const;
    TDateTime Enddatum() const;

    TZeitraumBar *pnlZeitraum;
    /// "&Mehrfacheintrag...": the collective entry; the list is read again afterwards.
    TAction *actSammeleintrag;
    /// "TÜV-&Vorschlagsliste..." with the entry "Nachweisliste der abgeschlossenen
    /// Ausbildungen..." in its drop-down: the date lists from the start date on.
    TAction *actTUEVListe;
    QAction *actPMAusbildungsabschlussliste;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;

private:
    void insertItem();
    void editItem(TPerObjAbs *obj);
    void printList();

    std::unique_ptr<TPruefungsterminList> FList; // owns nothing: the exams are their trainings'
};
