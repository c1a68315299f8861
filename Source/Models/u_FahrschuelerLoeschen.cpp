#include "Models/u_FahrschuelerLoeschen.h"

#include "Models/u_CustomObjects.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Persistence/PerObj.h"
#include "Platform/Persistence/tiPtnVisMgr.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

// Made of the groups that delete each kind, in the order the rows must go.
QString deleteGroup()
{
    return CombinedVisitorGroup(u"TFahrschueler_DeleteWithAusbildungen"_s,
        { u"TAusbildung_DeleteWithDetails"_s, u"TFahrschueler_Save"_s, u"TKonto_Save"_s });
}

} // namespace

void DeleteFahrschuelerTogether(
    const QList<TPerObjAbs *> &ausbildungen, TPerObjAbs *fahrschueler, TPerObjAbs *konto)
{
    QList<TPerObjAbs *> objects = ausbildungen;
    if (fahrschueler)
        objects << fahrschueler;
    if (konto)
        objects << konto;
    QList<TPerObjectState> states;
    for (TPerObjAbs *o : objects)
        states << o->ObjectState();
    TPerObjList batch;
    batch.SetOwnsObjects(false);
    for (TPerObjAbs *o : objects) {
        o->SetDeleted(true);
        batch.Add(o);
    }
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
