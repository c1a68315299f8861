#pragma once
// One exam of the exam-date list.
#include "Models/u_RDOField.h"

class TRDOPruefungstermin : public TPerObjAbs
{
    Q_OBJECT
    LZ_RDO_FIELD(TDateTime, Datum)
    LZ_RDO_FIELD(QString, FahrschuelerName)
    // A text: the list prints it as its caller formatted it.
    LZ_RDO_FIELD(QString, FahrschuelerGeburtsdatum)
    LZ_RDO_FIELD(QString, FahrschuelerTelefon)
    LZ_RDO_FIELD(QString, Klasse)
    LZ_RDO_FIELD(QString, Pruefart)
    LZ_RDO_FIELD(QString, FahrprueferName)
public:
    Q_INVOKABLE explicit TRDOPruefungstermin(QObject *owner = nullptr);
};
