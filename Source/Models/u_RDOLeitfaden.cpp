/*
 * Constructs the template and learner guide points, both initially blank.
 */
#include "Models/u_RDOLeitfaden.h"

TRDOLeitfadenVLItem::TRDOLeitfadenVLItem(QObject *owner)
    : TPerObjAbs(owner)
{
}

TRDOLeitfadenFSItem::TRDOLeitfadenFSItem(QObject *owner)
    : TPerObjAbs(owner)
{
}
