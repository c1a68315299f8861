/*
 * Describes one entry of a printed plan, with fields for a driving lesson and for a theory lesson
 * side by side. The two kind flags are independent stored values; setting a lesson text does not
 * switch them.
 */
#pragma once
// One planning item of the printed day and week plans.
#include "Models/u_RDOField.h"

class TRDOPlanungItem : public TPerObjAbs
{
    Q_OBJECT
    LZ_RDO_FIELD(QString, Fahrlehrer)
    LZ_RDO_FIELD(TDateTime, Datum)
    LZ_RDO_FIELD(TDateTime, ZeitVon)
    LZ_RDO_FIELD(TDateTime, ZeitBis)
    LZ_RDO_FIELD(QString, FahrstundeFahrschueler)
    LZ_RDO_FIELD(QString, FahrstundeFahrzeug)
    LZ_RDO_FIELD(QString, FahrstundeFahrtart)
    LZ_RDO_FIELD(QString, FahrstundeKlasse)
    LZ_RDO_FIELD(QString, UnterrichtThema)
    LZ_RDO_FIELD(QString, Bemerkung)
    LZ_RDO_FIELD(bool, IsFahrstunde)
    LZ_RDO_FIELD(bool, IsUnterricht)
public:
    Q_INVOKABLE explicit TRDOPlanungItem(QObject *owner = nullptr);
};
