#pragma once
// The tree of one guide in a tree widget: loaded from and saved to its layout, edited in
// the designer, and, in the progress view, checked where a training has covered a point.
#include "Platform/Persistence/PerObj.h"

#include <QHash>
#include <QObject>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class TLeitfaden;
class TLeitfadenPunkt;
class TLeitfadenPunktList;

/// A stage or point of the tree as the point dialog edits it.
class TLeitfadenNode : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Bemerkung READ Bemerkung WRITE SetBemerkung)
public:
    Q_INVOKABLE explicit TLeitfadenNode(QObject *owner = nullptr)
        : TPerObjAbs(owner)
    {
    }
    const QString &Name() const { return FName; }
    void SetName(const QString &value) { FName = value; }
    const QString &Bemerkung() const { return FBemerkung; }
    void SetBemerkung(const QString &value) { FBemerkung = value; }

private:
    QString FName;
    QString FBemerkung;
};

class TCustomLeitfadenManager : public QObject
{
    Q_OBJECT
public:
    /// The item roles of a node: its OID and kind (0 stage, 1 point); column 0 is the name.
    static constexpr int RoleOID = Qt::UserRole;
    static constexpr int RoleKnotentyp = Qt::UserRole + 1;
    static constexpr int RoleBemerkung = Qt::UserRole + 2;

    explicit TCustomLeitfadenManager(QTreeWidget *tree);

    /// Replaces the tree by the layout (nothing for empty bytes), expanded; not modified.
    /// A damaged layout raises its error; the tree then holds nothing.
    void LoadLayout(const QByteArray &layout);
    /// The tree as layout; not modified afterwards.
    QByteArray SaveLayout();

    bool ReadOnly() const { return FReadOnly; }
    virtual void SetReadOnly(bool value) { FReadOnly = value; }
    bool Modified() const { return FModified; }
    void MarkModified(bool value) { FModified = FModified || value; }
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate()
    {
        if (FUpdateCount > 0)
            --FUpdateCount;
    }
    bool IsUpdating() const { return FUpdateCount > 0; }

    QTreeWidget *Tree() const { return FTree; }
    static bool IsStufe(const QTreeWidgetItem *item);
    /// The stage's colour, banded point rows.
    void PaintRows();

protected:
    /// A new item of the node's values; the columns after the name are the descendant's.
    virtual void ShowNode(QTreeWidgetItem *item) { Q_UNUSED(item) }
    /// Whether the layout stores the names as captions too.
    virtual bool WritesCaptions() const { return false; }

    QTreeWidget *FTree;
    bool FReadOnly = false;
    bool FModified = false;
    int FUpdateCount = 0;
};

/// The designer's manager: stages and points added, edited, deleted and moved.
class TLeitfadenVorlageManager : public TCustomLeitfadenManager
{
    Q_OBJECT
public:
    explicit TLeitfadenVorlageManager(QTreeWidget *tree);

    /// Opens the point dialog on a node; true for OK.
    std::function<bool(TLeitfadenNode &node, bool readOnly)> OnEditNode;

    void AddStufe();
    void AddPunkt();
    void EditItem();
    void DeleteItem();
    void MoveUp();
    void MoveDown();
    bool CanMoveUp() const;
    bool CanMoveDown() const;

protected:
    void ShowNode(QTreeWidgetItem *item) override;
    bool WritesCaptions() const override { return true; }

private:
    void add(int knotentyp, QTreeWidgetItem *parent, int index);
    void move(int delta);
};

/// The progress view's manager: a check box per row, checked where the training has a
/// done mark of the point.
class TLeitfadenErledigtManager : public TCustomLeitfadenManager
{
    Q_OBJECT
public:
    explicit TLeitfadenErledigtManager(QTreeWidget *tree);
    ~TLeitfadenErledigtManager() override;

    /// The guide's tree with the training's marks; nothing for a missing guide or OID.
    /// A failed read raises.
    void LoadProgress(TLeitfaden *leitfaden, const QString &ausbildungOID);
    void ClearProgress();
    /// Stages checked when all their points are, mixed when some are.
    void UpdateStufenChecks();
    TLeitfadenPunktList &PunktList() const { return *FPunktList; }
    /// The mark of a point row; nil for a stage.
    TLeitfadenPunkt *Punkt(const QTreeWidgetItem *item) const { return FPunkte.value(item); }
    /// Refreshes the date and instructor columns of a row.
    void ShowPunkt(QTreeWidgetItem *item);
    /// Whether the marks hold unsaved changes.
    bool HasChanges() const;

    /// A point row was checked or unchecked by the user.
    std::function<void(QTreeWidgetItem *item)> OnPunktChanged;

private:
    void itemChanged(QTreeWidgetItem *item, int column);
    void punktChecked(QTreeWidgetItem *item, bool checked);

    std::unique_ptr<TLeitfadenPunktList> FPunktList;
    QHash<const QTreeWidgetItem *, TLeitfadenPunkt *> FPunkte;
};
