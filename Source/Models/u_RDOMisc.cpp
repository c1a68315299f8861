/*
 * Constructs a text row whose Name is empty until set.
 */
#include "Models/u_RDOMisc.h"

TRDOStringItem::TRDOStringItem(QObject *owner)
    : TPerObjAbs(owner)
{
}
