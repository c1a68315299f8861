#pragma once
// The page "Theorie" of the learner overview: the theory lessons the learner of the current
// training attended. Theory lessons carry no cost items.
#include "Gui/Uebersicht/fm_UebersichtListPage.h"

class TTheorieunterricht;

class TfmUebersichtTheorie : public TfmUebersichtListPage
{
    Q_OBJECT
public:
    explicit TfmUebersichtTheorie(QWidget *parent = nullptr);

    void InitModule() override;

    void InsertItem();
    void EditItem(TTheorieunterricht *lesson);
    void PrintPreview();

protected:
    TPerObjList *DetailList(TAusbildung *ausbildung) const override;
    void ReadLists(TAusbildung *ausbildung) override;
};
