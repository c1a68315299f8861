#pragma once
// Asks for one line of text, optionally restricted by a regular-expression mask.
//
//     QString name;
//     if (TfrmInputQuery::Execute(this, u"Auswahl speichern"_s, 250, u"[\\w\\s\\-@#&+,:]+"_s, name,
//                                 u"Name für die Auswahl:"_s)) ...
#include "Gui/Customs/u_BaseForm.h"
#include "Platform/Widgets/Edits.h"

class TfrmInputQuery : public TBaseLayoutForm
{
    Q_OBJECT
public:
    explicit TfrmInputQuery(QWidget *owner = nullptr);

    /// Centred on owner; value changes only when the user confirms with OK.
    static bool Execute(QWidget *owner, const QString &caption, int editWidth, const QString &mask,
        QString &value, const QString &prompt);
    void BuildLayout() override;

    TcxMaskEdit *edtInputValue;
    int EditWidth = 0;
    QString Prompt;
};
