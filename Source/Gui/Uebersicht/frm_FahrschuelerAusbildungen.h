#pragma once
// Every training of one learner as stored in the database, inactive ones included; an
// inactive training can be loaded into the cached training list, where the learner
// overview shows it under "-- Passive --".
#include "Gui/Customs/frm_BaseListDialog.h"

class TFahrschueler;
class TViewFahrschuelerAusbildungen;
class TViewFahrschuelerAusbildungenList;

class TfrmFahrschuelerAusbildungen : public TfrmBaseListDialog
{
    Q_OBJECT
public:
    explicit TfrmFahrschuelerAusbildungen(QWidget *owner = nullptr);

    /// Takes a learner: reads the learner's trainings and shows them.
    void SetDataObject(QObject *value) override;
    /// Loads the focused inactive training into the cached training list.
    void LoadIntoOverview();
    bool CanLoadIntoOverview() const;

    TAction *actAblegen;
    TViewFahrschuelerAusbildungenList &Rows() const { return *FRows; }

protected:
    void FormCreate() override;

private:
    TViewFahrschuelerAusbildungen *focused() const;
    TViewFahrschuelerAusbildungenList *FRows;
};
