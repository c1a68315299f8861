/*
 * Installs the plain property binding in the colour chooser, which is what makes DataBinding's
 * unchecked downcast valid.
 */
#include "Gui/Customs/cxTIExtEdits.h"

TcxTIColorComboBox::TcxTIColorComboBox(QWidget *parent)
    : TcxColorComboBox(parent)
{
    SetDataBinding(std::make_unique<TcxTIEditDataBinding>(this));
}

TcxTIEditDataBinding *TcxTIColorComboBox::DataBinding() const
{
    return static_cast<TcxTIEditDataBinding *>(TcxCustomEdit::DataBinding());
}
