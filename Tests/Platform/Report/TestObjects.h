/*
 * Declares a QObject whose values can be read by property name: each property is bound with MEMBER
 * to the public field of the same name, so a test just assigns the fields.
 */
#pragma once
// A business-object-like class whose published properties feed report datasets.
#include "Platform/Rtl/Currency.h"
#include "Platform/Rtl/DateTime.h"

#include <QObject>
#include <QStringList>

class TReportTestPerson : public QObject
{
    Q_OBJECT
public:
    enum TKlasse { fskNone, fskA, fskB };
    // Registers the enumerators with the meta-object system, which makes their names available as
    // text at run time.
    Q_ENUM(TKlasse)

private:
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(QString Nachname MEMBER Nachname)
    Q_PROPERTY(QString Vorname MEMBER Vorname)
    Q_PROPERTY(TDateTime Geburtsdatum MEMBER Geburtsdatum)
    Q_PROPERTY(int Stunden MEMBER Stunden)
    Q_PROPERTY(Currency Offen MEMBER Offen)
    Q_PROPERTY(bool Sehtest MEMBER Sehtest)
    Q_PROPERTY(TKlasse Klasse MEMBER Klasse)
    Q_PROPERTY(QStringList Notizen MEMBER Notizen)

public:
    using QObject::QObject;
    QString Caption;
    QString Nachname;
    QString Vorname;
    TDateTime Geburtsdatum = 0;
    int Stunden = 0;
    Currency Offen;
    bool Sehtest = false;
    TKlasse Klasse = fskNone;
    QStringList Notizen;
};
