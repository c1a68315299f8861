/*
 * Holds the values of the bus form: the classes applied for and already held, then two blocks of
 * eight matching fields, prefixed Klasse1 and Klasse2. The hour values are strings, while the
 * flags and the last lesson keep their own types.
 */
#pragma once
// The certificate of practical training of the bus classes, up to two classes on one form.
#include "Models/u_RDOCustomABBescheinigung.h"

class TRDOABBescheinigungPraxisBus : public TRDOCustomABBescheinigung
{
    Q_OBJECT
    LZ_RDO_FIELD(QString, KlassenBeantragt)
    LZ_RDO_FIELD(QString, KlassenVorhanden)
    LZ_RDO_FIELD(QString, Klasse1)
    LZ_RDO_FIELD(QString, Klasse1_StdUL)
    LZ_RDO_FIELD(QString, Klasse1_StdAB)
    LZ_RDO_FIELD(QString, Klasse1_StdNF)
    LZ_RDO_FIELD(QString, Klasse1_StdMinUB)
    LZ_RDO_FIELD(bool, Klasse1_Unterweisung)
    LZ_RDO_FIELD(bool, Klasse1_Abschluss)
    LZ_RDO_FIELD(TDateTime, Klasse1_LetztePraxisstunde)
    LZ_RDO_FIELD(QString, Klasse2)
    LZ_RDO_FIELD(QString, Klasse2_StdUL)
    LZ_RDO_FIELD(QString, Klasse2_StdAB)
    LZ_RDO_FIELD(QString, Klasse2_StdNF)
    LZ_RDO_FIELD(QString, Klasse2_StdMinUB)
    LZ_RDO_FIELD(bool, Klasse2_Unterweisung)
    LZ_RDO_FIELD(bool, Klasse2_Abschluss)
    LZ_RDO_FIELD(TDateTime, Klasse2_LetztePraxisstunde)
public:
    // Q_INVOKABLE lets Qt create the object through its meta-object.
    Q_INVOKABLE explicit TRDOABBescheinigungPraxisBus(QObject *owner = nullptr);
};
