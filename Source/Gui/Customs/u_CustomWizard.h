#pragma once
// A step-by-step dialog: pages (forms embedded in hidden tabs), "<<  &Zurück" and
// "&Weiter  >>", OK and cancel. Each page edits one source-data object that validates and
// saves itself; pages are created when first reached.
//
//     AddPageCreated<TfrmEeBenutzer>(&FBenutzerDaten);   // the largest page, for the size
//     AddPage<TfrmEeFahrschule>(&FFahrschulDaten);
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Platform/Widgets/ActionList.h"
#include "Platform/Widgets/PageControl.h"

#include <QDialog>
#include <QPointer>

/// The data a page edits: it validates itself and writes itself to the database.
class TBaseWizardSourceData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool SaveSettings READ SaveSettings WRITE SetSaveSettings)
public:
    explicit TBaseWizardSourceData(QObject *parent = nullptr);
    /// True after construction: the page's settings are to be validated and saved.
    bool SaveSettings() const { return FSaveSettings; }
    void SetSaveSettings(bool value) { FSaveSettings = value; }
    virtual bool Validate() { return true; }
    virtual void SaveData() = 0;
    /// Validate while SaveSettings is set; a page whose settings are off is never refused.
    bool IsValid() { return !FSaveSettings || Validate(); }

private:
    bool FSaveSettings = true;
};

/// A form whose layout is built in code on its first show.
class TBaseWizardLayoutForm : public QDialog
{
    Q_OBJECT
public:
    explicit TBaseWizardLayoutForm(QWidget *parent = nullptr);
    virtual void BuildLayout() = 0;
    TdxLayoutControl *LayoutControl;
    bool LayoutBuilt() const { return FLayoutBuilt; }
    void setVisible(bool visible) override;

private:
    bool FLayoutBuilt = false;
};

class TCustomWizardPage : public TBaseWizardLayoutForm
{
    Q_OBJECT
public:
    /// A page without border that fills its tab sheet.
    explicit TCustomWizardPage(QWidget *parent = nullptr);
    /// Binds the page's editors to SourceData.
    virtual void LoadSourceData() = 0;
    /// Only once (raises when data was set before); LoadSourceData for data.
    virtual void SetSourceData(TBaseWizardSourceData *data);
    TBaseWizardSourceData *SourceData() const { return FSourceData; }
    /// The page has been the current page.
    bool Visited = false;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPointer<TBaseWizardSourceData> FSourceData;
    bool FSourceDataSet = false;
};

using TWizardPageClass = std::function<TCustomWizardPage *(QWidget *parent)>;

class TCustomWizardForm : public TBaseWizardLayoutForm
{
    Q_OBJECT
public:
    struct TWizardPageRec
    {
        TCustomWizardPage *Page = nullptr;
        TWizardPageClass PageClass;
        QWidget *TabSheet = nullptr;
        TBaseWizardSourceData *SourceData = nullptr;
    };

    explicit TCustomWizardForm(QWidget *parent = nullptr);

    // The virtual operations added here, in their order (all empty here).
    virtual void OkClick() { }
    virtual void CancelClick() { }
    virtual void PageChanging(int newPage, bool &allowChange) { }

    /// Appends a page of class P (not yet created) for data.
    template <class P> void AddPage(TBaseWizardSourceData *data)
    {
        AddPage([](QWidget *parent) { return static_cast<TCustomWizardPage *>(new P(parent)); }, data);
    }
    template <class P> void AddPageCreated(TBaseWizardSourceData *data)
    {
        AddPage<P>(data);
        EnsurePage(PageCount() - 1);
    }
    /// Raises for an empty class.
    void AddPage(TWizardPageClass pageClass, TBaseWizardSourceData *data);
    /// Creates the page of index when it is not yet created; true when it did.
    bool EnsurePage(int index);
    int PageCount() const { return static_cast<int>(Pages.size()); }
    /// The page of the active tab; nullptr when none or not created.
    TCustomWizardPage *CurrentPage() const;
    TCustomWizardPage *First();
    TCustomWizardPage *Next();
    TCustomWizardPage *Previous();
    bool IsFirstPage() const;
    bool IsLastPage() const;
    /// The largest minimum height and width of the created pages (set or asked for by their
    /// layout); 0 when none.
    int MaxPageHeight() const;
    int MaxPageWidth() const;
    using TPageCallback = std::function<void(
        void *userData, TCustomWizardPage *page, TBaseWizardSourceData *sourceData, bool &stop, int value)>;
    /// callback for every page record in order, until it sets stop.
    void ForEachPage(int value, const TPageCallback &callback, void *userData);

    /// OK is enabled on every page, not only on the last.
    bool AllowFinishAnytime = false;
    /// Enables the buttons for the active page (runs after every navigation).
    void UpdateButtons();

    void BuildLayout() override;

    QList<TWizardPageRec> Pages;
    TcxPageControl *PageControl;
    TcxButton *FinishButton = nullptr;
    TcxButton *BackButton;
    TcxButton *NextButton;
    TActionList *ActionList;

protected:
    void showEvent(QShowEvent *event) override;
    /// Escape, the close box and Alt+F4 are the cancel button, as in every dialog.
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    TCustomWizardPage *moveTo(int index);
};
