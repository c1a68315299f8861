/*
 * Decides whether a master record may be deleted and words the refusals. One table of kinds lists,
 * for each master table, the columns that may name its rows and a text for each. CanDeleteMaster
 * counts those uses one after the other, and MasterUseLines turns the counts into lines;
 * MasterUseCounts does the counting with a function supplied by the caller. Counts and uses are
 * matched by position alone, so their order must stay the same throughout. RegisterReferences
 * hands the schema's keys to the persistence layer, each with the message for a master row that
 * has gone.
 */
#include "Models/u_MasterRowUses.h"

#include "Core/u_Utilities.h"
#include "Database/u_Schema.h"
#include "Platform/Persistence/Reference.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QList<TMasterKind> makeKinds()
{
    // Has no %d, since it speaks for three uses at once. All three must carry the identical text,
    // as MasterUseLines drops repeats by comparing the finished lines.
    const QString fahrlehrerGefunden = u"Es wurden die Fahrstunden, der Theorieunterricht und Punkte im\r\n"
                                       u"Leitfaden überprüft. Für den Fahrlehrer wurden Einträge gefunden!"_s;
    // The %d stays in the joined text and is filled in by MasterUseLines.
    const QString inDerPlanung = u"In der Planung gibt es %d Einträge für "_s;
    return {
        { u"FAHRLEHRER"_s, u"Der Fahrlehrer kann nicht gelöscht werden!"_s, u"Der Fahrlehrer"_s,
            { { u"PRAXISFAHRSTUNDE"_s, u"FAHRLEHRER_OID"_s, fahrlehrerGefunden },
                { u"THEORIEUNTERRICHT"_s, u"FAHRLEHRER_OID"_s, fahrlehrerGefunden },
                { u"LEITFADENPUNKT"_s, u"FAHRLEHRER_OID"_s, fahrlehrerGefunden },
                // planned lessons of a deleted instructor would stay in no planner
                { u"PLANUNG"_s, u"FAHRLEHRER_OID"_s, inDerPlanung + u"diesen Fahrlehrer."_s } } },
        { u"FAHRPRUEFER"_s, u"Der Fahrprüfer kann nicht gelöscht werden!"_s, u"Der Fahrprüfer"_s,
            { { u"PRUEFUNGSTERMIN"_s, u"FAHRPRUEFER_OID"_s,
                u"In den Prüfungsterminen gibt es %d Einträge für diesen Fahrprüfer."_s } } },
        { u"FAHRZEUG"_s, u"Das Fahrzeug kann nicht gelöscht werden!"_s, u"Das Fahrzeug"_s,
            { { u"PRAXISFAHRSTUNDE"_s, u"FAHRZEUG_OID"_s,
                  u"In den Fahrstunden gibt es %d Einträge für dieses Fahrzeug."_s },
                { u"PLANUNG"_s, u"FAHRZEUG_OID"_s, inDerPlanung + u"dieses Fahrzeug."_s } } },
        // a planned theory lesson names its topic as its source (THEORIETHEMA_OID holds it)
        { u"THEORIETHEMA"_s, u"Das Theoriethema kann nicht gelöscht werden!"_s, u"Das Theoriethema"_s,
            { { u"THEORIEUNTERRICHT"_s, u"EIGENES_THEORIETHEMA_OID"_s,
                  u"Im Theorieunterricht gibt es %d Einträge für dieses Theoriethema."_s },
                { u"PLANUNG"_s, u"THEORIETHEMA_OID"_s, inDerPlanung + u"dieses Theoriethema."_s } } },
        { u"KONTO"_s, u"Das Konto kann nicht gelöscht werden!"_s, u"Das Konto"_s,
            { { u"JOURNAL"_s, u"GEGENKONTO_OID"_s,
                u"Im Journal gibt es %d Buchung(en) mit diesem Konto."_s } } },
        { u"BUCHKONTO"_s, u"Das Buchkonto kann nicht gelöscht werden!"_s, u"Das Buchkonto"_s,
            { { u"JOURNAL"_s, u"BUCHKONTO_OID"_s,
                u"Im Journal gibt es %d Buchung(en) für dieses Buchkonto."_s } } },
        { u"MANDANT"_s, u"Der Mandant kann nicht gelöscht werden!"_s, u"Der Mandant"_s,
            { { u"JOURNAL"_s, u"MANDANT_OID"_s,
                  u"Im Journal gibt es %d Buchung(en) für diesen Mandanten."_s },
                { u"BUCHKONTO"_s, u"MANDANT_OID"_s, u"Es gibt %d Buchkonten für diesen Mandanten."_s } } },
        { u"LEITFADEN"_s, u"Der Leitfaden kann nicht gelöscht werden!"_s, u"Der Leitfaden"_s,
            { { u"LEITFADENPUNKT"_s, u"LEITFADEN_OID"_s,
                u"In den Ausbildungen sind %d Punkte dieses Leitfadens abgehakt."_s } } },
        { u"DRUCKAUSRICHTUNG"_s, u"Die Druckausrichtung kann nicht gelöscht werden!"_s,
            u"Die Druckausrichtung"_s,
            { { u"BERICHT"_s, u"EIGENE_DRUCKAUSRICHTUNG_OID"_s,
                u"Es gibt %d Bericht(e) mit dieser Druckausrichtung."_s } } },
        { u"PREIS_PREISLISTE"_s, u"Die Preisliste kann nicht gelöscht werden!"_s, u"Die Preisliste"_s,
            { { u"AUSBILDUNG"_s, u"PREISLISTE_OID"_s, u"Sie wird von %d Ausbildung(en) benutzt."_s } } },
        { u"AUSBILDUNGSART"_s, u"Die Ausbildungsart kann nicht gelöscht werden!"_s, u"Die Ausbildungsart"_s,
            { { u"AUSBILDUNG"_s, u"AUSBILDUNGSART_OID"_s,
                u"Es gibt %d Ausbildungen mit dieser Ausbildungsart."_s } } },
    };
}

} // namespace

const QList<TMasterKind> &MasterKinds()
{
    // Built on the first call and kept until the program ends, so the references that MasterKindOf
    // returns stay valid.
    static const QList<TMasterKind> kinds = makeKinds();
    return kinds;
}

// The comparison is case-sensitive, so the name must be spelled as in makeKinds; "mandant" would
// raise.
const TMasterKind &MasterKindOf(const QString &master)
{
    for (const TMasterKind &kind : MasterKinds())
        if (kind.Master == master)
            return kind;
    throw Exception(u"Die Tabelle \"%1\" führt keine Stammdaten."_s.arg(master));
}

QString GoneMessageOfMaster(const QString &master)
{
    // a learner is named by trainings alone
    if (master == u"FAHRSCHUELER"_s)
        return u"Der Fahrschüler wurde inzwischen an einem anderen Arbeitsplatz gelöscht. "
               u"Die Ausbildung kann nicht mehr gespeichert werden."_s;
    static const QHash<QString, QString> others = {
        { u"AUSBILDUNG"_s, u"Die Ausbildung"_s },
        { u"FAHRSCHULE"_s, u"Die Fahrschule"_s },
        { u"RECHNUNG"_s, u"Die Rechnung"_s },
    };
    // The kinds supply the name for their own tables, and the hash adds tables that have no entry
    // there. For "KONTO" the message starts with "Das Konto wurde inzwischen"; a table found in
    // neither place gets the generic message.
    QString named = others.value(master);
    for (const TMasterKind &kind : MasterKinds())
        if (kind.Master == master)
            named = kind.Named;
    if (named.isEmpty())
        return GenericGoneMessage();
    return named
        + u" wurde inzwischen an einem anderen Arbeitsplatz gelöscht. "
          u"Der Eintrag kann nicht mehr gespeichert werden."_s;
}

// A table that no key names yields an empty list, where MasterKindOf would raise.
QList<TReference> KeysNaming(const QString &master)
{
    QList<TReference> keys;
    for (const TReference &key : AllReferences())
        if (key.Master == master)
            keys << key;
    return keys;
}

QString KeyColumnName(const TReference &key)
{
    return key.Table + u'.' + key.Column;
}

QString RowsCaption(const QString &table)
{
    static const QHash<QString, QString> captions = {
        { u"THEORIEUNTERRICHT"_s, u"Theorieunterricht"_s },
        { u"PRAXISFAHRSTUNDE"_s, u"Fahrstunden"_s },
        { u"PRUEFUNGSTERMIN"_s, u"Prüfungstermine"_s },
        { u"KOSTENPOSTEN"_s, u"Kostenposten"_s },
        { u"RECHNUNG"_s, u"Rechnungen"_s },
        { u"LANDRATSAMTSANTRAG"_s, u"Anträge beim Landratsamt"_s },
        { u"LEITFADENPUNKT"_s, u"Leitfadenpunkte"_s },
        { u"PLANUNG"_s, u"geplante Fahrstunden"_s },
        { u"JOURNAL"_s, u"Buchungen"_s },
    };
    return captions.value(table, table);
}

// The messages are worked out here once for each key, so a later change to the texts would not
// reach keys already registered.
void RegisterReferences()
{
    for (const TSchemaReference &key : SchemaReferences())
        RegisterReference(
            { key.Constraint, key.Table, key.Column, key.Master, GoneMessageOfMaster(key.Master) });
}

// Counts the uses in the order declared. For a client with no bookings but two accounts the counts
// are 0 and 2, and the refusal consists of the heading and "Es gibt 2 Buchkonten für diesen
// Mandanten."
bool CanDeleteMaster(const QString &master, const QString &oid, bool showMessage)
{
    const TMasterKind &kind = MasterKindOf(master);
    QList<qint64> counts;
    for (const TNamingTable &use : kind.Uses) {
        // A negative result is no number of rows and ends the check with a refusal. Without this
        // test MasterUseLines would skip it like a zero and the delete would be let through.
        const int count = GuardCount(use.Table, use.Field, oid, showMessage, kind.Heading);
        if (count < 0)
            return false;
        counts << count;
    }
    const QStringList lines = MasterUseLines(kind, counts);
    // With no lines the result is true and RefuseDelete is not called.
    return lines.isEmpty() || RefuseDelete(showMessage, QStringList { kind.Heading } + lines);
}

// For an instructor with the counts 2, 0, 5, 3 the first use gives the fixed text, the second is
// skipped, the third gives the same text and is dropped, and the fourth gives "In der Planung gibt
// es 3 Einträge für diesen Fahrlehrer." Two lines remain. If the lists differ in length, the
// surplus entries are ignored.
QStringList MasterUseLines(const TMasterKind &kind, const QList<qint64> &counts)
{
    QStringList lines;
    for (qsizetype i = 0; i < kind.Uses.size() && i < counts.size(); ++i) {
        if (counts.at(i) <= 0)
            continue;
        const QString &countLine = kind.Uses.at(i).CountLine;
        const QString line
            = countLine.contains(u'%') ? Format(countLine, { static_cast<int>(counts.at(i)) }) : countLine;
        if (!lines.contains(line))
            lines << line;
    }
    return lines;
}

// Returns one count for each use, zeros included, so that MasterUseLines can pair them again. If
// the key on JOURNAL.MANDANT_OID refused the delete and the counts found are 0 and 2, the result
// is 1 and 2. A null OID counts as 0 without a call to count.
QList<qint64> MasterUseCounts(const TMasterKind &kind, const QString &oid,
    const std::function<qint64(const TNamingTable &)> &count, const QString &constraint)
{
    // Stays empty without a constraint, and then no count is raised.
    const std::optional<TReference> key = constraint.isEmpty() ? std::nullopt : ReferenceNamed(constraint);
    QList<qint64> counts;
    for (const TNamingTable &use : kind.Uses) {
        qint64 n = IsNullOID(oid) ? 0 : count(use);
        // a name still being saved elsewhere is not counted yet, yet it is there
        if (key && key->Table == use.Table && key->Column == use.Field)
            n = std::max<qint64>(n, 1);
        counts << n;
    }
    return counts;
}

QString MasterUsedMeanwhileMessage(const TMasterKind &kind, const QStringList &lines)
{
    return (QStringList { kind.Heading } + lines
        + QStringList { u"Die Einträge wurden inzwischen gespeichert. Es wurde nichts gelöscht."_s })
        .join(u"\r\n"_s);
}
