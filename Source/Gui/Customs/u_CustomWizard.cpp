/*
 * Runs a wizard window whose pages are created when they are first reached. AddPage records a page
 * factory and its data beside a new tab sheet; EnsurePage later calls the factory, hands over the
 * data and builds the page's layout. Showing the wizard builds its own layout once and then goes
 * to the first page; the buttons move on through moveTo. Entries in Pages and the tab sheets share
 * one index, so both must grow together.
 */
#include "Gui/Customs/u_CustomWizard.h"

#include "Gui/Customs/frm_CustomDialog.h"
#include "Platform/Rtl/Exception.h"

#include <QKeyEvent>
#include <QLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TBaseWizardSourceData::TBaseWizardSourceData(QObject *parent)
    : QObject(parent)
{
}

TBaseWizardLayoutForm::TBaseWizardLayoutForm(QWidget *parent)
    : QDialog(parent)
    , LayoutControl(new TdxLayoutControl(this))
{
    LayoutControl->move(0, 0);
    LayoutControl->FocusControlOnItemCaptionClick = true;
}

// BuildLayout is virtual and cannot reach the derived class from the constructor, so it waits for
// the first show. The flag is set before the call, so a nested show does not build twice.
void TBaseWizardLayoutForm::setVisible(bool visible)
{
    if (visible && !FLayoutBuilt) {
        FLayoutBuilt = true;
        BuildLayout();
    }
    QDialog::setVisible(visible);
}

TCustomWizardPage::TCustomWizardPage(QWidget *parent)
    : TBaseWizardLayoutForm(parent)
{
    // A dialog is a window of its own by default; this makes it a plain child that can sit in a
    // tab sheet.
    setWindowFlags(Qt::Widget);
}

void TCustomWizardPage::keyPressEvent(QKeyEvent *event)
{
    // A page is part of the wizard's window: Escape is the wizard's "Abbruch", never a close
    // of the page alone.
    if (event->key() == Qt::Key_Escape) {
        // An ignored key event travels up to the parents and so reaches the wizard's
        // keyPressEvent.
        event->ignore();
        return;
    }
    TBaseWizardLayoutForm::keyPressEvent(event);
}

void TCustomWizardPage::SetSourceData(TBaseWizardSourceData *data)
{
    if (FSourceDataSet)
        throw Exception(u"Assertion fehlgeschlagen: Die Seite hat ihre Daten schon (u_CustomWizard)."_s);
    // Null data also counts as set: LoadSourceData is skipped, but a second call still raises.
    FSourceDataSet = true;
    FSourceData = data;
    if (data)
        LoadSourceData();
}

TCustomWizardForm::TCustomWizardForm(QWidget *parent)
    : TBaseWizardLayoutForm(parent)
    , PageControl(new TcxPageControl(this))
    , BackButton(new TcxButton(u"<<  &Zurück"_s, this))
    , NextButton(new TcxButton(u"&Weiter  >>"_s, this))
    , ActionList(new TActionList(this))
{
    PageControl->setObjectName(u"PageControl"_s);
    PageControl->SetHideTabs(true);
    PageControl->OnPageChanging = [this](int newIndex, bool &allow) { PageChanging(newIndex, allow); };
    BackButton->setObjectName(u"BackButton"_s);
    NextButton->setObjectName(u"NextButton"_s);
    BackButton->setFixedSize(100, 25);
    NextButton->setFixedSize(100, 25);
    // Without focus of their own, the buttons leave it in the page when clicked.
    BackButton->setFocusPolicy(Qt::NoFocus);
    NextButton->setFocusPolicy(Qt::NoFocus);
    BackButton->OnClick = [this] { Previous(); };
    NextButton->OnClick = [this] { Next(); };
    ActionList->OnUpdate = [this] {
        if (Pages.isEmpty())
            return;
        // FinishButton does not exist until BuildLayout has run. On page 1 of 0 to 2, both
        // direction buttons are enabled and Finish depends on AllowFinishAnytime.
        if (FinishButton)
            FinishButton->setEnabled(AllowFinishAnytime || IsLastPage());
        BackButton->setEnabled(!IsFirstPage());
        NextButton->setEnabled(!IsLastPage());
    };
}

void TCustomWizardForm::AddPage(TWizardPageClass pageClass, TBaseWizardSourceData *data)
{
    if (!pageClass)
        throw Exception(u"Assertion fehlgeschlagen: Die Seite braucht eine Klasse (u_CustomWizard)."_s);
    TWizardPageRec rec;
    rec.PageClass = std::move(pageClass);
    rec.TabSheet = PageControl->AddTabSheet();
    rec.SourceData = data;
    Pages.append(rec);
}

// True means the page was created by this call; an existing page gives false just as a bad index
// does.
bool TCustomWizardForm::EnsurePage(int index)
{
    if (index < 0 || index >= PageCount())
        return false;
    TWizardPageRec &rec = Pages[index];
    if (rec.Page || !rec.PageClass || !rec.TabSheet)
        return false;
    TCustomWizardPage *page = rec.PageClass(rec.TabSheet);
    rec.Page = page;
    // The data goes in before show, so LoadSourceData runs before the page's BuildLayout and the
    // layout can use it.
    page->SetSourceData(rec.SourceData);
    // Shown once off the sheet, so that its layout is built and its size known.
    page->move(-10000, 0);
    page->show();
    rec.TabSheet->layout()->addWidget(page);
    return true;
}

TCustomWizardPage *TCustomWizardForm::CurrentPage() const
{
    const int index = PageControl->ActivePageIndex();
    return index >= 0 && index < PageCount() ? Pages.at(index).Page : nullptr;
}

// The index must be valid, as Next and Previous ensure. When the change is refused, the page
// returned is the one still showing, not the target.
TCustomWizardPage *TCustomWizardForm::moveTo(int index)
{
    EnsurePage(index);
    PageControl->SetActivePageIndex(index);
    // The target is visited even when the change was refused.
    if (TCustomWizardPage *page = Pages[index].Page)
        page->Visited = true;
    UpdateButtons();
    return CurrentPage();
}

TCustomWizardPage *TCustomWizardForm::First()
{
    if (Pages.isEmpty())
        return nullptr;
    EnsurePage(0);
    PageControl->setCurrentIndex(0);
    Pages[0].Page->Visited = true;
    UpdateButtons();
    return CurrentPage();
}

TCustomWizardPage *TCustomWizardForm::Next()
{
    const int index = PageControl->ActivePageIndex();
    if (index < 0 || index >= PageCount() - 1)
        return nullptr;
    return moveTo(index + 1);
}

TCustomWizardPage *TCustomWizardForm::Previous()
{
    const int index = PageControl->ActivePageIndex();
    if (index < 1)
        return nullptr;
    return moveTo(index - 1);
}

bool TCustomWizardForm::IsFirstPage() const
{
    return PageControl->ActivePageIndex() == 0;
}

bool TCustomWizardForm::IsLastPage() const
{
    return PageControl->ActivePageIndex() == PageCount() - 1;
}

// Pages not created yet are left out; with none created the result is 0.
int TCustomWizardForm::MaxPageHeight() const
{
    int result = 0;
    for (const TWizardPageRec &rec : Pages)
        if (rec.Page)
            result = std::max({ result, rec.Page->minimumHeight(), rec.Page->minimumSizeHint().height() });
    return result;
}

int TCustomWizardForm::MaxPageWidth() const
{
    int result = 0;
    for (const TWizardPageRec &rec : Pages)
        if (rec.Page)
            result = std::max({ result, rec.Page->minimumWidth(), rec.Page->minimumSizeHint().width() });
    return result;
}

// The page passed is null where it has not been created, so the callback must allow for that. stop
// is read after each call and ends the loop.
void TCustomWizardForm::ForEachPage(int value, const TPageCallback &callback, void *userData)
{
    if (!callback)
        return;
    bool stop = false;
    for (const TWizardPageRec &rec : std::as_const(Pages)) {
        callback(userData, rec.Page, rec.SourceData, stop, value);
        if (stop)
            break;
    }
}

void TCustomWizardForm::UpdateButtons()
{
    ActionList->UpdateActions();
}

void TCustomWizardForm::BuildLayout()
{
    auto b = CreateLayoutBuilder(LayoutControl);
    b->AddItem(PageControl, {}).ControlHeight(MaxPageHeight()).ControlWidth(MaxPageWidth()).AlignVertClient();
    TcxBtnArray buttons;
    // Must come before AddFormBar, which places the two buttons created here; the first serves as
    // the Finish button.
    CreateOkCancelButtonBar(
        this, true, buttons, [this] { OkClick(); }, [this] { CancelClick(); });
    FinishButton = buttons.value(0);
    b->AddFormBar({ BackButton, NextButton }, { buttons.value(0), buttons.value(1) }, 0, 0).EndGroup();
    b->FormAuto();
}

// The base class sees the key only if it was not taken as a cancel; otherwise QDialog would reject
// the dialog itself on Escape.
void TCustomWizardForm::keyPressEvent(QKeyEvent *event)
{
    if (!EscapeAsCancel(*this, event))
        TBaseWizardLayoutForm::keyPressEvent(event);
}

void TCustomWizardForm::closeEvent(QCloseEvent *event)
{
    if (!CloseAsCancel(*this, event))
        TBaseWizardLayoutForm::closeEvent(event);
}

// By now setVisible has built the layout, so First can already switch FinishButton through
// UpdateButtons.
void TCustomWizardForm::showEvent(QShowEvent *event)
{
    TBaseWizardLayoutForm::showEvent(event);
    PageControl->setFocus();
    First();
}
