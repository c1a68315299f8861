#pragma once
// The rights profile editor: name, remark and every access right of the profile, shown as
// a tree of groups and rights whose level is chosen in place, per group through the
// context menu, or for all rights through "Alle &Einträge".
#include "Gui/Customs/CustomEditLink.h"
#include "Gui/Customs/cxTIEdits.h"
#include "Gui/Customs/frm_CustomSimpleDialog.h"

#include <memory>

class QComboBox;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TCustomRechte;
class TRechte;

/// The cell editor of a right's level: the allowed levels (bit n of Levels: level n).
class TRightsEditLink : public TCustomEditLink
{
    Q_OBJECT
public:
    explicit TRightsEditLink(quint8 levels);
    QWidget *CreateEditor() override;
    /// The labels of the allowed levels, the right's current one selected.
    void PrepareEdit() override;
    /// Writes the chosen level into the right when it differs.
    void ApplyValue(bool &changed) override;
    QComboBox *Combo() const;

private:
    quint8 FLevels;
};

class TfrmBenutzerrecht : public TfrmCustomSimpleDialog
{
    Q_OBJECT
public:
    /// Roles of the tree's column 0.
    enum { PropNameRole = Qt::UserRole + 1, GroupRole, LevelsRole };

    explicit TfrmBenutzerrecht(QWidget *owner = nullptr);
    ~TfrmBenutzerrecht() override;

    /// Inherited (the copy), the bindings, the copy's rights loaded and the tree built.
    void SetDataObject(QObject *value) override;
    /// Inherited; the tree and the level choices follow.
    void SetReadOnly(bool value) override;
    /// A name, and none that another profile has.
    bool ValidateInput() override;
    /// Ends an open cell edit, writes the rights into the copy, then inherited.
    void OkClick() override;

    /// "-- Keine Rechte --", "Nur Lesen", "Lesen und Schreiben".
    static QString LevelLabel(int level);
    /// The level of the right of a right row.
    static int LevelOf(const QTreeWidgetItem *row);
    /// Sets every right under group row (nullptr: every right of the tree) to level,
    /// lowered to what each right allows.
    void SetRights(QTreeWidgetItem *groupRow, int level);
    /// Starts editing the level of a right row (nothing for a group row or read-only).
    void EditRow(QTreeWidgetItem *row);
    /// The group menu for row; nullptr for a right row or in a read-only dialog.
    QMenu *GroupMenuFor(QTreeWidgetItem *row);
    /// The cell editor of the edit in progress; nullptr when none.
    TRightsEditLink *ActiveEditLink() const;

    TcxTITextEdit *edtName;
    TcxTITextEdit *edtAnmerkung;
    QTreeWidget *vstRechte;
    TcxButton *btnAllItemsRights;
    QMenu *pmGroupRights;
    QMenu *pmAllItemsRights;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;

private:
    void buildTree();
    void refreshRow(QTreeWidgetItem *row);
    void endEdit();

    std::unique_ptr<TRechte> FRechte;
    TEditLinkDelegate *FDelegate;
    QTreeWidgetItem *FGroupMenuRow = nullptr;
};
