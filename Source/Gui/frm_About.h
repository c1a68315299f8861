#pragma once
// The about box: product name, program and database version, operating system, and the
// list of components the program uses.
#include "Gui/Customs/frm_CustomDialog.h"

class TcxLabel;

/// The program's version as "major.minor.release.build".
QString ProgramFileVersion();
/// "Version: 4.2.0.17  (DB 6)".
QString AboutVersionLine(const QString &fileVersion, int dbVersion);

class TfrmAbout : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *owner = nullptr);

    TcxLabel *lblAppName;
    TcxLabel *lblVersion;
    TcxLabel *lblWinVersion;
    TcxLabel *lblWindowsVersion;
    TcxButton *btnInfos;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;
};
