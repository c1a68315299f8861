/*
 * Declares a flat record that names topic, instructor and school as texts instead of linking to
 * their objects.
 */
#pragma once
// One theory lesson of the theory-lesson lists.
#include "Models/u_RDOField.h"

class TRDOTheorieunterricht : public TPerObjAbs
{
    Q_OBJECT
    LZ_RDO_FIELD(QString, Theoriethema)
    LZ_RDO_FIELD(QString, Fahrlehrer)
    LZ_RDO_FIELD(QString, Fahrschule)
    LZ_RDO_FIELD(TDateTime, Datum)
    LZ_RDO_FIELD(int, Dauer)
public:
    Q_INVOKABLE explicit TRDOTheorieunterricht(QObject *owner = nullptr);
};
