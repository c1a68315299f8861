#pragma once
#include <QWidget>

class QLabel;

/// The borderless start picture shown while the data modules load.
class TfrmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget *parent = nullptr);
    QLabel *imgSplash;

protected:
    void showEvent(QShowEvent *event) override;
};

/// Creates the splash form if there is none, shows it and paints it at once.
void ShowSplashForm();
/// Frees the splash form; nothing when there is none.
void FreeSplashForm();
TfrmSplash *SplashForm();
