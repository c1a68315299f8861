#pragma once
// Asks for user and password: the active users of the database and one empty entry for
// the master administrator. On success the user manager holds the user's rights and the
// dialog closes with OK; the main window then counts the user as logged in.
#include "Gui/Customs/u_BaseForm.h"
#include "Platform/Widgets/Button.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/Labels.h"

#include <memory>

class TBenutzer;
class TBenutzerList;

class TfrmLoginDialog : public TBaseForm
{
    Q_OBJECT
public:
    explicit TfrmLoginDialog(QWidget *owner = nullptr);
    ~TfrmLoginDialog() override;

    QLabel *lblBenutzer = nullptr;
    TcxComboBox *cbBenutzer;
    QLabel *lblLoginName = nullptr;
    TcxTextEdit *edtLoginName;
    TcxButton *btnOk;
    TcxButton *btnCancel;

    /// The user of a combo entry; nil for the master administrator's empty entry.
    TBenutzer *UserAt(int index) const;
    void btnOkClick();

protected:
    void FormCreate() override;
    void ShowStep() override;

private:
    void refuse(const QString &message, QWidget *focus);
    std::unique_ptr<TBenutzerList> Benutzer;
    QList<TBenutzer *> FItems;
};
