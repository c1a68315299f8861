#pragma once
// A label that cuts its text with an ellipsis when it is too narrow, and the coloured
// header line above lists and pages.
#include <QLabel>

class TcxLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TcxLabel(QWidget *parent = nullptr);
    /// The full text; the label shows as much of it as fits.
    QString FullText() const { return FText; }
    void SetFullText(const QString &text);
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();
    QString FText;
};

/// A header line: the system's shadow colour behind bold text in the window colour.
TcxLabel *CreateHeaderLabel(QWidget *parent, int height = 21);
