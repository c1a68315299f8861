/*
 * Shows an HTML text from the program's resources in a read-only browser. ShowResource is the
 * whole path: it creates the form, has it load the named text and runs it modally.
 */
#include "Gui/frm_InfoText.h"

#include "Core/u_FileUtils.h"
#include "Gui/Customs/u_LayoutBuilder.h"

#include <QFile>
#include <QTextBrowser>
#include <memory>

using namespace Qt::StringLiterals;

// The information texts are a resource of the program: linked from the static library
// only when something refers to its initialisation.
static void initShellResource()
{
    // The macro declares a function of its own, so it has to be used outside a namespace; hence
    // this small global function.
    Q_INIT_RESOURCE(Shell);
}

TfrmInfoText::TfrmInfoText(QWidget *owner)
    : TfrmCustomDialog(owner)
    , TextLabel(new QTextBrowser(ClientArea()))
{
    setWindowTitle(u"Informationen"_s);
    TextLabel->setObjectName(u"TextLabel"_s);
    TextLabel->setFrameShape(QFrame::NoFrame);
    // A clicked link must not make the browser load another document in place of the text.
    TextLabel->setOpenLinks(false);
    auto b = CreateLayoutControl(ClientArea());
    b->AddItem(TextLabel, {}).AlignHorzClient().AlignVertClient();
    b->FormSizeable();
    btnCancel->setText(u"&Schließen"_s);
    resize(328, 424);
    setMinimumSize(200, 200);
}

void TfrmInfoText::FormCreate()
{
    StorePlacementIn(GetFormIdent(this));
}

void TfrmInfoText::LoadFromResource(const QString &resourceName)
{
    if (resourceName.isEmpty())
        return;
    initShellResource();
    QFile file(u":/info/"_s + resourceName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray html = file.readAll();
    if (!html.isEmpty())
        TextLabel->setHtml(QString::fromUtf8(html));
}

void TfrmInfoText::ShowResource(const QString &resourceName)
{
    if (resourceName.isEmpty())
        return;
    TfrmInfoText *form = Create<TfrmInfoText>(nullptr);
    form->LoadFromResource(resourceName);
    RunModal(form, nullptr, false);
}
