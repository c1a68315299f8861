#pragma once
// Shows a rich text stored as a resource of the program (HTML under ":/info/").
#include "Gui/Customs/frm_CustomDialog.h"

class QTextBrowser;

class TfrmInfoText : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TfrmInfoText(QWidget *owner = nullptr);

    /// Nothing for an empty name; a resource that is missing or empty leaves the text empty.
    void LoadFromResource(const QString &resourceName);
    /// Creates the form, loads the resource, shows it modally and releases it; nothing
    /// for an empty name.
    static void ShowResource(const QString &resourceName);

    QTextBrowser *TextLabel;

protected:
    void FormCreate() override;
};
