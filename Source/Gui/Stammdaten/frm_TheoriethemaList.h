#pragma once
// The theory topics: the school's own, edited here, and those of the built-in curriculum
// that its options take, shown read-only with "[R] " in front.
#include "Gui/Stammdaten/u_StammdatenList.h"

class TfrmTheoriethemaList : public TfrmStammdatenList
{
    Q_OBJECT
public:
    explicit TfrmTheoriethemaList(QWidget *owner = nullptr);

    /// "&Einstellungen...": the curriculum options; on OK the topics are read anew.
    TAction *actEinstellungen;

protected:
    void FormCreate() override;

private:
    void einstellungen();
};

/// The order of the topic list: the table's topics before the curriculum's in either
/// direction; then by index, caption or class set of the column, ties by index.
int CompareTheoriethemen(const TPerObjAbs *a, const TPerObjAbs *b, int column, Qt::SortOrder order);
