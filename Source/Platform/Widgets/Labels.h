#pragma once
// A label that asks for room for its whole text and cuts it with an ellipsis only when it
// is still too narrow (a text wider than the screen), and the coloured header line above
// lists and pages.
#include <QLabel>

class TcxLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TcxLabel(QWidget *parent = nullptr);
    /// The full text; the label shows as much of it as fits.
    QString FullText() const { return FText; }
    void SetFullText(const QString &text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();
    int fullWidth() const;
    QString FText;
};

/// A header line: the system's shadow colour behind bold text in the window colour.
TcxLabel *CreateHeaderLabel(QWidget *parent, int height = 21);
