/*
 * Deletes a learner, trainings and account as one batch and gives the wording of two refusals. A
 * caller first reads KontoVerweise, decides, and hands that result to DeleteFahrschuelerTogether,
 * which puts it into a decision object at the head of the batch. The visitors of the combined
 * group then work through the batch in one run.
 */
#include "Models/u_FahrschuelerLoeschen.h"

#include "Models/Helper/u_DBHelper.h"
#include "Models/u_MainBOM.h"
#include "Models/u_MasterRowUses.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Persistence/PerObj.h"
#include "Platform/Persistence/tiPtnVisMgr.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

// Made of the groups that delete each kind, in the order the rows must go; the decision on
// the learner's account is checked with the trainings' before anything is written.
QString deleteGroup()
{
    return CombinedVisitorGroup(u"TFahrschueler_DeleteWithAusbildungen"_s,
        { u"TAusbildung_DeleteWithDetails"_s, u"TFahrschueler_DeleteOnlyDecided"_s, u"TFahrschueler_Save"_s,
            u"TKonto_Save"_s });
}

} // namespace

// Asks once for each key of the schema that names KONTO; a key that no row uses still gets its
// entry.
TDecidedRows KontoVerweise(const QString &fahrschuelerOID)
{
    TDecidedRows verweise;
    for (const TReference &key : KeysNaming(u"KONTO"_s))
        verweise.insert(KeyColumnName(key), ReadRowsNaming(key.Table, key.Column, fahrschuelerOID));
    return verweise;
}

void DeleteFahrschuelerTogether(const QList<TPerObjAbs *> &ausbildungen, TPerObjAbs *fahrschueler,
    TPerObjAbs *konto, const TDecidedRows &kontoVerweise)
{
    QList<TPerObjAbs *> objects = ausbildungen;
    if (fahrschueler)
        objects << fahrschueler;
    if (konto)
        objects << konto;
    // Taken before SetDeleted, at the same index as the object, so that the guard can put each
    // state back.
    QList<TPerObjectState> states;
    for (TPerObjAbs *o : objects)
        states << o->ObjectState();
    TFahrschuelerLoeschung decision;
    decision.SetObjectState(posDelete);
    if (fahrschueler)
        decision.FahrschuelerOID = fahrschueler->OID().AsString();
    decision.KontoVerweise = kontoVerweise;
    TPerObjList batch;
    // The decision lives on the stack and the other objects come from the caller, so the batch
    // must not free them.
    batch.SetOwnsObjects(false);
    batch.Add(&decision);
    for (TPerObjAbs *o : objects) {
        o->SetDeleted(true);
        batch.Add(o);
    }
    // Runs when ExecuteOrRaise throws; after success dismiss keeps the deleted states.
    auto undo = qScopeGuard([&] {
        for (qsizetype i = 0; i < objects.size(); ++i)
            objects.at(i)->SetObjectState(states.at(i));
    });
    gTIPerMgr().VisMgr().ExecuteOrRaise(deleteGroup(), &batch);
    undo.dismiss();
}

QString AusbildungGespeichertMessage()
{
    return u"Für den Fahrschüler wurde inzwischen an einem anderen Arbeitsplatz eine Ausbildung "
           u"gespeichert. Es wurde nichts gelöscht."_s;
}

QString KontoDatenGespeichertMessage(const QStringList &kinds)
{
    return u"Zum Konto des Fahrschülers wurden inzwischen an einem anderen Arbeitsplatz Daten gespeichert "
           u"(%1). Es wurde nichts gelöscht."_s.arg(kinds.join(u", "_s));
}
