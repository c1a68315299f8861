#pragma once
// The page "Prüfung" of the learner overview: the theory and practical exams of the current
// training. Every exam carries its fee as a cost item in the training's account, kept in
// step with it.
#include "Gui/Uebersicht/fm_UebersichtListPage.h"

class TPruefungstermin;

class TfmUebersichtPruefung : public TfmUebersichtPostenPage
{
    Q_OBJECT
public:
    explicit TfmUebersichtPruefung(QWidget *parent = nullptr);

    void InitModule() override;

    void InsertItem();
    void EditItem(TPruefungstermin *exam);
    void DeleteItem(TPruefungstermin *exam);
    void PrintPreview();

protected:
    TPerObjList *DetailList(TAusbildung *ausbildung) const override;
    void ReadLists(TAusbildung *ausbildung) override;
};
