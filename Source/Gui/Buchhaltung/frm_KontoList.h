#pragma once
// The accounts with a first-letter filter and a choice of account type: all accounts, all
// but the learner accounts, or one type.
#include "Gui/Customs/frm_CustomFilteredListDialog.h"
#include "Platform/Widgets/Edits.h"

class TKonto;

class TfrmKontoList : public TfrmCustomFilteredListDialog
{
    Q_OBJECT
public:
    explicit TfrmKontoList(QWidget *owner = nullptr);
    /// Inherited; the letter filter reads the account name and applies the row filter.
    void AfterConstruction() override;
    /// Without a list the cached accounts, read when needed.
    void SetDataObject(QObject *value) override;
    /// The guard, the question, then the account is deleted in the database.
    void DeleteSelectedItems(bool &handled) override;

    /// "AK" all accounts, "SK" all but learner accounts, or one type key.
    const QString &Filter() const { return FFilter; }
    /// Whether the account passes the options and the type choice.
    bool Accepts(const TKonto *konto) const;

    TcxComboBox *cbKontotyp;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;

private:
    void insertItem();
    void editItem(TPerObjAbs *obj);
    void typeChosen(int index);
    void changed(ChangeKind kind);
    void printList();

    QString FFilter = QStringLiteral("SK");
};
