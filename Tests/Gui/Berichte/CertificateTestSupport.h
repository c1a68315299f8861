#pragma once
// The certificate dialogs' tests: the standard reports installed, the own branch and a visible
// training type stored, a fixed day, no remembered date and place, and the trainings and
// printed texts the dialogs work on.
#include "StammdatenTestSupport.h"

#include "Models/u_FahrschuleBOM.h"
#include "Models/u_MainBOM.h"
#include "Platform/Rtl/DateTime.h"

/// A further branch, stored with its name and address as an import stores it, and the cached
/// branches read again; it issues the forms of its trainings.
inline QString StoreFiliale(
    const QString &name, const QString &strasse, const QString &plz, const QString &ort)
{
    TFahrschule row;
    row.SetName(name); // marks the new row for its insert
    row.SetStrasse(strasse);
    row.SetPLZ(plz);
    row.SetOrt(ort);
    row.Save();
    TFahrschuleList *branches = TdmDataBase::Instance()->Cached<TFahrschuleList>();
    branches->Clear();
    branches->Read();
    return row.OIDAsString();
}

class CertificateFixture : public StammdatenFixture
{
public:
    /// The day the tests run on.
    static inline const TDateTime Heute = EncodeDate(2026, 6, 15);

protected:
    void SetUp() override
    {
        StammdatenFixture::SetUp();
        SetClock([] { return Heute + EncodeTime(10, 0); });
        InstallStandardBerichte();
        storeFahrschuleUndArt();
        GetOptions().IsVorlageDaten = false;
    }
    void TearDown() override
    {
        SetClock({});
        StammdatenFixture::TearDown();
    }

    /// A training of the learner at the own branch unless another is given, of the type
    /// "Normal" unless art is given.
    QString ausbildung(
        const QString &schuelerOID, int klassen, const QString &art = {}, const QString &filiale = {})
    {
        return store<TAusbildung>([&](TAusbildung &a) {
            a.SetFahrschuelerOID(schuelerOID);
            a.SetFahrschuleOID(filiale.isEmpty() ? Fahrschule : filiale);
            a.SetAusbildungsartOID(art.isEmpty() ? Art : art);
            a.SetKlassenBeantragt(klassen);
        });
    }
    /// Opens the dialog of the main menu's item and drives it while it is shown; the number shown.
    template <class D> int fromMenu(const QString &menuItem, const std::function<void(D &)> &drive)
    {
        TfrmMain main;
        main.UpdateActions();
        return withDialog<D>([&] { main.ClickMenuItem(menuItem); }, drive);
    }
    /// Closed dialogs are deleted later; their memory is written then.
    static void closeDialogs() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    static void typeDate(TcxCustomEdit *edit, const QString &text)
    {
        TypeInto(edit, text);
        LeaveEditor(edit);
    }
    /// The text of the last report shown.
    QString printed()
    {
        EXPECT_FALSE(FServices->Shown.isEmpty());
        return FServices->Shown.isEmpty() ? QString() : PdfText(PdfOf(FServices->Shown.last().Report));
    }
};
