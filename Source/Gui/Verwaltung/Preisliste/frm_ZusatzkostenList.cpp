/*
 * Sets up the inherited master-data list for extra costs, with the booking text, the amount and a
 * VAT rate formatted on the fly. Creating and editing run through the callbacks given to
 * SetMember; the edit callback leads to editItem, which opens the dialog and then looks for
 * duplicate booking texts among new items.
 */
#include "Gui/Verwaltung/Preisliste/frm_ZusatzkostenList.h"

#include "Gui/Verwaltung/Preisliste/frm_Zusatzkosten.h"
#include "Models/u_Preis_ZusatzkostenBOM.h"
#include "Platform/Rtl/Format.h"

using namespace Qt::StringLiterals;

TfrmZusatzkostenList::TfrmZusatzkostenList(QWidget *owner)
    : TfrmStammdatenList(owner)
{
    setWindowTitle(u"Zusatzkostenliste"_s);
    SetHeaderText(u"Zusatzkosten hinzufügen, bearbeiten oder löschen..."_s);
    vlvList->AddColumn(u"Buchtext"_s, u"Buchtext"_s, 345);
    TListColumn betrag;
    betrag.Caption = u"Betrag"_s;
    betrag.FieldName = u"Betrag"_s;
    betrag.Width = 80;
    betrag.Kind = lckCurrency;
    betrag.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    vlvList->AddColumn(betrag);
    TListColumn satz;
    satz.Caption = u"MwSt.-Satz"_s;
    satz.Width = 80;
    satz.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    // This column has no field name; its text is computed from the object. The rate is rounded to
    // one decimal and the doubled percent sign prints a single one.
    satz.Derive = [](const TPerObjAbs *obj) {
        return Format(u"%.1f %%"_s, { static_cast<const TZusatzkosten *>(obj)->Steuersatz() });
    };
    vlvList->AddColumn(satz);
    TMember m;
    m.CachedList = [] { return CachedListOf<TZusatzkostenList>(); };
    m.Create = [] { return new TZusatzkosten; };
    m.Edit = [this](TPerObjAbs *obj, bool readOnly) { return editItem(obj, readOnly); };
    m.Changed = [](TPerObjAbs *, ChangeKind) { RefreshLookup(lkpZusatzkosten); };
    SetMember(std::move(m));
    // Repeats the column widths from above: 345 + 80 + 80 = 505, plus 30 gives 535. A changed
    // width has to be changed here too.
    vlvList->setMinimumWidth(345 + 80 + 80 + 30); // every column in view
}

void TfrmZusatzkostenList::FormCreate()
{
    StorePlacementIn(u"ZusatzkostenList"_s);
}

bool TfrmZusatzkostenList::editItem(TPerObjAbs *obj, bool readOnly)
{
    if (!ExecuteDialog<TfrmZusatzkosten>(obj, readOnly))
        return false;
    const auto *kosten = qobject_cast<const TZusatzkosten *>(obj);
    const TCustomDBObjectList *list = List();
    // Only an item still in the create state is checked for duplicates; editing an existing one is
    // accepted at once, even if its text now equals another.
    if (!kosten || !list || kosten->ObjectState() != posCreate)
        return true;
    for (int i = 0; i < list->Count(); ++i) {
        const auto *other = qobject_cast<const TZusatzkosten *>(list->Items(i));
        // The item itself and deleted entries do not count as duplicates. The first match decides:
        // the loop ends with the user's answer, so several matches still ask once, and No makes
        // the edit count as not done.
        if (other && other != kosten && !other->Deleted()
            && other->Buchtext().compare(kosten->Buchtext(), Qt::CaseInsensitive) == 0)
            return ShowMessageDlg(u"In der Liste gibt es schon einen Eintrag mit dem gleichen Buchtext.\r\n"
                                  u"Wollen Sie trotzdem speichern?"_s,
                       mtWarning, mbYes | mbNo)
                == mrYes;
    }
    return true;
}
