#include "Models/u_FahrschuelerLoeschen.h"

#include "Platform/Persistence/PerMgr.h"
#include "Platform/Persistence/PerObj.h"
#include "Platform/Persistence/tiPtnVisMgr.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

const QString GroupName = u"TFahrschueler_DeleteWithAusbildungen"_s;

// The group is made of the groups that delete each kind, in the order the rows must go.
// They are registered at start; the group follows them at its first use.
void ensureGroup()
{
    TtiVisMgr &manager = gTIPerMgr().VisMgr();
    if (manager.GroupNames().contains(GroupName, Qt::CaseInsensitive))
        return;
    for (const QString &part :
        { u"TAusbildung_DeleteWithDetails"_s, u"TFahrschueler_Save"_s, u"TKonto_Save"_s })
        for (const TVisitorClass *visitorClass : manager.VisitorClasses(part))
            manager.RegisterVisitor(GroupName, visitorClass);
}

} // namespace

void DeleteFahrschuelerTogether(
    const QList<TPerObjAbs *> &ausbildungen, TPerObjAbs *fahrschueler, TPerObjAbs *konto)
{
    ensureGroup();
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
    gTIPerMgr().VisMgr().ExecuteOrRaise(GroupName, &batch);
    undo.dismiss();
}
