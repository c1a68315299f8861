#pragma once
// The editor of a print-copy pattern: the pattern itself is read-only; the user appends
// the offered variables by clicking them, adds free text, removes the last entry, clears
// everything, goes back to the default pattern and tests the pattern.
#include "Gui/Customs/u_BaseForm.h"
#include "Platform/Widgets/Button.h"
#include "Platform/Widgets/Edits.h"

#include <QLabel>
#include <QList>
#include <functional>

/// A variable's clickable label: "* Name", underlined while the mouse is over it.
class TEnvVariableLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TEnvVariableLabel(const QString &text, QWidget *parent = nullptr);
    std::function<void()> OnClick;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setUnderline(bool value);
};

struct TEnvVariableItem
{
    QString Name;
    /// Appended on a click; "<Name>" by default.
    QString InsertText;
    QString Description;
    /// 0: a variable of its own; equal other numbers: alternatives shown in one row.
    int Group = 0;
    TEnvVariableLabel *LabelControl = nullptr;
};

/// Tests a pattern: sets the result text and whether it handled the test.
using TEnvPatternTestHandler = std::function<void(const QString &pattern, QString &result, bool &handled)>;

/// The test result in an information message.
void ShowEnvPatternTestResult(const QString &result);

/// Shows the pattern as TEngine::Evaluate expands it, in an information message.
template <class TEngine> TEnvPatternTestHandler EvaluatingTestHandler()
{
    return [](const QString &pattern, QString &result, bool &handled) {
        result = TEngine::Evaluate(pattern);
        handled = true;
        ShowEnvPatternTestResult(result);
    };
}

class TCustomEnvPatternForm : public TBaseLayoutForm
{
    Q_OBJECT
public:
    /// The default pattern adds "Standardvorlage", a test handler "Testen..."; a width
    /// above 0 replaces the default width of the descriptions (250) or labels (160).
    TCustomEnvPatternForm(QWidget *owner, const QString &defaultPattern, TEnvPatternTestHandler testHandler,
        int descriptionWidth = 0, int labelWidth = 0);

    virtual bool ValidatePattern() { return true; }
    virtual bool IsValidChar(QChar key) { return true; }
    /// A variable's label is enabled while the pattern does not hold its insert text; the
    /// labels of a group are enabled while the pattern holds none of the group's texts.
    virtual void UpdateVariableLabels();

    const QString &Pattern() const { return FPattern; }
    void SetPattern(const QString &pattern);
    const QString &DefaultPattern() const { return FDefaultPattern; }
    const QList<TEnvVariableItem> &Variables() const { return FVariables; }
    /// Appends a variable; an empty insert text means "<Name>".
    void AddEnvVariable(
        const QString &name, const QString &insertText, const QString &description, int group);

    void BuildLayout() override;

    // The editing operations of the buttons and labels.
    void ClickVariable(int index);
    void ClearPattern();
    void DeleteLastEntry();
    void AddFreeText();
    void RestoreDefaultPattern();
    void TestPattern();
    /// Enables the buttons and, when the pattern changed, shows it and updates the labels.
    void UpdateActions();

    TcxTextEdit *edtPattern;
    TcxTextEdit *edtFreeText;
    TcxButton *btnClear;
    TcxButton *btnDeleteLast;
    TcxButton *btnAdd;
    TcxButton *btnDefault = nullptr;
    TcxButton *btnTest = nullptr;

private:
    void patternChanged();

    QString FPattern;
    QString FDefaultPattern;
    TEnvPatternTestHandler FTestHandler;
    QChar FOpenSign = u'<';
    QChar FCloseSign = u'>';
    int FDescriptionWidth = 250;
    int FLabelWidth = 160;
    bool FRefresh = false;
    QList<TEnvVariableItem> FVariables;
};
