#pragma once
// Actions with execute and update handlers. The update handlers (enabled, visible) run on
// an explicit request, coalesced: every change that may alter them asks for an update,
// and one pass runs when control returns to the event loop.
#include <QAction>
#include <QIcon>
#include <QList>
#include <functional>

class TAction : public QAction
{
    Q_OBJECT
public:
    explicit TAction(QObject *parent = nullptr);
    TAction(const QString &caption, const QString &hint, int imageIndex, QObject *parent);

    /// Flags in the lowest byte, free for the program.
    int Tag = 0;
    QString Category;
    int ImageIndex = -1;
    std::function<void()> OnExecute;
    /// Sets Enabled (and Visible where the screen decides it).
    std::function<void()> OnUpdate;

    /// Runs OnExecute when the action is enabled; its exceptions become the error box.
    /// First the editor holding the focus in the window of the action's owner ends its entry
    /// (EndFocusedEntry): one that refuses its text stops the action. False when the action
    /// has no handler.
    bool Execute();
    void Update();
};

class TActionList : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    TAction *Add(const QString &caption, const QString &hint, int imageIndex, std::function<void()> onExecute,
        std::function<void()> onUpdate);
    /// An action without handlers, found again by its object name.
    TAction *AddNamed(const QString &name, const QString &caption, const QString &hint, int imageIndex,
        const QString &category = {});
    const QList<TAction *> &Actions() const { return FActions; }
    TAction *Find(const QString &objectName) const;
    /// The images of the actions by their ImageIndex; actions added later take theirs too.
    void SetImages(const QList<QIcon> &images);
    const QList<QIcon> &Images() const { return FImages; }

    /// Runs OnUpdate of the list, then of every visible action.
    void UpdateActions();
    /// Asks for one UpdateActions when control returns to the event loop; further
    /// requests until then are merged into it.
    void ScheduleUpdate();
    bool UpdatePending() const { return FPending; }
    /// Runs before the actions' own updates (the form's part of the update).
    std::function<void()> OnUpdate;

private:
    void applyImage(TAction *action) const;

    QList<TAction *> FActions;
    QList<QIcon> FImages;
    bool FPending = false;
};
