#pragma once
// The colour chooser bound to a published colour property.
#include "Gui/Customs/cxTIEdits.h"

class TcxTIColorComboBox : public TcxColorComboBox
{
    Q_OBJECT
public:
    explicit TcxTIColorComboBox(QWidget *parent = nullptr);
    TcxTIEditDataBinding *DataBinding() const;
};
