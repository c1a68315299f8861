#pragma once
// Cross tables of the statistics: rows (optionally grouped) against columns whose captions
// come from the data. The template is laid out for the columns at hand; a group footer and
// a report footer sum every column.
#include "Platform/Report/ReportDataset.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

struct TKreuztabelle
{
    QString Titel;
    /// The text after "Zeitraum:", with report expressions.
    QString Zeitraum;
    QString Anmerkung;
    bool Querformat = false;
    /// Caption over the row headers.
    QString Zeilenkopf;
    double Zeilenkopfbreite = 45;
    /// One caption per column above the column captions (equal neighbours share one); none
    /// when empty.
    QStringList Obergruppen;
    QStringList Spalten;
    /// Rows in Gruppe get a group header and a footer "Summe"; all rows a footer "Gesamtsumme".
    bool Gruppiert = false;
    /// How a cell shows its whole-number value "{}" (a report expression placed into the
    /// template as it stands, so without "<" and "&"), e.g. "FormatNumber({}, 0)".
    QString Zellformat = QStringLiteral("FormatNumber({}, 0)");

    struct Zeile
    {
        QString Gruppe;
        QString Text;
        QList<qint64> Werte;
    };
    QList<Zeile> Zeilen;

    /// The template text for the columns at hand.
    QString Template() const;
    /// The rows as the dataset "Kreuztabelle" (fields Gruppe, Zeile, S0, S1, ...).
    std::unique_ptr<TMemoryDataset> Dataset() const;
};
