/*
 * Runs a modal prompt for one line of text. Execute sets EditWidth and Prompt before ShowModal,
 * because BuildLayout reads them when the form is first shown. Only mrOk writes the text back to
 * value.
 */
#include "Gui/Customs/frm_InputQuery.h"

#include "Gui/Customs/u_LayoutBuilder.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <memory>

using namespace Qt::StringLiterals;

TfrmInputQuery::TfrmInputQuery(QWidget *owner)
    : TBaseLayoutForm(owner)
    , edtInputValue(new TcxMaskEdit(this))
{
    edtInputValue->setObjectName(u"edtInputValue"_s);
}

bool TfrmInputQuery::Execute(QWidget *owner, const QString &caption, int editWidth, const QString &mask,
    QString &value, const QString &prompt)
{
    // Frees the form on every way out, so it does not linger as a child of owner.
    std::unique_ptr<TfrmInputQuery> form(Create<TfrmInputQuery>(owner));
    form->EditWidth = editWidth;
    form->Prompt = prompt;
    form->setWindowTitle(caption);
    form->SetPosition(poOwnerFormCenter);
    // An empty mask skips all three settings and leaves the edit with its defaults.
    if (!mask.isEmpty()) {
        form->edtInputValue->SetMaskKind(emkRegExprEx);
        form->edtInputValue->SetEditMask(mask);
        form->edtInputValue->SetBeepOnError(true);
    }
    form->edtInputValue->SetText(value);
    if (ShowModal(*form) != mrOk)
        return false;
    value = form->edtInputValue->Text();
    return true;
}

void TfrmInputQuery::BuildLayout()
{
    auto b = CreateLayoutBuilder(LayoutControl);
    b->BeginFrame();
    b->AddLabel(Prompt, 0, 0).HorzOffsets(2, 0);
    b->AddItem(edtInputValue, {}).ControlWidth(EditWidth);
    b->EndGroup();
    b->AddOkCancelBarSimple(0, {}, {}).EndGroup();
    b->FormAutoSize();
}
