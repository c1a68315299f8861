// What a workstation holds of a cached record beyond the row its list reads (a template's layout,
// the columns read when a record is opened, a note's text, a training's exams) is never stored over
// what another workstation stored meanwhile: the part is changed at another workstation (on a
// connection of its own), a dialog opens (which brings the cached lists up to date), and the record
// held here is saved: the save is refused with the message, or the other's part is kept.
#include "QuestionDefaults.h"
#include "StammdatenTestSupport.h"

#include "Gui/Stammdaten/frm_FahrzeugList.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_FahrzeugBOM.h"
#include "Models/u_LeitfadenBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_NotizBOM.h"
#include "Platform/Persistence/Visitor.h"

using namespace Qt::StringLiterals;

namespace {

class HeldParts : public StammdatenFixture
{
protected:
    /// Opens "Info..." from the main menu and closes it again, as a user does.
    static void openDialog()
    {
        TfrmMain main;
        main.UpdateActions();
        int shown = 0;
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            ++shown;
            dialog.reject();
        });
        main.ClickMenuItem(u"btnHilfe_Info"_s);
        EXPECT_EQ(shown, 1);
    }
    /// Stores a T filled by fill, then holds it as a screen that opens it: the item of the cached
    /// list L, read whole.
    template <class L, class T> TCustomDBObject *opened(const std::function<void(T &)> &fill)
    {
        T stored;
        fill(stored);
        stored.Save();
        TCustomDBObject *h = held<L>(stored.OIDAsString());
        EnsureRead(h);
        return h;
    }
    /// The cached item of list class L with oid, its list read first.
    template <class L> TCustomDBObject *held(const QString &oid)
    {
        EnsureRead(FDataBase->Cached<L>());
        return qobject_cast<TCustomDBObject *>(FDataBase->FindCached(&L::staticMetaObject, oid));
    }
};

TEST_F(HeldParts, APartChangedElsewhereIsNeverStoredOverByTheHeldRecord)
{
    constexpr int KlasseB = 5;
    const struct
    {
        const char *name;
        std::function<TCustomDBObject *()> hold; // stores the record, then holds it as a screen reads it
        const char *elsewhere; // the other's change of the part; :P1 the record's OID
        std::function<void(TCustomDBObject &)> save;
        const char *part; // the stored part; :P1 the record's OID
        QString othersPart;
    } cases[] = {
        { "guide template: its layout",
            [&] {
                TLeitfaden l;
                l.SetName(u"Grundfahraufgaben"_s);
                l.Save();
                l.SetLayoutSourceBytes("Grundstufe");
                l.UpdateLayoutSource();
                auto *h = static_cast<TLeitfaden *>(held<TLeitfadenList>(l.OIDAsString()));
                h->ReadLayoutSource();
                return h;
            },
            "update LEITFADEN set LAYOUTSOURCE = 'QXVmYmF1c3R1ZmU=' where OID = :P1",
            [](TCustomDBObject &h) {
                h.SetDirty(true);
                static_cast<TLeitfaden &>(h).UpdateLayoutSource();
            },
            "select LAYOUTSOURCE from LEITFADEN where OID = :P1", u"QXVmYmF1c3R1ZmU="_s },
        { "instructor: the columns read when opened",
            [&] {
                return opened<TFahrlehrerList, TFahrlehrer>([](TFahrlehrer &f) {
                    f.SetNachname(u"Müller"_s);
                    f.SetStrasse(u"Alte Straße 1"_s);
                });
            },
            "update FAHRLEHRER set STRASSE = 'Neue Straße 2' where OID = :P1",
            [](TCustomDBObject &h) {
                static_cast<TFahrlehrer &>(h).SetTelefon1(u"0711 4711"_s);
                h.Save();
            },
            "select STRASSE from FAHRLEHRER where OID = :P1", u"Neue Straße 2"_s },
        { "vehicle: the columns read when opened",
            [&] {
                return opened<TFahrzeugList, TFahrzeug>([](TFahrzeug &f) {
                    f.SetBezeichnung(u"Golf"_s);
                    f.SetHersteller(u"VW"_s);
                });
            },
            "update FAHRZEUG set HERSTELLER = 'Škoda' where OID = :P1",
            [](TCustomDBObject &h) {
                static_cast<TFahrzeug &>(h).SetBezeichnung(u"Golf 8"_s);
                h.Save();
            },
            "select HERSTELLER from FAHRZEUG where OID = :P1", u"Škoda"_s },
        { "learner: the columns read when opened",
            [&] {
                return opened<TFahrschuelerList, TFahrschueler>([](TFahrschueler &f) {
                    f.SetNachname(u"Äbele"_s);
                    f.SetStrasse(u"Alte Straße 1"_s);
                });
            },
            "update FAHRSCHUELER set STRASSE = 'Neue Straße 2' where OID = :P1",
            [](TCustomDBObject &h) {
                static_cast<TFahrschueler &>(h).SetTelefon1(u"0711 4711"_s);
                h.Save();
            },
            "select STRASSE from FAHRSCHUELER where OID = :P1", u"Neue Straße 2"_s },
        { "note: its text",
            [&] {
                return opened<TNotizList, TNotiz>([](TNotiz &n) {
                    n.SetBetreff(u"Prüfungstermine"_s);
                    n.SetNotiztext(u"<p>Alt</p>"_s);
                });
            },
            "update NOTIZ set NOTIZTEXT = '<p>Neu</p>' where OID = :P1",
            [](TCustomDBObject &h) {
                static_cast<TNotiz &>(h).SetBetreff(u"Prüfungstermine Dezember"_s);
                h.Save();
            },
            "select NOTIZTEXT from NOTIZ where OID = :P1", u"<p>Neu</p>"_s },
        { "training: its exams",
            [&] {
                TAusbildung a;
                a.SetKlassenBeantragt(1 << KlasseB);
                a.Save();
                auto *h = static_cast<TAusbildung *>(held<TAusbildungList>(a.OIDAsString()));
                EnsureRead(&h->Pruefungstermine());
                return h;
            },
            "insert into PRUEFUNGSTERMIN (OID, AUSBILDUNG_OID, DATUM, KLASSE, PRUEFART, ERGEBNIS) "
            "values ('P0000000000000E3', :P1, '2026-12-17', 5, 'T', 'O')",
            [](TCustomDBObject &h) {
                auto exam = std::make_unique<TPruefungstermin>();
                exam->SetAusbildungOID(h.OIDAsString());
                exam->SetDatum(EncodeDate(2026, 12, 18));
                exam->SetKlasse(KlasseB);
                exam->SetPruefart(u"T"_s);
                exam->SetObjectState(posCreate);
                auto &a = static_cast<TAusbildung &>(h);
                EnsureRead(&a.Kostenposten());
                a.SaveNewPruefungWithPosten(exam.get());
                a.Pruefungstermine().Add(exam.release());
            },
            "select list(OID) from PRUEFUNGSTERMIN where AUSBILDUNG_OID = :P1", u"P0000000000000E3"_s },
    };
    const QStringList refusals
        = { ERecordChanged::ChangedMessage(), QString::fromUtf16(PruefungSchonAngemeldetMessage) };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TCustomDBObject *h = c.hold();
        ASSERT_NE(h, nullptr);
        const QString oid = h->OIDAsString();
        Exec(QString::fromUtf8(c.elsewhere), { oid });
        openDialog();
        QString message;
        try {
            c.save(*h);
        } catch (const Exception &e) {
            message = e.Message();
        }
        EXPECT_TRUE(message.isEmpty() || refusals.contains(message)) << message.toStdString();
        EXPECT_EQ(Scalar(QString::fromUtf8(c.part), oid).trimmed(), c.othersPart);
    }
}

// A vehicle of the cached list holds an unsaved change when another workstation changes it: the
// list's opening, which stores what its rows hold, is refused with the message and gives the
// stored row back; it shows the other's name, and opens again without a message.
TEST_F(HeldParts, AListWhoseSaveIsRefusedOpensOnTheStoredRows)
{
    TFahrzeug stored;
    stored.SetBezeichnung(u"Golf"_s);
    stored.Save();
    auto *vehicle = static_cast<TFahrzeug *>(held<TFahrzeugList>(stored.OIDAsString()));
    ASSERT_NE(vehicle, nullptr);
    vehicle->SetBezeichnung(u"Golf 8"_s);
    Exec(u"update FAHRZEUG set BEZEICHNUNG = 'Polo' where OID = :P1"_s, { stored.OIDAsString() });
    QStringList messages;
    TQuestionAnswers answers([&](const MessageRequest &r) {
        messages << r.Text;
        return mrOk;
    });
    for (const QStringList &expected : { QStringList { ERecordChanged::ChangedMessage() }, QStringList() }) {
        messages.clear();
        openList<TfrmFahrzeugList>(u"btnStammdaten_Fahrzeuge"_s,
            [&](TfrmFahrzeugList &list) { EXPECT_EQ(shownNames(list.vlvList), QStringList { u"Polo"_s }); });
        EXPECT_EQ(messages, expected);
    }
    EXPECT_FALSE(vehicle->Dirty());
    EXPECT_EQ(Scalar(u"select BEZEICHNUNG from FAHRZEUG where OID = :P1"_s, stored.OIDAsString()), u"Polo"_s);
}

} // namespace
