#pragma once
// The learner overview: the trainings of the school by learner name, filtered by training
// kind and first letter, and the pages of the training chosen, which is the current
// training of the whole program. A training becomes current only when the keyboard rests
// on it, so that scrolling through the list loads no page.
#include "Gui/frm_CustomMainModule.h"

#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QSplitter;
class QTimer;
class QToolBar;
class QToolButton;
class TAction;
class TAusbildung;
class TAusbildungsart;
class TcxComboBox;
class TFahrschueler;
class TLetterFilterManager;
class TModuleInfo;
class TPerObjAbs;
class TtiVTListView;

/// One step of the navigation history. It keeps the training's OID, not the object, so
/// that a training deleted meanwhile is found missing instead of touched.
struct TNavVerlaufItem
{
    QString AusbildungOID;
    QString AusbildungsartOID;
    QChar Buchstabe;
};

class TNavVerlaufList
{
public:
    /// A new empty item at the end; the oldest goes first when MaxCount items are held.
    TNavVerlaufItem *Add();
    int Count() const { return static_cast<int>(FItems.size()); }
    TNavVerlaufItem *Items(int index) const { return FItems.at(index).get(); }
    int IndexOf(const TNavVerlaufItem *item) const;
    TNavVerlaufItem *First() const { return FItems.empty() ? nullptr : FItems.front().get(); }
    TNavVerlaufItem *Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }
    /// nullptr at the ends and for an item not in the list.
    TNavVerlaufItem *Next(const TNavVerlaufItem *item) const;
    TNavVerlaufItem *Prior(const TNavVerlaufItem *item) const;
    void Remove(const TNavVerlaufItem *item);
    int MaxCount() const { return FMaxCount; }
    /// Raises for 0 or less; a smaller value drops the oldest items.
    void SetMaxCount(int value);

private:
    std::vector<std::unique_ptr<TNavVerlaufItem>> FItems;
    int FMaxCount = 10;
};

class TfrmUebersicht : public TfrmCustomMainModule
{
    Q_OBJECT
public:
    explicit TfrmUebersicht(QWidget *owner = nullptr);
    ~TfrmUebersicht() override;

    static inline const QString AlleOID = QStringLiteral("DEF0000000000000");
    static inline const QString PassiveOID = QStringLiteral("DEF0000000000001");

    void InitMainModule() override;
    void MainModuleShowing() override;
    void SubjectChanged(TCustomSubject *subject) override;
    void ShowModule(TModuleInfo *module);

    /// The list's focus rests: the focused training becomes current and enters the history.
    void CommitSelection();
    void ActivateAusbildung(TPerObjAbs *obj);
    void NavPrev() { navigate(false); }
    void NavNext() { navigate(true); }
    /// Called every 100 ms while a choice is pending.
    void AuswahlTimerTick();
    void SearchClick();
    void CallRegisterClick();
    void RefreshAusbildungList(bool resetLetter);

    TAusbildung *AktuelleAusbildung() const;
    const QString &AusbildungsartFilterOID() const { return FAusbildungsartFilterOID; }
    TNavVerlaufList &Verlauf() { return FVerlauf; }
    TNavVerlaufItem *AktuellerVerlaufItem() const { return FAktuellerVerlaufItem; }
    TLetterFilterManager *Buchstabenfilter() const { return FBuchstabenfilter; }
    /// The page buttons, in page order.
    const QList<QToolButton *> &PageButtons() const { return FPageButtons; }
    /// Milliseconds of a monotonic clock; tests put their own clock here.
    std::function<qint64()> TickCount;

Q_SIGNALS:
    /// Another training (or none) became current, or the current one may show another caption.
    void AktuelleAusbildungChanged();

public:
    QToolBar *tbUebersicht;
    TcxComboBox *cbAusbildungsart;
    TAction *actNavPrev;
    TAction *actNavNext;
    QToolButton *tbbSearch;
    QToolButton *tbbCallRegister;
    QSplitter *pnlCarrier;
    QWidget *pnlSchuelerList;
    QToolBar *tbLettersFilter;
    TtiVTListView *vlvAusbildung;
    QWidget *pnlClient;
    QWidget *tbDock;
    QToolBar *tbTabs;
    QWidget *pnlWorkingArea;
    QLabel *lblKeineRechte;
    QTimer *AuswahlTimer;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void formShow();
    /// Showing again: the list as the cached lists stand now; a current training that went
    /// meanwhile gives way to the first row.
    void showAgain();
    /// A deleted training leaves the history; when it is the current one, no training is
    /// current until the module shows again.
    void forgetAusbildung(const QString &oid);
    bool filterAusbildung(const TPerObjAbs *obj) const;
    void fillAusbildungsartCombo();
    /// Opening the training-kind list refills it and fits its rows to the window.
    void ausbildungsartPopup();
    void showAusbildungsartFilter(const QString &oid);
    void ausbildungsartChanged();
    void letterChanged();
    void focusCurrentAusbildung();
    void listExit();
    void restoreVerlaufItem(const TNavVerlaufItem *item);
    void navigate(bool forward);
    void focusChanged();
    void updateActions();
    TAusbildung *findAusbildung(const QString &oid) const;
    QString filterOf(const TAusbildung *ausbildung) const;
    /// The caption of the training's learner. While the list refills, it is made once for a
    /// run of trainings whose learners bear the same names (a learner's trainings mostly
    /// follow each other in the list).
    QString fahrschuelerCaption(const TAusbildung *ausbildung) const;
    /// The caption a row sorts by: while the list refills, the one its filter made.
    QString sortCaption(const TPerObjAbs *obj) const;

    TNavVerlaufList FVerlauf;
    TNavVerlaufItem *FAktuellerVerlaufItem = nullptr;
    QPointer<TAusbildung> FAktuelleAusbildung;
    QString FAktuelleOID; // of the current training, also when it was freed
    bool FAktuelleVerloren = false; // the current training went while the module was hidden
    QString FAusbildungsartFilterOID;
    TLetterFilterManager *FBuchstabenfilter;
    QList<QToolButton *> FPageButtons;
    QList<QPair<QString, QString>> FArten; // caption, OID
    qint64 FAuswahlZeitpunkt = 0;
    bool FShown = false;
    bool FListBound = false;
    // One refill of the list: its filter, letters and sort share the captions, and the
    // filter's pass collects the letters.
    struct TRefill
    {
        bool Active = false;
        bool LettersCollected = false;
        // the learner and names the caption was made of
        const TFahrschueler *Learner = nullptr;
        QString LearnerOID;
        std::optional<std::array<QString, 3>> Names;
        QString Caption;
        // the rows the filter let pass, with their captions, in the order the sort asks
        std::vector<std::pair<const TPerObjAbs *, QString>> Shown;
        std::size_t NextShown = 0;
    };
    mutable TRefill FRefill;
};
