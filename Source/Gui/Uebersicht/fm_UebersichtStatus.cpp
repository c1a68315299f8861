/*
 * Shows how far a training has come as a tree of completed against required hours, with a general
 * group and one group for each licence class. Setting or refreshing the data object reads the
 * lists first and then calls calculate, which rebuilds the whole tree and the verdict below it
 * from FStatus. Between InitModule and DoneModule the module is attached to the theory lesson
 * subject, whose changes trigger the same refresh.
 */
#include "Gui/Uebersicht/fm_UebersichtStatus.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Models/u_MainBOM.h"
#include "Models/u_TheoriethemaBOM.h"
#include "Platform/Rtl/Color.h"
#include "Platform/Widgets/ItemRows.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The order carries meaning: values up to zKlassenstoff are theory, later ones are practice, and
// rows from zKlassenstoff on can get a colour band. A new value has to be placed with these
// comparisons in mind.
enum TZeile { zHeader = 1, zGrundstoff, zKlassenstoff, zUebung, zAutobahn, zUeberland, zNacht };
enum TSpalte { colRand, colCaption, colStunden, colVon, colStundenVon, colBemerkung, colCount };

// Theory and practice convert minutes to hours by different rules, so the row kind selects the
// formatter.
QString minutes(TZeile art, int value)
{
    return art <= zKlassenstoff ? FormatTheorieStunden(value) : FormatPraxisStunden(value);
}

// Adds one line reading "done von required". The row kind is stored as the item's type, offset by
// UserType to stay clear of the types Qt reserves.
void addRow(QTreeWidgetItem *parent, TZeile art, const QString &label, int ist, int soll)
{
    auto *row = new QTreeWidgetItem(parent, int(QTreeWidgetItem::UserType) + art);
    row->setText(colCaption, label);
    row->setText(colStunden, minutes(art, ist));
    row->setTextAlignment(colStunden, Qt::AlignRight | Qt::AlignVCenter);
    row->setText(colVon, u"von"_s);
    row->setTextAlignment(colVon, Qt::AlignCenter);
    row->setText(colStundenVon, minutes(art, soll));
    if (art <= zKlassenstoff)
        row->setText(colBemerkung, u"Doppelstd. (90 Min.)"_s);
    const TOptionsFarbenSettings &farben = *GetOptions().Farben();
    // Only a shortfall is marked: 90 of 180 turns bold and red, while 180 of 180 and anything
    // above stay plain.
    if (ist < soll) {
        QFont bold = row->font(colStunden);
        bold.setBold(true);
        row->setFont(colStunden, bold);
        row->setForeground(colStunden, ColorToQColor(farben.InfoFarbeRot()));
    }
    // The bands alternate within a class group: class theory, motorway and night rows take colour
    // 1, practice and overland rows colour 2. The basic theory row gets none.
    if (farben.BandFarbe() && art >= zKlassenstoff) {
        const QColor band
            = ColorToQColor(art == zUebung || art == zUeberland ? farben.BandFarbe2() : farben.BandFarbe1());
        for (int c = colCaption; c < colCount; ++c)
            row->setBackground(c, band);
    }
    // Painted in the header's colour whether or not bands are on, so the narrow first column forms
    // a continuous edge below its header.
    row->setBackground(colRand, ColorToQColor(farben.GroupHeaderColor()));
}

QTreeWidgetItem *addHeader(QTreeWidget *tree, const QString &caption)
{
    auto *header = new QTreeWidgetItem(tree, int(QTreeWidgetItem::UserType) + zHeader);
    header->setText(colRand, caption);
    // Spanning takes effect only on an item that already belongs to a tree, which is why the
    // header is created with the tree as its parent.
    header->setFirstColumnSpanned(true);
    QFont bold = header->font(colRand);
    bold.setBold(true);
    header->setFont(colRand, bold);
    for (int c = 0; c < colCount; ++c)
        header->setBackground(c, ColorToQColor(GetOptions().Farben()->GroupHeaderColor()));
    return header;
}

} // namespace

TfmUebersichtStatus::TfmUebersichtStatus(QWidget *parent)
    : TfmCustomModule(parent)
    , vstStatus(new QTreeWidget(this))
    , lblInfoText(new QLabel(this))
{
    ShowWholeGlyphRows(vstStatus);
    setObjectName(u"fmUebersichtStatus"_s);
    vstStatus->setObjectName(u"vstStatus"_s);
    vstStatus->setColumnCount(colCount);
    vstStatus->setHeaderHidden(true);
    vstStatus->setRootIsDecorated(false);
    // Without indentation the child rows line up with the headers; the narrow first column sets
    // their text apart instead.
    vstStatus->setIndentation(0);
    vstStatus->setSelectionMode(QAbstractItemView::NoSelection);
    // One width for each column before colCount, in enum order. The last one is only a starting
    // value, as the last section stretches.
    const int widths[colCount] = { 20, 150, 100, 40, 60, 188 };
    for (int c = 0; c < colCount; ++c)
        vstStatus->setColumnWidth(c, widths[c]);
    vstStatus->header()->setStretchLastSection(true);
    lblInfoText->setObjectName(u"lblInfoText"_s);
    lblInfoText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *pnlInfo = new QWidget(this);
    pnlInfo->setObjectName(u"pnlInfo"_s);
    auto *info = new QVBoxLayout(pnlInfo);
    info->setContentsMargins(6, 4, 6, 4);
    info->addWidget(lblInfoText);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(vstStatus, 1);
    layout->addWidget(pnlInfo);
}

void TfmUebersichtStatus::InitModule()
{
    TfmCustomModule::InitModule();
    ObserverManager().SubjectTheorieunterricht()->AttachModule(this);
    FAttached = true;
}

void TfmUebersichtStatus::DoneModule()
{
    // The flag keeps a module that was never attached, or is already detached, from being detached
    // again.
    if (FAttached)
        ObserverManager().SubjectTheorieunterricht()->DetachModule(this);
    FAttached = false;
    TfmCustomModule::DoneModule();
}

// The base call comes first because DataObject() is read right after it. The tree is recalculated
// even when the value is no training, which clears what the previous one showed.
void TfmUebersichtStatus::SetDataObject(QObject *value)
{
    TfmCustomModule::SetDataObject(value);
    if (TdmDataBase *dm = TdmDataBase::Instance())
        EnsureRead(dm->Cached<TTheoriethemaList>());
    if (auto *ausbildung = qobject_cast<TAusbildung *>(DataObject())) {
        ausbildung->RefreshDetails(); // with what other workstations stored
        EnsureRead(&ausbildung->Theorieunterricht());
        EnsureRead(&ausbildung->Praxisfahrstunden());
    }
    calculate();
}

void TfmUebersichtStatus::RefreshModule(QObject *dataObject)
{
    // Another object takes the full path through SetDataObject, which recalculates itself; for the
    // same object only the details are read again.
    if (dataObject != DataObject()) {
        SetDataObject(dataObject);
        return;
    }
    if (auto *ausbildung = qobject_cast<TAusbildung *>(DataObject()))
        ausbildung->RefreshDetails();
    calculate();
}

void TfmUebersichtStatus::ModuleShown()
{
    if (vstStatus->isEnabled() && vstStatus->isVisible())
        vstStatus->setFocus();
}

void TfmUebersichtStatus::SubjectChanged(TCustomSubject *)
{
    RefreshModule(DataObject());
}

// Rebuilds everything rather than updating rows, so no pointer to a tree item may be kept across a
// call. Painting is off meanwhile to avoid flicker and must be switched on again at the end.
void TfmUebersichtStatus::calculate()
{
    FStatus.Clear();
    vstStatus->setUpdatesEnabled(false);
    vstStatus->clear();
    const auto *ausbildung = qobject_cast<const TAusbildung *>(DataObject());
    FStatus.Calculate(ausbildung);
    if (FStatus.Count() > 0) {
        // Basic theory is counted once for the whole training, the other rows once for each class:
        // two classes give 3 headers and 1 + 2 * 5 = 11 rows.
        addRow(addHeader(vstStatus, u"Allgemein"_s), zGrundstoff, u"Grundstoff:"_s, FStatus.GrundstoffIst,
            FStatus.GrundstoffSoll);
        for (int i = 0; i < FStatus.Count(); ++i) {
            const TKlasseStatus &s = FStatus.Items(i);
            QTreeWidgetItem *header
                = addHeader(vstStatus, u"Klasse "_s + KlassenManager().GetKlasseName(s.Klasse));
            addRow(header, zKlassenstoff, u"Klassenspez. Stoff:"_s, s.KlassenstoffIst, s.KlassenstoffSoll);
            addRow(header, zUebung, u"Übungsstunden:"_s, s.UebungIst, s.UebungSoll);
            addRow(header, zAutobahn, u"Autobahnfahrten:"_s, s.AutobahnIst, s.AutobahnSoll);
            addRow(header, zUeberland, u"Überlandfahrten:"_s, s.UeberlandIst, s.UeberlandSoll);
            addRow(header, zNacht, u"Nachtfahrten:"_s, s.NachtIst, s.NachtSoll);
        }
        // Items start collapsed and the root decoration is hidden, so without this the rows would
        // stay out of sight with no arrow to open them.
        vstStatus->expandAll();
    }
    vstStatus->setUpdatesEnabled(true);
    // The verdict needs a training with at least one class; otherwise the label is emptied so that
    // no old text remains.
    lblInfoText->setText(ausbildung && FStatus.Count() > 0 ? FStatus.Verdict() : QString());
}
