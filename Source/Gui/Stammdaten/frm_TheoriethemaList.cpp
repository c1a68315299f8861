/*
 * Sets up the topic list by filling a TMember with callbacks for loading, creating, editing,
 * deleting and sorting topics, which the base list then works with. Topics of the curriculum share
 * the list with the table's own; isRahmenplanThema tells them apart by their origin, and the edit,
 * delete and action callbacks ask it. The options action opens a separate dialog and, after OK,
 * empties the shared cached list and reads it again, because the options decide which curriculum
 * topics belong in it.
 */
#include "Gui/Stammdaten/frm_TheoriethemaList.h"

#include "Gui/Stammdaten/frm_Theoriethema.h"
#include "Gui/Stammdaten/frm_TheoriethemenRahmenplanOptionen.h"
#include "Models/u_BVRechteBOM.h"
#include "Models/u_BenutzerManager.h"
#include "Models/u_TheoriethemaBOM.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/Glyphs.h"

#include <QGuiApplication>
#include <QStyle>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

constexpr int TheoriethemaListRID = 11600;
constexpr int MofaKlassenBit = 1 << 18;

bool isRahmenplanThema(const TPerObjAbs *obj)
{
    const auto *thema = qobject_cast<const TTheoriethema *>(obj);
    return thema && thema->Herkunft() == TTheoriethema::HerkunftRahmenplan;
}

// Mofa counts only on its own, so that basic material and Mofa-only topics come last.
int klassenSortKey(int klassen)
{
    // The lowest set that sorts last is the Mofa bit itself, 262144: a set of 4 with Mofa gives 4,
    // while 0 and Mofa alone both give 262144 and are then told apart by index.
    const int ohneMofa = klassen & ~MofaKlassenBit;
    return ohneMofa != 0 ? ohneMofa : MofaKlassenBit;
}

TListColumn themaColumn(const QString &caption, int width, std::function<QString(const TTheoriethema *)> text)
{
    TListColumn c;
    c.Caption = caption;
    c.Width = width;
    // The text function is moved into the closure, which the column keeps and calls for a row
    // later on. A row that is no topic shows an empty text.
    c.Derive = [text = std::move(text)](const TPerObjAbs *obj) {
        const auto *thema = qobject_cast<const TTheoriethema *>(obj);
        return thema ? text(thema) : QString();
    };
    return c;
}

} // namespace

int CompareTheoriethemen(const TPerObjAbs *a, const TPerObjAbs *b, int column, Qt::SortOrder order)
{
    const auto *x = qobject_cast<const TTheoriethema *>(a);
    const auto *y = qobject_cast<const TTheoriethema *>(b);
    if (!x || !y)
        return 0;
    // The origin is settled before the direction is looked at, so this result is not turned round
    // below and the two blocks keep their places when the user reverses the sort.
    if (x->Herkunft() != y->Herkunft())
        return x->Herkunft() < y->Herkunft() ? -1 : 1;
    // Gives -1, 0 or 1; the second comparison supplies the 0 or 1 as a converted bool.
    const auto byIndex
        = [&] { return x->IdxNummer() < y->IdxNummer() ? -1 : x->IdxNummer() > y->IdxNummer(); };
    int r = 0;
    switch (column) {
    case 1:
        r = QString::compare(x->Caption(), y->Caption(), Qt::CaseInsensitive);
        break;
    case 2: {
        const int kx = klassenSortKey(x->Klassen());
        const int ky = klassenSortKey(y->Klassen());
        r = kx < ky ? -1 : kx > ky;
        break;
    }
    default:
        break;
    }
    // The index settles ties and also serves the index column itself, which falls into the default
    // branch with r still 0. It is reversed along with the rest: of two equal captions with index
    // 10 and 20, descending order puts 20 first.
    if (r == 0)
        r = byIndex();
    return order == Qt::DescendingOrder ? -r : r;
}

TfrmTheoriethemaList::TfrmTheoriethemaList(QWidget *owner)
    : TfrmStammdatenList(owner)
    , actEinstellungen(ActionList->AddNamed(
          u"actEinstellungen"_s, u"&Einstellungen..."_s, u"Einstellungen Theoriethemen"_s, -1))
{
    setWindowTitle(u"Übersicht Theoriethemen"_s);
    SetHeaderText(u"Theoriethema hinzufügen, bearbeiten oder löschen..."_s);
    // The index is padded with zeros to five digits, so 42 is shown as 00042.
    vlvList->AddColumn(themaColumn(u"Index"_s, 55,
        [](const TTheoriethema *t) { return u"%1"_s.arg(t->IdxNummer(), 5, 10, QChar(u'0')); }));
    vlvList->AddColumn(themaColumn(u"Thema"_s, 380, [](const TTheoriethema *t) {
        return t->Herkunft() == TTheoriethema::HerkunftRahmenplan ? u"[R] "_s + t->Caption() : t->Caption();
    }));
    vlvList->AddColumn(
        themaColumn(u"Klassen"_s, 150, [](const TTheoriethema *t) { return t->KlassenAsString(); }));
    vlvList->Model()->CompareRows = CompareTheoriethemen;

    TMember m;
    m.CachedList = [] { return CachedListOf<TTheoriethemaList>(); };
    m.Create = [] { return new TTheoriethema; };
    m.Edit = [](TPerObjAbs *obj, bool readOnly) {
        return ExecuteDialog<TfrmTheoriethema>(obj, readOnly || isRahmenplanThema(obj));
    };
    m.CanDelete = [](const TPerObjAbs *obj) {
        // The origin is checked first, so that CanDelete is not even asked for a curriculum topic.
        return !isRahmenplanThema(obj) && static_cast<const TTheoriethema *>(obj)->CanDelete(true);
    };
    m.Changed = [](TPerObjAbs *, ChangeKind) { RefreshLookup(lkpTheoriethema); };
    m.ReportId = TheoriethemaListRID;
    m.SortOnClose
        = [](TCustomDBObjectList *list) { static_cast<TTheoriethemaList *>(list)->SortByHerkunft(); };
    SetMember(std::move(m));

    // The curriculum's topics are neither edited nor deleted.
    for (TAction *a : { actEditItem, actDeleteItem })
        a->OnUpdate = [this, a] {
            a->setEnabled(vlvList->IsEditable() && vlvList->SelectedCount() > 0
                && !isRahmenplanThema(vlvList->FocusedObject()));
        };
    actEinstellungen->OnUpdate = [this] {
        actEinstellungen->setEnabled(
            BenutzerManager().Rechte().RechteExtras()->Einstellungen() != TCustomRechte::arNone);
    };
    actEinstellungen->OnExecute = [this] { einstellungen(); };
    tbToolbar->addSeparator();
    actEinstellungen->setIcon(ThemeIcon(u"preferences-system"_s, QStyle::SP_FileDialogDetailedView, this));
    tbToolbar->addAction(actEinstellungen);
    tbToolbar->widgetForAction(actEinstellungen)->setObjectName(u"btnEinstellungen"_s);
}

void TfrmTheoriethemaList::FormCreate()
{
    StorePlacementIn(u"TheoriethemaList"_s);
}

void TfrmTheoriethemaList::einstellungen()
{
    // Anything but OK leaves the list and its rows untouched.
    if (TfrmCustomDialog::ExecuteModal<TfrmTheoriethemenRahmenplanOptionen>(nullptr, ReadOnly()) != mrOk)
        return;
    auto *list = qobject_cast<TTheoriethemaList *>(List());
    if (!list)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    vlvList->SetData(nullptr); // the rows refer to the topics about to be freed
    list->Clear();
    list->SetObjectState(posEmpty);
    try {
        list->Read();
    } catch (const Exception &e) {
        // The wait cursor goes before the message box opens, otherwise it would stay over the box.
        // Both ways out of the read must restore it once, as Qt keeps override cursors on a stack.
        QGuiApplication::restoreOverrideCursor();
        ShowMessageDlg(e.Message(), mtError, mbOK);
        return;
    }
    QGuiApplication::restoreOverrideCursor();
    // The view was detached above, so the refilled list has to be set again before the rows
    // appear; the lookups elsewhere follow after that.
    SetDataObject(list);
    RefreshLookup(lkpTheoriethema);
    RequestActionUpdate();
}
