/*
 * Builds the small dialog that edits a name and a remark through bound controls and refuses a
 * blank name; the derived dialog for a stage or point reuses it and changes only the title and the
 * stored placement.
 */
#include "Gui/Leitfaden/frm_LeitfadenVorlage.h"

#include "Gui/Customs/u_LayoutBuilder.h"

using namespace Qt::StringLiterals;

TfrmLeitfadenVorlage::TfrmLeitfadenVorlage(QWidget *owner)
    : TfrmStammdatenDialog(owner)
    , edtName(Bound(NewTextEdit(u"edtName"_s, 40), u"Name"_s))
    , memBemerkung(Bound(NewMemo(u"memBemerkung"_s), u"Bemerkung"_s))
{
    setWindowTitle(u"Leitfaden"_s);
    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(edtName, u"Name:"_s).ControlWidth(300);
    b->AddItem(memBemerkung, u"Bemerkung:"_s).CaptionTop().ControlHeight(80).AlignVertClient();
    FinishLayout(*b);
}

void TfrmLeitfadenVorlage::FormCreate()
{
    StorePlacementIn(u"LeitfadenVorlage"_s);
}

// A missing edit copy counts as an empty name, and so does a name of blanks: "  " trims to "" and
// is reported as "Name". The remark may stay empty.
bool TfrmLeitfadenVorlage::ValidateInput()
{
    QStringList empty;
    if (!EditCopy() || EditCopy()->property("Name").toString().trimmed().isEmpty())
        empty << u"Name"_s;
    return CheckMandatory(empty);
}

TfrmLeitfadenVorlageDesignPunkt::TfrmLeitfadenVorlageDesignPunkt(QWidget *owner)
    : TfrmLeitfadenVorlage(owner)
{
    setWindowTitle(u"Leitfadenpunkt"_s);
}

void TfrmLeitfadenVorlageDesignPunkt::FormCreate()
{
    StorePlacementIn(u"LeitfadenVorlageDesignPunkt"_s);
}
