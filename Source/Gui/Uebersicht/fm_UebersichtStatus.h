#pragma once
// The page "Status" of the learner overview: the mandatory theory and drive minutes of
// the current training against what its classes require, and a one-line verdict.
#include "Gui/Customs/fm_CustomModule.h"
#include "Models/u_FahrschuelerStatus.h"

class QLabel;
class QTreeWidget;

class TfmUebersichtStatus : public TfmCustomModule
{
    Q_OBJECT
public:
    explicit TfmUebersichtStatus(QWidget *parent = nullptr);

    void InitModule() override;
    void DoneModule() override;
    /// Reads the training's lessons when needed, then calculates and shows.
    void SetDataObject(QObject *value) override;
    void RefreshModule(QObject *dataObject) override;
    void ModuleShown() override;
    void SubjectChanged(TCustomSubject *subject) override;

    const TFahrschuelerStatus &Status() const { return FStatus; }
    QTreeWidget *vstStatus;
    QLabel *lblInfoText;

private:
    void calculate();
    TFahrschuelerStatus FStatus;
    bool FAttached = false;
};
