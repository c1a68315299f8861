/*
 * Lets the user choose which curriculum topics are offered and stores the choice in one of two
 * places: a reserved row of the topic table for every computer, or the settings of this one. One
 * set of check boxes serves both; the radio buttons decide which store is shown in it and which
 * one OK writes. Showing the dialog loads the global options, a click on a radio button loads the
 * other store, and okClick writes the store whose button is ticked, followed by the two local
 * flags and the settings file.
 */
#include "Gui/Stammdaten/frm_TheoriethemenRahmenplanOptionen.h"

#include "Core/u_Options.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Gui/Ersteinrichtung/u_ErsteinrichtungWSD.h"
#include "Models/u_TheoriethemaBOM.h"
#include "Platform/Rtl/Exception.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int TagGlobalOptions = 1;
constexpr int TagLocalOptions = 2;

TcxCheckBox *optionCheckBox(const QString &name, const QString &caption, QWidget *parent)
{
    auto *box = new TcxCheckBox(caption, parent);
    box->setObjectName(name);
    FitCheckBoxWidth(box);
    return box;
}

} // namespace

TRahmenplanOptionen GlobalRahmenplanOptionen()
{
    // The options live as JSON in the Thema text of the row with the reserved OID, so no table of
    // their own is needed. The loader of the topics must not take this row for a topic.
    TRahmenplanOptionen optionen;
    TTheoriethema zeile;
    zeile.SetOIDAsString(QString::fromUtf16(TTheoriethema::OptionenOID));
    try {
        zeile.Read();
    } catch (const Exception &) {
        return optionen; // unreadable: no flag and no classes
    }
    RahmenplanOptionsFromJson(optionen, zeile.Thema());
    return optionen;
}

void SaveGlobalRahmenplanOptionen(const TRahmenplanOptionen &optionen)
{
    TTheoriethema zeile;
    zeile.SetOIDAsString(QString::fromUtf16(TTheoriethema::OptionenOID));
    // Unlike in GlobalRahmenplanOptionen, a failed read is passed on here, so that nothing is
    // written over a row that could not be read.
    zeile.Read(); // stays empty without the row: saving then inserts it
    zeile.SetThema(RahmenplanOptionsToJson(optionen));
    zeile.SetDirty(true);
    zeile.Save();
}

TfrmTheoriethemenRahmenplanOptionen::TfrmTheoriethemenRahmenplanOptionen(QWidget *owner)
    : TfrmCustomDialog(owner)
    , rbGlobal(new QRadioButton(u"Globale Einstellungen"_s, this))
    , rbLokal(new QRadioButton(u"Lokale Einstellungen nur für diesen Computer"_s, this))
    , chkGrundstoff(optionCheckBox(u"chkGrundstoff"_s, u"für alle Klassen"_s, this))
    , chkUseLocalRahmenplanOptions(optionCheckBox(
          u"chkUseLocalRahmenplanOptions"_s, u"Lokale Einstellungen für den Rahmenplan verwenden"_s, this))
    , chkShowThemaPrefix(
          optionCheckBox(u"chkShowThemaPrefix"_s, u"Präfix und Thematext zusammen anzeigen"_s, this))
{
    setWindowTitle(u"Einstellungen Theoriethemen"_s);
    rbGlobal->setObjectName(u"rbGlobal"_s);
    rbLokal->setObjectName(u"rbLokal"_s);
    auto *group = new QButtonGroup(this);
    group->addButton(rbGlobal, TagGlobalOptions);
    group->addButton(rbLokal, TagLocalOptions);
    // The boxes are created in the order of KlassenGruppen, because CheckedOptionen and
    // ShowOptionen match box i with group i. Each is named after the group's property.
    for (const auto &gruppe : TWSDTheoriethemen::KlassenGruppen)
        chkKlassen << optionCheckBox(
            u"chk"_s + QString::fromLatin1(gruppe.Property), QString::fromUtf16(gruppe.Caption), this);

    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->BeginBox(u"Rahmenplan - Themen auswählen"_s);
    b->AddItem(rbGlobal, {});
    b->AddItem(rbLokal, {});
    b->AddItem(chkGrundstoff, u"Grundstoff:"_s).CaptionWidth(90).AlignHorz(ahLeft);
    // The first box carries the caption; the others get a blank one of the same width, which keeps
    // the boxes in one column.
    for (int i = 0; i < chkKlassen.size(); ++i)
        b->AddItem(chkKlassen.at(i), i == 0 ? u"Klassenstoff:"_s : u" "_s).CaptionWidth(90).AlignHorz(ahLeft);
    b->EndGroup();
    b->AddItem(chkUseLocalRahmenplanOptions, {}).AlignHorz(ahLeft);
    b->AddItem(chkShowThemaPrefix, {}).AlignHorz(ahLeft);
    b->EndGroup();
    b->FormAutoSize();
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(b->LayoutControl());

    btnCancel->setText(u"&Abbruch"_s);
    btnOk = AddStripButton(
        u"btnOk"_s, u"&Ok"_s, [this] { okClick(); }, true);
    connect(group, &QButtonGroup::idClicked, this, [this] { radioChosen(); });
}

void TfrmTheoriethemenRahmenplanOptionen::FormCreate()
{
    StorePlacementIn(u"TheoriethemenRahmenplanOptionen"_s);
}

void TfrmTheoriethemenRahmenplanOptionen::SetReadOnly(bool value)
{
    TfrmCustomDialog::SetReadOnly(value);
    // The radio buttons stay usable, so that a read-only dialog can still show both stores.
    for (TcxCheckBox *box : chkKlassen)
        box->SetReadOnly(value);
    for (TcxCheckBox *box : { chkGrundstoff, chkUseLocalRahmenplanOptions, chkShowThemaPrefix })
        box->SetReadOnly(value);
    btnOk->setVisible(!value);
}

void TfrmTheoriethemenRahmenplanOptionen::showEvent(QShowEvent *event)
{
    TfrmCustomDialog::showEvent(event);
    // A spontaneous show event comes from the window system, for instance when a minimised window
    // is restored. Loading again then would throw away ticks not yet saved.
    if (event->spontaneous())
        return;
    const TTheoriethemenSettings *settings = GetOptions().Theoriethemen();
    rbGlobal->setChecked(true);
    chkUseLocalRahmenplanOptions->SetChecked(settings->UseLocalRahmenplanOptions());
    chkShowThemaPrefix->SetChecked(settings->ShowThemaPrefix());
    // Ticking rbGlobal in code does not raise idClicked, so the loading that a click would start
    // is called here.
    radioChosen();
}

TRahmenplanOptionen TfrmTheoriethemenRahmenplanOptionen::CheckedOptionen() const
{
    TRahmenplanOptionen optionen;
    optionen.Grundstoff = chkGrundstoff->Checked();
    // The class sets of the ticked groups are joined bit by bit: groups with the sets 2 and 12
    // give 14.
    for (int i = 0; i < chkKlassen.size(); ++i)
        if (chkKlassen.at(i)->Checked())
            optionen.Klassen |= TWSDTheoriethemen::KlassenGruppen[i].Klassen;
    return optionen;
}

void TfrmTheoriethemenRahmenplanOptionen::ShowOptionen(const TRahmenplanOptionen &optionen)
{
    chkGrundstoff->SetChecked(optionen.Grundstoff);
    // One class in common is enough to tick a group. With a group set of 6 and a stored set of 2
    // the box is ticked, and CheckedOptionen then returns 6.
    for (int i = 0; i < chkKlassen.size(); ++i)
        chkKlassen.at(i)->SetChecked((optionen.Klassen & TWSDTheoriethemen::KlassenGruppen[i].Klassen) != 0);
}

void TfrmTheoriethemenRahmenplanOptionen::radioChosen()
{
    const bool lokal = rbLokal->isChecked();
    // The ticks are replaced by what the chosen store holds, so changes made before a switch of
    // the radio button are dropped unless OK stored them.
    ShowOptionen(lokal ? GetOptions().Theoriethemen()->LocalRahmenplanOptions() : GlobalRahmenplanOptionen());
    chkUseLocalRahmenplanOptions->setEnabled(lokal);
}

void TfrmTheoriethemenRahmenplanOptionen::okClick()
{
    if (ReadOnly())
        return;
    TTheoriethemenSettings *settings = GetOptions().Theoriethemen();
    try {
        // The database is written before any setting is touched, so a failed save of the global
        // options leaves the settings as they were.
        if (rbGlobal->isChecked())
            SaveGlobalRahmenplanOptionen(CheckedOptionen());
        else
            settings->SetLocalRahmenplanOptions(CheckedOptionen());
        // These two flags belong to this computer and are stored whichever radio button is ticked.
        settings->SetUseLocalRahmenplanOptions(chkUseLocalRahmenplanOptions->Checked());
        settings->SetShowThemaPrefix(chkShowThemaPrefix->Checked());
        // Settings without a file name stay in memory and are not written.
        if (!GetOptions().FileName().isEmpty())
            GetOptions().SaveToFile(GetOptions().FileName());
    } catch (const Exception &e) {
        ShowMessageDlg(e.Message(), mtError, mbOK);
        return; // the input stays
    }
    SetModalResult(mrOk);
}
