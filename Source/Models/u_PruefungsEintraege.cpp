/*
 * Applies a collective exam entry to the objects in memory first, then saves all of them in one
 * visitor group. Until that save succeeds, a scope guard stands ready to take the changes back,
 * and new exams stay out of their training's list.
 */
#include "Models/u_PruefungsEintraege.h"

#include "Core/u_Utilities.h"
#include "Models/u_CustomObjects.h"
#include "Models/u_MainBOM.h"

#include <QScopeGuard>
#include <memory>
#include <vector>

int SavePruefungsEintraege(const TPruefungstermin &vorlage, const QList<TPruefungsEintrag> &eintraege)
{
    struct TGeaendert
    {
        TPruefungstermin *Exam;
        QString Ergebnis;
        TPerObjectState State;
    };
    struct TNeu
    {
        TAusbildung *Ausbildung;
        std::unique_ptr<TPruefungstermin> Exam;
        TKostenposten *Posten;
    };
    std::vector<TGeaendert> geaendert;
    std::vector<TNeu> neu;
    QList<TPerObjAbs *> objects;
    // Declared after geaendert and neu, so it is destroyed before them and can still read both
    // when an exception leaves the function.
    auto undo = qScopeGuard([&] {
        for (const TGeaendert &g : geaendert) {
            g.Exam->SetErgebnis(g.Ergebnis);
            g.Exam->SetObjectState(g.State);
        }
        for (const TNeu &n : neu)
            if (n.Posten)
                n.Ausbildung->Kostenposten().Remove(n.Posten);
    });
    for (const TPruefungsEintrag &e : eintraege) {
        if (!e.Ausbildung)
            continue;
        if (e.Bestand) {
            // Result and state are noted before the two setters below overwrite them.
            geaendert.push_back({ e.Bestand, e.Bestand->Ergebnis(), e.Bestand->ObjectState() });
            e.Bestand->SetErgebnis(e.Ergebnis);
            e.Bestand->SetObjectState(posUpdate);
            objects << e.Bestand;
            continue;
        }
        auto exam = std::make_unique<TPruefungstermin>();
        exam->SetAusbildungOID(e.Ausbildung->OIDAsString());
        exam->SetFahrprueferOID(vorlage.FahrprueferOID());
        exam->SetDatum(vorlage.Datum());
        exam->SetKlasse(vorlage.Klasse());
        exam->SetPruefart(vorlage.Pruefart());
        exam->SetErgebnis(e.Ergebnis);
        exam->OID().GetNextValue();
        exam->SetObjectState(posCreate);
        // The cost items are loaded before the fee is added to them.
        EnsureRead(&e.Ausbildung->Kostenposten());
        TKostenposten *posten = e.Ausbildung->AddPruefungPosten(exam.get());
        objects << exam.get();
        if (posten)
            objects << posten;
        neu.push_back({ e.Ausbildung, std::move(exam), posten });
    }
    if (objects.isEmpty()) {
        undo.dismiss();
        return 0;
    }
    ExecuteVisitorGroup(QStringLiteral("TPruefungstermin_SaveWithKostenposten"), objects);
    undo.dismiss();
    // Ownership passes to the training only after the save; until then neu would free the exams on
    // failure.
    for (TNeu &n : neu)
        n.Ausbildung->Pruefungstermine().Add(n.Exam.release());
    // Changed exams are not counted: two changed and three new ones return 3.
    return static_cast<int>(neu.size());
}
