#include "Gui/DBExport/u_DBExportShared.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_FahrschuleBOM.h"
#include "Platform/Widgets/Edits.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

using namespace Qt::StringLiterals;

TExportItemsView::TExportItemsView(TExportManager &manager, QWidget *parent)
    : QListWidget(parent)
    , FManager(manager)
    , FViews(manager.CreateItemViews())
{
    FUpdating = true;
    for (const auto &view : FViews) {
        auto *item = new QListWidgetItem(view->Name(), this);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    FUpdating = false;
    connect(this, &QListWidget::itemChanged, this, &TExportItemsView::ItemChanged);
}

void TExportItemsView::SetTicked(int row, bool ticked)
{
    item(row)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void TExportItemsView::SetAllTicked(bool ticked)
{
    for (int i = 0; i < count(); ++i)
        SetTicked(i, ticked);
}

int TExportItemsView::TickedCount() const
{
    int n = 0;
    for (const auto &view : FViews)
        n += view->Selected() ? 1 : 0;
    return n;
}

void TExportItemsView::ItemChanged(QListWidgetItem *changed)
{
    if (FUpdating)
        return;
    const int row = this->row(changed);
    // a click on a mixed tick ticks the row
    FViews.at(static_cast<std::size_t>(row))->SetSelected(changed->checkState() != Qt::Unchecked);
    ShowMixedTicks();
}

void TExportItemsView::ShowMixedTicks()
{
    FUpdating = true;
    for (int i = 0; i < count(); ++i) {
        const TExportItemView &view = *FViews.at(static_cast<std::size_t>(i));
        if (view.Selected())
            item(i)->setCheckState(Qt::Checked);
        else
            item(i)->setCheckState(
                FManager.FindItem(view.MainTypeCode())->IsSelected() ? Qt::PartiallyChecked : Qt::Unchecked);
    }
    FUpdating = false;
}

QList<QPair<QString, QString>> ReadFahrschulen()
{
    QList<QPair<QString, QString>> result;
    TdmDataBase *dm = TdmDataBase::Instance();
    if (!dm)
        return result;
    TFahrschuleList *list = dm->Cached<TFahrschuleList>();
    EnsureRead(list);
    for (int i = 0; i < list->Count(); ++i) {
        const TFahrschule *f = list->GetItems(i);
        result.append({ f->OIDAsString(), f->Name().isEmpty() ? f->OIDAsString() : f->Name() });
    }
    std::sort(result.begin(), result.end(),
        [](const auto &a, const auto &b) { return QString::localeAwareCompare(a.second, b.second) < 0; });
    return result;
}

std::unique_ptr<TDBERestAdminClient> CreateDBEClient(QObject *owner)
{
    QString host = ReadUnlistedSetting(u"DBExport"_s, u"DBEServer"_s);
    if (host.isEmpty())
        host = u"dbe.brevanto.de"_s;
    bool ok = false;
    int port = ReadUnlistedSetting(u"DBExport"_s, u"DBEServerPort"_s).toInt(&ok);
    if (!ok || port <= 0)
        port = DBEProtocol::DefaultPort;
    auto client = std::make_unique<TDBERestAdminClient>(host, port, owner);
    // A server with a certificate of its own: the PEM file that the installation trusts.
    const QString certificate = ReadUnlistedSetting(u"DBExport"_s, u"DBEServerZertifikat"_s);
    if (!certificate.isEmpty())
        client->SetTrustedCertificateFile(certificate);
    const TOptions &o = GetOptions();
    client->SetIdentity(o.HauptOID(), o.MasterPasswort(), o.FahrschuleOID());
    return client;
}

QString LoginFailureMessage(int code, const TDBERestAdminClient &client)
{
    if (code == TDBERestAdminClient::lrNoConnection)
        return u"Es konnte keine Verbindung zum DBE-Server hergestellt werden.\r\n"
               "Bitte überprüfen Sie, ob eine Verbindung zum Internet besteht."_s;
    return FormatServerError(u"Die Anmeldung am DBE-Server ist fehlgeschlagen."_s, client.LastError());
}

TfrmDBTransferPasswort::TfrmDBTransferPasswort(bool twice, QWidget *owner)
    : TfrmCustomDialog(owner)
    , edtPasswort1(new QLineEdit(ClientArea()))
    , edtPasswort2(new QLineEdit(ClientArea()))
    , chkPasswortInPlaneText(new TcxCheckBox(u"Passwort im Klartext anzeigen"_s, ClientArea()))
    , FTwice(twice)
{
    setWindowTitle(twice ? u"Passwort zur Verschlüsselung"_s : u"Passwort zur Entschlüsselung"_s);
    edtPasswort1->setObjectName(u"edtPasswort1"_s);
    edtPasswort2->setObjectName(u"edtPasswort2"_s);
    chkPasswortInPlaneText->setObjectName(u"chkPasswortInPlaneText"_s);
    const auto *mask
        = new QRegularExpressionValidator(QRegularExpression(u"[\\w\\/\\-.!?@#%&+*=<>,;:~]+"_s), this);
    for (QLineEdit *edit : { edtPasswort1, edtPasswort2 }) {
        edit->setValidator(mask);
        edit->setEchoMode(QLineEdit::Password);
        connect(edit, &QLineEdit::inputRejected, this, [] { QApplication::beep(); });
    }
    edtPasswort2->setVisible(twice);
    connect(chkPasswortInPlaneText, &TcxCheckBox::EditValueChanged, this, [this] {
        const auto mode = chkPasswortInPlaneText->Checked() ? QLineEdit::Normal : QLineEdit::Password;
        edtPasswort1->setEchoMode(mode);
        edtPasswort2->setEchoMode(mode);
    });
    btnOk = AddStripButton(
        u"btnOk"_s, u"OK"_s, [this] { OkClick(); }, true);

    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(
        new QLabel(u"Erlaubt sind Buchstaben, Zahlen und bestimmte Sonderzeichen"_s, ClientArea()), {});
    b->AddItem(edtPasswort1, u"Passwort:"_s).ControlWidth(320);
    if (twice)
        b->AddItem(edtPasswort2, u"Passwort wiederholen:"_s).ControlWidth(320);
    b->AddItem(chkPasswortInPlaneText, {});
    b->EndGroup();
    b->FormAutoSize();
}

void TfrmDBTransferPasswort::OkClick()
{
    if (!FTwice) {
        done(mrOk);
        return;
    }
    if (edtPasswort1->text() != edtPasswort2->text()) {
        ShowMessageDlg(u"Die Eingabe in den Passwort-Feldern ist nicht identisch!"_s, mtError, mbOK);
        return;
    }
    constexpr int MinLength = 8;
    const auto length = edtPasswort1->text().size();
    if (length >= MinLength) {
        done(mrOk);
        return;
    }
    const int answer = ShowMessageDlg(
        u"Ihr Passwort ist nur %1 Zeichen lang. Die von uns empfohlene\r\nMindestlänge beträgt %2 Zeichen. "
        "Wollen Sie trotzdem weiter\r\nmachen, oder den Vorgang komplett abbrechen?"_s.arg(length)
            .arg(MinLength),
        mtWarning, TMsgDlgButtons(mbYes) | mbCancel | mbRetry);
    if (answer == mrYes)
        done(mrOk);
    else if (answer == mrCancel)
        done(mrCancel);
    else
        edtPasswort1->setFocus();
}

bool TfrmDBTransferPasswort::Execute(QWidget *owner, bool twice, QString &password)
{
    TfrmDBTransferPasswort dialog(twice, owner);
    if (ShowModal(dialog) != mrOk)
        return false;
    password = dialog.edtPasswort1->text();
    return true;
}
