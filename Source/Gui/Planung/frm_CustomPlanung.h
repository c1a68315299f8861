#pragma once
// The common base of the day and week plans: a planner grid beside a pane of presets, a
// planner manager that decides about double bookings, and the handling of the grid's
// items (resize, move, drop, remark, edit, delete) that both plans share. The concrete
// plans say what a grid position stands for (an instructor or a day) and read the plan.
#include "Gui/Customs/frm_CustomDialog.h"
#include "Models/u_CustomPlannerManager.h"

#include <QHash>
#include <memory>

class QLabel;
class QMenu;
class QAction;
class QSplitter;
class QTimer;
class QMimeData;
class TcxCheckBox;
class TcxImageComboBox;
class TcxPageControl;
class TPlanner;
class TPlannerItem;
class TtiVTListView;
class TVLVLetterFilterManager;
class QToolBar;

/// Kinds of planner drag data from the two lists of the plans.
inline constexpr auto PlanDragAusbildung = u"Ausbildung";
inline constexpr auto PlanDragTheoriethema = u"Theoriethema";

class TfrmCustomPlanung : public TfrmCustomDialog
{
    Q_OBJECT
public:
    ~TfrmCustomPlanung() override;

    TCustomPlannerManager *Manager() const { return FManager.get(); }

    // The virtual operations, in their order.
    /// Saves every created, changed and deleted entry in one transaction; a failure
    /// shows its German message and keeps the plan unsaved. False after a failure.
    virtual bool SaveItems();
    virtual void ExecutePrintDialog() { }
    /// The text lines of a practical entry: training, kind of drive and class, vehicle.
    virtual void FillLessonItem(const TPlanungFahrstundeItem *item, QStringList &lines);
    /// "Unterricht:" and the topic.
    virtual void FillTheoryItem(const TPlanungUnterrichtItem *item, QStringList &lines);

    /// "SA hh:nn  -  SU hh:nn " for the date.
    void ShowSunRiseSet(TDateTime date);
    /// The active band of the grid: sunrise to sunset, or the fixed hours of the settings.
    void MarkActiveRange(TDateTime date);
    /// Practical entries of the vehicle in the group colour, the others in the entry colour.
    void HighlightFahrzeug(const QString &fahrzeugOID);
    /// Offers to save unsaved entries before the plan is read again or closed. False when
    /// the user answered "Ja" and the save failed: the plan must stay as it is.
    bool AskSaveItems();
    /// A created, changed or deleted entry is not saved yet.
    bool HasUnsavedItems() const;
    void UpdateActions();
    void SetReadOnly(bool value) override;

    /// A grid item for the entry at the position, from its start and length.
    TPlannerItem *AddPlannerItem(TCustomPlanungItem *item, int position);
    /// The entry a grid item shows.
    static TCustomPlanungItem *PlanungItemOf(const TPlannerItem *item);
    /// Deletes the entry of the grid item in the database at once (after the question
    /// when the settings ask for it).
    void DeletePlannerItem(TPlannerItem *item);
    /// The remark editor on the entry of the grid item.
    void EditBemerkung(TPlannerItem *item);
    /// The edit dialog on a practical entry; refused when it double-books.
    void EditPlannerItem(TPlannerItem *item);

    /// Default length of a practical entry of that kind of drive.
    static int DefaultFahrstundeDauer(const QString &fahrtart);
    /// The plan's hours, the rows it shows for its own entries: EinteilungBeginn to
    /// EinteilungEnde of the settings, in minutes after midnight within the day.
    struct TEinteilung
    {
        int Beginn;
        int Ende;
    };
    static TEinteilung Einteilung();
    /// Whether an entry of dauer minutes from the minute lies within the plan's hours, and so
    /// also ends before midnight. The plans take, move and resize only such entries; stored
    /// entries outside the hours widen the rows of the day that shows them (ShowPlanItems).
    static bool LiesInEinteilung(int startMinute, int dauer);
    /// The refusal of an entry outside the plan's hours, naming them.
    static QString EinteilungMessage();
    /// The grid row of a time of day.
    int RowOfTime(TDateTime time) const;
    static int MinutesOfTime(TDateTime time);

    QLabel *lblHeaderText;
    QLabel *lblSunRiseSet;
    /// Looks at the planning table while the window is shown (see ShowPlan).
    QTimer *FollowTimer;
    TPlanner *Planner;
    QSplitter *Splitter;
    QWidget *pnlProperties;
    TcxButton *btnClose;
    TcxButton *btnTake;
    TcxButton *btnDruckauswahl;
    QMenu *pmPlannerItem;
    QAction *pmEditPlannerItem;
    QAction *pmAddBemerkung;
    QAction *pmDeletePlannerItem;

    // The presets of new entries, shared by both plans.
    TcxImageComboBox *lcbFahrschule;
    TcxPageControl *pgcPlanung;
    TcxImageComboBox *lcbFahrzeug;
    TcxImageComboBox *cbKlasse;
    TcxImageComboBox *lcbFahrtart;
    TtiVTListView *vlvAusbildung;
    /// The first letters of the learners in the training list.
    QToolBar *tbLetters;
    TVLVLetterFilterManager *LetterFilter;
    TcxCheckBox *chkFilterAusbildungFS;
    TtiVTListView *vlvTheoriethema;

protected:
    /// The manager takes the place of the class-level choice of the manager's class.
    TfrmCustomPlanung(std::unique_ptr<TCustomPlannerManager> manager, QWidget *owner);

    /// The selection controls of the concrete plan go above the presets.
    void BuildPropertiesPane(const std::function<void(class ILayoutBuilder &)> &addSelection);

    // What a grid position stands for.
    /// The instructor of entries placed at the position; empty when none.
    virtual QString PositionFahrlehrerOID(int position) const = 0;
    /// The day of entries placed at the position; false when none.
    virtual bool PositionDatum(int position, TDateTime &datum) const = 0;
    /// The position an entry is shown at; -1 when it is not shown.
    virtual int PositionOf(const TCustomPlanungItem *item) const = 0;
    /// The shown branch.
    virtual QString ShownFahrschuleOID() const = 0;
    /// Keeps the branch chosen in the picker as the shown one.
    virtual void StoreFahrschuleOID(const QString &oid) = 0;
    /// Reads the plan of the shown branch and period and shows it.
    virtual void LoadPlan() = 0;
    /// Opens the plan's quick insert dialog on a new entry; true when it was confirmed.
    virtual bool ExecuteQuickInsert(TPlanungFahrstundeItem *item) = 0;
    /// Reads the plan again and marks the preset vehicle; the caller asked to save before.
    void ReloadPlan();
    /// LoadPlan, noting the change counter of the planning table first: while the window is
    /// open without unsaved entries, the plan is read again when the counter moved (entries
    /// saved at another workstation), on a timer and when the window becomes active.
    void ShowPlan();
    /// A double click on a training: a new entry at the selected cell, confirmed in the
    /// quick insert dialog.
    void QuickInsert();
    /// The presets of new practical entries, as the pickers show them.
    QString PresetFahrzeugOID() const;
    QString PresetFahrtart() const;
    int PresetKlasse() const;

    /// Rebuilds the grid from the manager's list. Its rows are the plan's hours, widened to
    /// the entries shown that lie outside them, so that each can be seen and reached; an
    /// entry running past midnight shows up to midnight, its caption with its real end, and is
    /// fixed in place and size.
    void ShowPlanItems();
    /// Fills the pickers of the presets from the cached lists and presets them.
    void FillPresetPickers();
    /// Shows the trainings that pass the filter of the chosen class and branch and the
    /// chosen first letter.
    void RefreshAusbildungList();
    /// The training is offered for the chosen class (and branch): the class is applied for or
    /// included in a class applied for.
    bool IsAusbildungOffered(const TPerObjAbs *obj) const;
    /// A new practical entry of the training at the position and time, with the presets.
    std::unique_ptr<TPlanungFahrstundeItem> NewFahrstunde(
        const QString &ausbildungOID, int position, int minute) const;
    /// Adds an entry to the list and the grid at its position; the grid item or nullptr.
    TPlannerItem *TakeNewItem(std::unique_ptr<TCustomPlanungItem> item);
    /// A confirmed quick insert: refused with the double-booking error when it conflicts,
    /// dropped when it has no column, else added with the cell selection where it ends.
    void TakeQuickInsert(std::unique_ptr<TPlanungFahrstundeItem> item);
    /// The placement of a practical entry as the conflict checks take it.
    static TPlanFahrstundeInfo InfoOf(TPlanungFahrstundeItem *item);

    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    /// Trainings changed: the training list shows them as they are.
    void SubjectChanged(TCustomSubject *subject) override;

private:
    void connectPlanner();
    void connectPresets();
    void startListDrag(TtiVTListView *list, const QString &kind);
    bool acceptDrop(const QMimeData *data, int position, int row) const;
    void drop(const QMimeData *data, int position, int row);
    /// Asks the manager whether the entry may take the day and span, moved or resized.
    bool mayTake(
        TCustomPlanungItem *entry, TDateTime datum, int startMinute, int endMinute, bool resize) const;
    bool canMove(TPlannerItem *item, int position, int startMinute, int endMinute) const;
    void moved(TPlannerItem *item, int fromPosition);
    bool canSize(TPlannerItem *item, int startMinute, int endMinute) const;
    void sized(TPlannerItem *item);
    void balloon(TPlannerItem *item, QString &text) const;
    void popup(TPlannerItem *item);
    void fillItemText(TPlannerItem *gridItem, const TCustomPlanungItem *item);
    /// Shows the rows [beginn, ende) in minutes, keeping the time at the top.
    void showRows(int beginn, int ende);
    void closeClick();
    /// "Druckauswahl...": offers to save unsaved entries (AskSaveItems), opens the print
    /// dialog, which prints the stored entries, and then shows the plan as stored.
    void druckauswahlClick();
    void fahrschuleChanged();
    void fitFahrschuleWidth();
    /// Branch, instructor, day, start and status of a new entry at the position and minute.
    void placeNew(TCustomPlanungItem &item, int position, int minute) const;
    /// Reads the plan again when its table's counter moved and nothing is unsaved or under way.
    void followDatabase();
    /// The applied-for set with the classes it includes, remembered per set.
    int trainedKlassen(int beantragt) const;

    std::unique_ptr<TCustomPlannerManager> FManager;
    qint64 FPlanVersion = -1; // the counter of the planning table when the plan was read
    mutable QHash<int, int> FTrainedKlassen;
};
