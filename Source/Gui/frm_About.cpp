/*
 * Builds a small box of fixed size with the product name, the version line and the operating
 * system, and a button that opens the component texts in a second dialog. The constructor lays out
 * the labels and leaves the version and system texts empty; showEvent fills them, so they are read
 * anew each time the box appears.
 */
#include "Gui/frm_About.h"

#include "Core/u_FileUtils.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Gui/frm_InfoText.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/Labels.h"

#include <QSysInfo>

using namespace Qt::StringLiterals;

QString ProgramFileVersion()
{
    QStringList parts = QStringLiteral(LENZORA_VERSION).split(u'.');
    while (parts.size() < 4)
        parts << u"0"_s;
    return parts.mid(0, 4).join(u'.');
}

QString AboutVersionLine(const QString &fileVersion, int dbVersion)
{
    // The first call fills %1 and %2 together, the second with nothing. The number then goes to
    // the lowest marker left, %3, so the two calls must keep this order.
    return u"Version: %1%2  (DB %3)"_s.arg(fileVersion, QString()).arg(dbVersion);
}

TfrmAbout::TfrmAbout(QWidget *owner)
    : TfrmCustomDialog(owner)
    , lblAppName(new TcxLabel(ClientArea()))
    , lblVersion(new TcxLabel(ClientArea()))
    , lblWinVersion(new TcxLabel(ClientArea()))
    , lblWindowsVersion(new TcxLabel(ClientArea()))
    , btnInfos(new TcxButton(ClientArea()))
{
    setWindowTitle(u"Info über Lenzora"_s);
    lblAppName->setObjectName(u"lblAppName"_s);
    lblAppName->SetFullText(u"Lenzora"_s);
    QFont big = lblAppName->font();
    big.setPixelSize(32);
    big.setBold(true);
    lblAppName->setFont(big);
    lblAppName->setMinimumHeight(40);
    lblVersion->setObjectName(u"lblVersion"_s);
    lblWinVersion->setObjectName(u"lblWinVersion"_s);
    lblWinVersion->SetFullText(u"Betriebssystem:"_s);
    lblWindowsVersion->setObjectName(u"lblWindowsVersion"_s);
    btnInfos->setObjectName(u"btnInfos"_s);
    btnInfos->setText(u"&Komponenten..."_s);
    btnInfos->setFixedSize(115, 25);
    connect(btnInfos, &QPushButton::clicked, this,
        Guarded([] { TfrmInfoText::ShowResource(u"IDS_ABOUT_INFOS"_s); }));

    btnCancel->setText(u"&Schließen"_s);

    {
        auto b = CreateLayoutControl(ClientArea());
        b->BeginFrame();
        b->AddItem(lblAppName, {}).AlignHorz(ahCenter);
        b->AddItem(lblVersion, {}).AlignHorz(ahCenter);
        b->AddEmptySpace(0);
        // the system's name on a line of its own: the box is narrow
        b->AddItem(lblWinVersion, {}).AlignHorz(ahCenter);
        b->AddItem(lblWindowsVersion, {}).AlignHorz(ahCenter);
        b->AddEmptySpace(0);
        b->AddItem(btnInfos, {}).AlignHorz(ahCenter);
        b->EndGroup();
        b->FormSizeable();
    }
    // a dialog border: the box keeps its size
    setFixedSize(324, 369);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
}

void TfrmAbout::FormCreate()
{
    StorePlacementIn(GetFormIdent(this));
}

void TfrmAbout::showEvent(QShowEvent *event)
{
    // Without a database module the line shows DB 0. The texts are set before the inherited call,
    // so they are in place when the base class handles the event.
    const TdmDataBase *dm = TdmDataBase::Instance();
    lblVersion->SetFullText(AboutVersionLine(ProgramFileVersion(), dm ? dm->GetDBVersion() : 0));
    const QString name = QSysInfo::prettyProductName();
    lblWindowsVersion->SetFullText(name.isEmpty() ? u"..."_s : name);
    TfrmCustomDialog::showEvent(event);
}
