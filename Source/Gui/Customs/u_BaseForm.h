#pragma once
// Light form bases beside the base dialog: TBaseForm keeps its position and size in the
// window-state file (section = the class name without "Tfrm"); TBaseLayoutForm builds its
// controls in code with the layout builder on its first show.
//
//     void TfrmInputQuery::BuildLayout()
//     {
//         auto b = CreateLayoutBuilder(LayoutControl);
//         b->BeginFrame();
//         ...
//     }
#include "Platform/Widgets/FormStorage.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/LayoutControl.h"

#include <QDialog>
#include <QList>

class TBaseForm : public QDialog
{
    Q_OBJECT
public:
    explicit TBaseForm(QWidget *owner = nullptr);
    /// Saves the placement when the form uses it.
    ~TBaseForm() override;

    /// Creates a form of class F: the constructor, then AfterConstruction.
    template <class F> static F *Create(QWidget *owner = nullptr)
    {
        auto *form = new F(owner);
        form->AfterConstruction();
        return form;
    }
    /// Points the placement storage at the window-state file and the form's section, then
    /// runs FormCreate.
    virtual void AfterConstruction();

    // The virtual operations added here, in their order.
    /// True unless the form centres itself; true again once it centred itself because no
    /// placement was stored.
    virtual bool UsesStoredPlacement() const;
    virtual void SetReadOnly(bool value) { FReadOnly = value; }
    virtual bool IsUpdating() const { return FUpdateCount > 0; }

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate()
    {
        if (FUpdateCount > 0)
            --FUpdateCount;
    }
    /// Sets the read-only flag of every editor among edits; other objects are skipped.
    static void SetEditsReadOnly(const QList<QObject *> &edits, bool readOnly);

    bool ReadOnly() const { return FReadOnly; }
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition value) { FPosition = value; }
    bool PositionForced() const { return FPositionForced; }
    /// The placement storage: inactive, the form restores and saves it itself.
    TFormStorage *Placement;

    void setVisible(bool visible) override;

protected:
    virtual void FormCreate() { }
    /// The form's part of showing: restore the placement or centre the form.
    virtual void ShowStep();

private:
    TPosition FPosition = poDesigned;
    bool FPositionForced = false;
    bool FReadOnly = false;
    bool FShown = false;
    int FUpdateCount = 0;
};

class TBaseLayoutForm : public TBaseForm
{
    Q_OBJECT
public:
    explicit TBaseLayoutForm(QWidget *owner = nullptr);

    // The virtual operations added here, in their order.
    virtual void BuildLayout() = 0;
    virtual void AfterBuildLayout() { }

    TdxLayoutControl *LayoutControl;
    bool LayoutBuilt() const { return FLayoutBuilt; }

protected:
    /// On the first show only: BuildLayout, AfterBuildLayout; then the placement.
    void ShowStep() override;

private:
    bool FLayoutBuilt = false;
};
