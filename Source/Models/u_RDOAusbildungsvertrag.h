/*
 * Carries the values of one contract to its print as a flat set of properties. Whoever fills the
 * object stores each value through its setter, and a reader fetches it by getter or, through Qt's
 * meta-object, by property name. Nothing is computed or checked on the way, so sums, formats and
 * the match between a class and its prices are settled by the filler.
 */
#pragma once
// The training contract: the learner and, for up to two applied-for classes, the prices.
#include "Models/u_RDOField.h"

class TRDOAusbildungsvertrag : public TPerObjAbs
{
    Q_OBJECT
    LZ_RDO_FIELD(TDateTime, Anmeldedatum)
    LZ_RDO_FIELD(QString, Vorname)
    LZ_RDO_FIELD(QString, Nachname)
    LZ_RDO_FIELD(QString, Geburtsname)
    LZ_RDO_FIELD(QString, Strasse)
    LZ_RDO_FIELD(QString, PLZ)
    LZ_RDO_FIELD(QString, Ort)
    LZ_RDO_FIELD(TDateTime, Geburtsdatum)
    LZ_RDO_FIELD(QString, Geburtsort)
    LZ_RDO_FIELD(QString, Telefon)
    LZ_RDO_FIELD(QString, Staatsangehoerigkeit)
    LZ_RDO_FIELD(QString, KlassenVorhanden)
    LZ_RDO_FIELD(bool, Sehhilfe)
    // KL1 and KL2: the first and second applied-for class (a class ordinal) and its prices.
    LZ_RDO_FIELD(int, KL1_Beantragt)
    LZ_RDO_FIELD(Currency, KL1_Grundbetrag)
    LZ_RDO_FIELD(Currency, KL1_Grundbetrag2)
    LZ_RDO_FIELD(Currency, KL1_FahrstundeUB)
    LZ_RDO_FIELD(Currency, KL1_FahrstundeUL)
    LZ_RDO_FIELD(Currency, KL1_FahrstundeAB)
    LZ_RDO_FIELD(Currency, KL1_FahrstundeNF)
    LZ_RDO_FIELD(Currency, KL1_Unterweisung)
    LZ_RDO_FIELD(Currency, KL1_VEntgeltTheorie)
    LZ_RDO_FIELD(Currency, KL1_VEntgeltPraxisKomplett)
    LZ_RDO_FIELD(Currency, KL1_VEntgeltTeilPrakFahren)
    LZ_RDO_FIELD(Currency, KL1_VEntgeltTeilAbKontr_HandKtn)
    LZ_RDO_FIELD(Currency, KL1_VEntgeltTeilVerbindenTrennen)
    LZ_RDO_FIELD(int, KL2_Beantragt)
    LZ_RDO_FIELD(Currency, KL2_Grundbetrag)
    LZ_RDO_FIELD(Currency, KL2_Grundbetrag2)
    LZ_RDO_FIELD(Currency, KL2_FahrstundeUB)
    LZ_RDO_FIELD(Currency, KL2_FahrstundeUL)
    LZ_RDO_FIELD(Currency, KL2_FahrstundeAB)
    LZ_RDO_FIELD(Currency, KL2_FahrstundeNF)
    LZ_RDO_FIELD(Currency, KL2_Unterweisung)
    LZ_RDO_FIELD(Currency, KL2_VEntgeltTheorie)
    LZ_RDO_FIELD(Currency, KL2_VEntgeltPraxisKomplett)
    LZ_RDO_FIELD(Currency, KL2_VEntgeltTeilPrakFahren)
    LZ_RDO_FIELD(Currency, KL2_VEntgeltTeilAbKontr_HandKtn)
    LZ_RDO_FIELD(Currency, KL2_VEntgeltTeilVerbindenTrennen)
public:
    // The public label above is needed because the last LZ_RDO_FIELD leaves the class at private.
    // A value that is not set stays 0, false or empty, so with one class the KL2 prices read 0.
    Q_INVOKABLE explicit TRDOAusbildungsvertrag(QObject *owner = nullptr);
};
