#pragma once
// The page "Praxis" of the learner overview: the practical lessons of the current training.
// Every lesson carries a cost item in the training's account, kept in step with it; a lesson
// whose cost item stands on a booked invoice is only shown, one on a printed invoice is
// changed only after a question.
#include "Gui/Customs/fm_CustomModule.h"

class QLabel;
class TAction;
class TAusbildung;
class TfmCustomListFrame;
class TKostenposten;
class TPraxisfahrstunde;
class TRechnung;

class TfmUebersichtPraxis : public TfmCustomModule
{
    Q_OBJECT
public:
    explicit TfmUebersichtPraxis(QWidget *parent = nullptr);

    void InitModule() override;
    void DoneModule() override;
    void SetDataObject(QObject *value) override;
    void SetReadOnly(bool value) override;
    void ModuleShown() override;
    void RefreshModule(QObject *dataObject) override;
    void UpdateReadOnly() override;
    void SubjectChanged(TCustomSubject *subject) override;
    void UpdateInfoText();

    void InsertItem();
    void EditItem(TPraxisfahrstunde *lesson);
    void DeleteItem(TPraxisfahrstunde *lesson);
    void SplitFahrstunde();
    void PrintPreview();

    TAusbildung *Ausbildung() const;
    /// The invoice that holds the lesson's cost item; nullptr when none.
    TRechnung *RechnungOf(const TPraxisfahrstunde *lesson) const;
    bool EntryEditable() const { return FEntryEditable; }
    bool EntryUnprinted() const { return FEntryUnprinted; }

    TfmCustomListFrame *ListFrame;
    QWidget *pnlInfo;
    QLabel *lblInfoText;
    TAction *actSplitFahrstunde;

private:
    void focusChanged();
    void updateActions();
    void updateFahrstundePosten(const TPraxisfahrstunde *lesson, const TPraxisfahrstunde *edited);
    bool FEntryEditable = true;
    bool FEntryUnprinted = true;
    bool FAttached = false;
};
