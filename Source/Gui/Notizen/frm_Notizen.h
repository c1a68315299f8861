#pragma once
// The notes module of the side bar: every note of the office in one list with a search in
// the subjects; a note opens in its editor.
#include "Gui/frm_CustomMainModule.h"
#include "Platform/Rtl/DateTime.h"

#include <QComboBox>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>

class TfmCustomListFrame;
class TNotiz;
class TNotizList;

class TfrmNotizen : public TfrmCustomMainModule
{
    Q_OBJECT
public:
    explicit TfrmNotizen(QWidget *owner = nullptr);
    /// Stores the column widths.
    ~TfrmNotizen() override;

    /// Sort by creation, the cached note list, the stored column widths.
    void InitMainModule() override;
    /// Inherited, then the list frame.
    void SetReadOnly(bool value) override;
    /// Reads the notes again from the database.
    void MainModuleShowing() override;
    /// The footer with the number of notes.
    void UpdateActions();
    /// Selects every note whose subject contains the search text, ignoring case; nothing
    /// for an empty text.
    void tbtnSucheClick();

    QToolBar *tbSuche;
    QLabel *lblSuche;
    /// The search text; remembers the recent ones.
    QComboBox *edtSuchbegriff;
    QToolButton *tbtnSuche;
    TfmCustomListFrame *fmNotizen;
    QLabel *lblFooterText;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TNotizList *notes() const;
    void fmNotizen_vlvListItemInsert();
    void fmNotizen_vlvListItemEdit(TNotiz *notiz);
    void rememberSearchText(const QString &text);
};

/// The column "Geändert am...": empty when the note was changed on the day it was created
/// and less than a minute after, else the change time as "dd.mm.yyyy - hh:nn".
QString NotizGeaendertText(TDateTime erstelltAm, TDateTime geaendertAm);
