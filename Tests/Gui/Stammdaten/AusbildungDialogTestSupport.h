#pragma once
// The training dialog's tests: a school with a training kind and an active price list, and the
// dialog's required fields chosen with the mouse.
#include "StammdatenTestSupport.h"

#include "Gui/Stammdaten/frm_Ausbildung.h"
#include "Models/u_Preis_PreislisteBOM.h"

class AusbildungDialogFixture : public StammdatenFixture
{
protected:
    void SetUp() override
    {
        StammdatenFixture::SetUp();
        storeFahrschuleUndArt();
        Preise = store<TPreisliste>([](TPreisliste &p) {
            p.SetName(QStringLiteral("Preise 2026"));
            p.SetAktiv(true);
        });
    }

    /// Picks the entry of the object with oid with the mouse, row by row until it is chosen.
    static void choose(TcxLookupComboBox *box, const QString &oid)
    {
        for (int i = 0; i < box->Combo()->count(); ++i) {
            PickByMouse(box->Combo(), i);
            if (box->SelectedObject() && box->SelectedObject()->OID().AsString() == oid)
                return;
        }
        ADD_FAILURE() << "not offered: " << oid.toStdString();
    }
    /// The learner, the training kind and the price list.
    void fillRequired(TfrmAusbildung &d, const QString &schueler)
    {
        choose(d.lcbFahrschueler, schueler);
        choose(d.lcbAusbildungsart, Art);
        choose(d.lcbPreisliste, Preise);
    }

    QString Preise;
};
