#pragma once
// Object identifiers: 16-character texts, generated as a random part and the second of creation.
#include <QString>
#include <QVariant>

class TFbQuery;

class TOIDUuid
{
public:
    static constexpr qsizetype Length = 16;
    const QString &AsString() const { return FAsString; }
    /// Accepts an empty text or exactly Length characters; anything else raises.
    void SetAsString(const QString &text);
    QVariant AsVariant() const { return FAsString; }
    /// Stored unchanged, without the length check.
    void SetAsVariant(const QVariant &value) { FAsString = value.toString(); }
    bool IsNull() const;
    void AssignToQuery(const QString &name, TFbQuery &query) const;
    /// Takes the text of the named result field, without the length check.
    void AssignFromQuery(const QString &name, const TFbQuery &query);
    bool EqualsQueryField(const QString &name, const TFbQuery &query) const;
    void Assign(const TOIDUuid &other) { FAsString = other.FAsString; }
    /// Ordinal, case-sensitive comparison: negative, zero or positive.
    int Compare(const TOIDUuid &other) const;
    void SetToNull() { FAsString = NullOIDAsString(); }
    static QString NullOIDAsString() { return QString(Length, u' '); }
    /// Assigns a newly generated OID.
    void GetNextValue();

private:
    QString FAsString;
};

/// The Park–Miller minimal standard generator (16807 × a mod 2^31 − 1).
class TRandGen
{
public:
    explicit TRandGen(quint32 seed = 0)
        : FState(seed == 0 ? 1 : seed)
    {
    }
    /// Seeds from the operating system's strong random source, so that workstations
    /// starting in the same second do not generate the same sequence.
    void Randomize();
    quint32 Next();
    /// Next() mod n, unsigned.
    quint32 Random(quint32 n) { return Next() % n; }
    quint32 State() const { return FState; }

private:
    quint32 FState;
};

/// The program-wide generator (main thread only).
TRandGen &GlobalRandGen();

class TNextOIDGeneratorUUID
{
public:
    static void AssignNextOID(TOIDUuid &oid);
    /// The OID text of a random part and a seconds value, least significant bytes first.
    static QString FormatOID(quint32 random, quint32 seconds);
};

// OIDs and 64-bit integers.
qint64 HexOIDToInt64(const QString &oid);
QString Int64ToHexOID(qint64 value);
quint32 HexOIDHighPart(const QString &oid);
