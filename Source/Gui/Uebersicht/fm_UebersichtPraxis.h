#pragma once
// The page "Praxis" of the learner overview: the practical lessons of the current training.
// Every lesson carries a cost item in the training's account, kept in step with it; a lesson
// whose cost item stands on a booked invoice is only shown, one on a printed invoice is
// changed only after a question.
#include "Gui/Uebersicht/fm_UebersichtListPage.h"

class TAction;
class TPraxisfahrstunde;

class TfmUebersichtPraxis : public TfmUebersichtPostenPage
{
    Q_OBJECT
public:
    explicit TfmUebersichtPraxis(QWidget *parent = nullptr);

    void InitModule() override;

    void InsertItem();
    void EditItem(TPraxisfahrstunde *lesson);
    void DeleteItem(TPraxisfahrstunde *lesson);
    void SplitFahrstunde();
    void PrintPreview();

    TAction *actSplitFahrstunde;

protected:
    TPerObjList *DetailList(TAusbildung *ausbildung) const override;
    void ReadLists(TAusbildung *ausbildung) override;
    void UpdateEntryActions() override;
};
