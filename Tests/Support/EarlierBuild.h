#pragma once
// A database as the build before the keys left it: no keys, no name triggers, no derived name
// columns, schema version 6, and names of rows that are not there.
#include "Database/u_Schema.h"

#include <QStringList>
#include <functional>

/// Turns the database that exec writes into one of the build before the keys. Returns the keys
/// an upgrade adds.
inline QStringList MakeEarlierBuild(const std::function<void(const QString &sql)> &exec)
{
    QStringList keys;
    QStringList triggers;
    for (const TSchemaReference &r : SchemaReferences()) {
        exec(QStringLiteral("alter table %1 drop constraint %2").arg(r.Table, r.Constraint));
        if (r.Index != r.Constraint)
            exec(QStringLiteral("create index %1 on %2 (%3)").arg(r.Index, r.Table, r.Column));
        keys << r.Constraint;
    }
    for (const TSchemaReference &r : SchemaReferences()) {
        if (!triggers.contains(QStringLiteral("TN_") + r.Table)) {
            exec(QStringLiteral("drop trigger TN_%1").arg(r.Table));
            triggers << QStringLiteral("TN_") + r.Table;
        }
        if (r.NamedBy != r.Column)
            exec(QStringLiteral("alter table %1 drop %2").arg(r.Table, r.Column));
    }
    exec(QStringLiteral("update DBEXTRA set DB_TABELLEN_VERSION = 6"));
    return keys;
}

/// Rows of an earlier build whose names point at rows that are not there: a training without
/// its learner and lessons without their training, instructor and vehicle, count of them
/// (three names each, the first one's learner too). The names an upgrade clears, sorted.
inline QStringList AddDanglingNames(const std::function<void(const QString &sql)> &exec, int count)
{
    QStringList names;
    exec(QStringLiteral(
        "insert into AUSBILDUNG (OID, FAHRSCHUELER_OID) values ('A000000000000001', 'F000000000000009')"));
    names << QStringLiteral("AUSBILDUNG.FAHRSCHUELER_OID von A000000000000001: F000000000000009");
    for (int i = 1; i <= count; ++i) {
        const QString oid = QStringLiteral("P%1").arg(i, 15, 10, QLatin1Char('0'));
        exec(
            QStringLiteral("insert into PRAXISFAHRSTUNDE (OID, AUSBILDUNG_OID, FAHRLEHRER_OID, FAHRZEUG_OID) "
                           "values ('%1', 'A000000000000009', 'L000000000000009', 'V000000000000009')")
                .arg(oid));
        names << QStringLiteral("PRAXISFAHRSTUNDE.AUSBILDUNG_OID von %1: A000000000000009").arg(oid)
              << QStringLiteral("PRAXISFAHRSTUNDE.FAHRLEHRER_OID von %1: L000000000000009").arg(oid)
              << QStringLiteral("PRAXISFAHRSTUNDE.FAHRZEUG_OID von %1: V000000000000009").arg(oid);
    }
    names.sort();
    return names;
}
