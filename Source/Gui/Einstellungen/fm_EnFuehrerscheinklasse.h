/*
 * Declares two pages on the common option frame; only the check box is published, since the colour
 * page keeps no pointers to its combos.
 */
#pragma once
// The pages of the category "Führerscheinklasse".
#include "Gui/Einstellungen/fm_CustomOptionFrame.h"

class TfmEnFuehrerscheinklasse : public TfmCustomOptionFrame
{
    Q_OBJECT
public:
    explicit TfmEnFuehrerscheinklasse(QWidget *parent = nullptr);
    TcxTICheckBox *chkAutomatischePruefung;
};

class TfmEnFuehrerscheinklasseFarben : public TfmCustomOptionFrame
{
    Q_OBJECT
public:
    explicit TfmEnFuehrerscheinklasseFarben(QWidget *parent = nullptr);
};
