#pragma once
// The training record: its head, and the rows of theory lessons, practical lessons and
// instructors. Rows that only fill the form to its minimum length are not data rows.
#include "Models/u_RDOField.h"

/// The head of the record.
class TRDOAusbildungsnachweis : public TPerObjAbs
{
    Q_OBJECT
    LZ_RDO_FIELD(QString, FahrschuleName)
    LZ_RDO_FIELD(QString, FahrschuleStrasse)
    LZ_RDO_FIELD(QString, FahrschulePLZ)
    LZ_RDO_FIELD(QString, FahrschuleOrt)
    LZ_RDO_FIELD(QString, FahrschuleTelefon)
    LZ_RDO_FIELD(QString, FahrschuleEMail)
    LZ_RDO_FIELD(QString, SchuelerVorname)
    LZ_RDO_FIELD(QString, SchuelerNachname)
    LZ_RDO_FIELD(QString, SchuelerAnschrift)
    LZ_RDO_FIELD(TDateTime, SchuelerGeburtsdatum)
    LZ_RDO_FIELD(QString, SchuelerKlassenBeantragt)
    LZ_RDO_FIELD(QString, SchuelerKlassenVorhanden)
    LZ_RDO_FIELD(bool, IsKooperation)
    LZ_RDO_FIELD(bool, IsKoopAuftragGebend)
    LZ_RDO_FIELD(bool, IsKoopAuftragNehmend)
    LZ_RDO_FIELD(QString, KoopFahrschuleAnschrift)
    LZ_RDO_FIELD(TDateTime, VorlageDatum)
    LZ_RDO_FIELD(QString, VorlageOrt)
public:
    Q_INVOKABLE explicit TRDOAusbildungsnachweis(QObject *owner = nullptr);
};

/// A row of the record: a data row unless created as filler.
class TRDOABCustomNachweis : public TPerObjAbs
{
    Q_OBJECT
    LZ_RDO_FIELD(bool, IsDatensatz)
public:
    /// IsDatensatz is True.
    Q_INVOKABLE explicit TRDOABCustomNachweis(QObject *owner = nullptr);
};

class TRDOABNachweisTheorie : public TRDOABCustomNachweis
{
    Q_OBJECT
    LZ_RDO_FIELD(TDateTime, Datum)
    LZ_RDO_FIELD(int, Dauer)
    LZ_RDO_FIELD(int, ThemaIdx)
    LZ_RDO_FIELD(int, FahrlehrerIdx)
public:
    Q_INVOKABLE explicit TRDOABNachweisTheorie(QObject *owner = nullptr);
};

class TRDOABNachweisPraxis : public TRDOABCustomNachweis
{
    Q_OBJECT
    LZ_RDO_FIELD(TDateTime, Datum)
    LZ_RDO_FIELD(TDateTime, Start)
    LZ_RDO_FIELD(int, Dauer)
    LZ_RDO_FIELD(QString, Fahrtart)
    LZ_RDO_FIELD(int, FahrlehrerIdx)
public:
    Q_INVOKABLE explicit TRDOABNachweisPraxis(QObject *owner = nullptr);
};

/// An instructor of the record; its OID is the instructor's, so that one already listed is found.
class TRDOABNachweisFahrlehrer : public TRDOABCustomNachweis
{
    Q_OBJECT
    LZ_RDO_FIELD(QString, Name)
    LZ_RDO_FIELD(int, IdxNummer)
public:
    Q_INVOKABLE explicit TRDOABNachweisFahrlehrer(QObject *owner = nullptr);
};
