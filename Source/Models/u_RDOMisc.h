#pragma once
// Report rows that are one text each (the attendance list of a theory lesson).
#include "Models/u_RDOField.h"

class TRDOStringItem : public TPerObjAbs
{
    Q_OBJECT
    LZ_RDO_FIELD(QString, Name)
public:
    Q_INVOKABLE explicit TRDOStringItem(QObject *owner = nullptr);
};
