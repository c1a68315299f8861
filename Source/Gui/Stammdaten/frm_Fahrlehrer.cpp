/*
 * Builds the instructor dialog in its constructor: editors are created and bound to properties of
 * the edit copy by name, then placed on a page of two columns and a page for the bank details.
 * Editors needed again later or from outside are members; the others are created where they are
 * placed. ValidateInput then checks the two values an instructor cannot do without.
 */
#include "Gui/Stammdaten/frm_Fahrlehrer.h"

#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_FahrlehrerBOM.h"

using namespace Qt::StringLiterals;

// Bound ties an editor to the property named beside it, so the constructor needs no code to load
// or store values. The names are strings and the compiler doesn't check them: renaming a property
// means changing it here too. The class combo is the exception, as it comes from NewKlassenCombo
// without Bound.
TfrmFahrlehrer::TfrmFahrlehrer(QWidget *owner)
    : TfrmStammdatenDialog(owner)
    , cbAnrede(Bound(new TcxTIComboBox(this), u"Anrede"_s))
    , edtVorname(Bound(NewTextEdit(u"edtVorname"_s, 25), u"Vorname"_s))
    , edtNachname(Bound(NewTextEdit(u"edtNachname"_s, 25), u"Nachname"_s))
    , edtSpitzname(Bound(NewTextEdit(u"edtSpitzname"_s, 20), u"Spitzname"_s))
    , edtPLZ(Bound(NewLookupBox(u"edtPLZ"_s, 5), u"PLZ"_s))
    , edtOrt(Bound(NewLookupBox(u"edtOrt"_s, 40), u"Ort"_s))
    , edtGeburtsort(Bound(NewLookupBox(u"edtGeburtsort"_s, 40), u"Geburtsort"_s))
    , ccbKlassen(NewKlassenCombo(u"ccbKlassen"_s))
    , sedtIdxNummer(Bound(NewSpinEdit(u"sedtIdxNummer"_s, 1, 100000), u"IdxNummer"_s))
    , chkAktiv(Bound(NewCheckBox(u"chkAktiv"_s, u"Eintrag aktiv"_s), u"Aktiv"_s))
    , edtKreditinstitut(Bound(NewTextEdit(u"edtKreditinstitut"_s, 30), u"Kreditinstitut"_s))
{
    setWindowTitle(u"Fahrlehrer"_s);
    cbAnrede->setObjectName(u"cbAnrede"_s);
    cbAnrede->SetItems({ u"Herr"_s, u"Frau"_s });
    // The salutation is limited to 20 characters.
    cbAnrede->SetMaxLength(20);
    // May be null when no data module exists; the marital status lookup then gets nullptr instead
    // of a source.
    TdmDataBase *dm = TdmDataBase::Instance();

    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->BeginPage({});
    b->BeginPageTab(u"Allgemeine &Daten"_s);
    // The row group holds two column groups side by side: personal data on the left, and contact,
    // administration and other data on the right. Every Begin call from the page down needs its
    // own EndGroup, or later boxes end up inside the wrong group.
    b->BeginRowGroup();
    b->BeginColGroup();
    b->BeginBox(u" Angaben zur Person "_s);
    b->AddItem(cbAnrede, u"Anrede:"_s).ControlWidth(100);
    b->AddItem(edtVorname, u"Vorname:"_s).ControlWidth(200);
    b->AddItem(edtNachname, u"Nachname:"_s).ControlWidth(200);
    b->AddItem(edtSpitzname, u"Spitzname:"_s).ControlWidth(200);
    // A hint under the nickname, without an editor of its own: it is meant for telling apart
    // instructors of the same name.
    b->AddLabel(u"(z.B. bei Namensgleichheit)"_s, 0, 0);
    b->AddItem(Bound(NewTextEdit(u"edtStrasse"_s, 40), u"Strasse"_s), u"Straße:"_s).ControlWidth(200);
    b->AddItem(Bound(NewTextEdit(u"edtStrasseZusatz"_s, 40), u"StrasseZusatz"_s), u"Zusatz:"_s)
        .ControlWidth(200);
    b->AddItem(edtPLZ, u"PLZ:"_s).ControlWidth(90);
    b->AddItem(edtOrt, u"Ort:"_s).ControlWidth(200);
    b->AddItem(Bound(NewDateEdit(u"edtGeburtsdatum"_s), u"Geburtsdatum"_s), u"Geburtsdatum:"_s)
        .ControlWidth(110);
    b->AddItem(edtGeburtsort, u"Geburtsort:"_s).ControlWidth(200);
    b->AddItem(Bound(NewStaticLookup(u"lcbFamilienstand"_s, dm ? &dm->LkpFamilienstand() : nullptr),
                   u"Familienstand"_s),
         u"Familienstand:"_s)
        .ControlWidth(200);
    b->EndGroup();
    b->EndGroup();
    b->BeginColGroup();
    b->BeginBox(u" Kommunikation "_s);
    b->AddItem(Bound(NewTextEdit(u"edtTelefon1"_s, 25), u"Telefon1"_s), u"Telefon (1):"_s).ControlWidth(160);
    b->AddItem(Bound(NewTextEdit(u"edtTelefon2"_s, 25), u"Telefon2"_s), u"Telefon (2):"_s).ControlWidth(160);
    b->AddItem(Bound(NewTextEdit(u"edtTelefax"_s, 25), u"Telefax"_s), u"Telefax:"_s).ControlWidth(160);
    b->AddItem(Bound(NewTextEdit(u"edtMobiltelefon"_s, 25), u"Mobiltelefon"_s), u"Mobiltelefon:"_s)
        .ControlWidth(160);
    b->AddItem(Bound(NewTextEdit(u"edtEMail"_s, 80), u"EMail"_s), u"E-Mail:"_s).ControlWidth(160);
    b->EndGroup();
    b->BeginBox(u" Verwaltung "_s);
    b->AddItem(Bound(NewTextEdit(u"edtSteuernummer"_s, 20), u"Steuernummer"_s), u"Steuernummer:"_s)
        .ControlWidth(160);
    b->AddItem(Bound(NewTextEdit(u"edtSozialVersNr"_s, 30), u"SozialVersNr"_s), u"Sozialvers.-Nr.:"_s)
        .ControlWidth(160);
    b->AddItem(Bound(NewSpinEdit(u"sedtKinderzahl"_s, 0, 99), u"Kinderzahl"_s), u"Kinderzahl:"_s)
        .ControlWidth(60);
    b->EndGroup();
    b->BeginBox(u" Sonstiges "_s);
    b->AddItem(ccbKlassen, u"Ausb.-Klassen:"_s).ControlWidth(160);
    b->AddItem(sedtIdxNummer, u"Index-Nummer:"_s).ControlWidth(80);
    b->AddItem(chkAktiv, {});
    b->EndGroup();
    b->EndGroup();
    // Closes the row group, so that the remark box is placed outside both columns but still on the
    // first tab.
    b->EndGroup();
    AddBemerkungBox(*b);
    b->EndGroup();
    // Called after the first tab is closed and before the page group is, which makes the bank
    // details a second tab.
    AddBankverbindungPage(*b, edtKreditinstitut);
    b->EndGroup();
    FinishLayout(*b);
    AddPreviewButton(11302);
    // Connects the three boxes with the postcode list; they have to exist already, which the
    // initializer list ensures.
    UsePostleitzahlBoxes(edtPLZ, edtOrt, edtGeburtsort);
}

void TfrmFahrlehrer::FormCreate()
{
    StorePlacementIn(u"Fahrlehrer"_s);
}

bool TfrmFahrlehrer::ValidateInput()
{
    const auto *f = qobject_cast<const TFahrlehrer *>(EditCopy());
    QStringList empty;
    // Blanks alone do not count as a last name.
    if (f && f->Nachname().trimmed().isEmpty())
        empty << u"Nachname"_s;
    // Klassen is a set of bits, so 0 means that no class is ticked. A blank name together with no
    // class puts both entries on the list, and the user hears of them in one go.
    if (f && f->Klassen() == 0)
        empty << u"Klassen"_s;
    return CheckMandatory(empty);
}
