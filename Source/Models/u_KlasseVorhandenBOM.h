#pragma once
// The licence classes a learner already holds. They have no table: the list travels as
// one Base64 text inside the learner record.
#include "Platform/Persistence/PerObj.h"
#include "Platform/Rtl/DateTime.h"

class TComponentReader;
class TComponentWriter;

class TKlasseVorhanden : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(int Klasse READ Klasse WRITE SetKlasse)
    Q_PROPERTY(QString Behoerde READ Behoerde WRITE SetBehoerde)
    Q_PROPERTY(TDateTime ErteiltAm READ ErteiltAm WRITE SetErteiltAm)
    Q_PROPERTY(QString ListenNummer READ ListenNummer WRITE SetListenNummer)
    Q_PROPERTY(QString ScheinNummer READ ScheinNummer WRITE SetScheinNummer)
    Q_PROPERTY(TDateTime ProbezeitEnde READ ProbezeitEnde WRITE SetProbezeitEnde)
public:
    Q_INVOKABLE explicit TKlasseVorhanden(QObject *owner = nullptr);

    int Klasse() const { return FKlasse; }
    void SetKlasse(int v) { FKlasse = v; }
    const QString &Behoerde() const { return FBehoerde; }
    void SetBehoerde(const QString &v) { FBehoerde = v; }
    TDateTime ErteiltAm() const { return FErteiltAm; }
    void SetErteiltAm(TDateTime v) { FErteiltAm = v; }
    const QString &ListenNummer() const { return FListenNummer; }
    void SetListenNummer(const QString &v) { FListenNummer = v; }
    const QString &ScheinNummer() const { return FScheinNummer; }
    void SetScheinNummer(const QString &v) { FScheinNummer = v; }
    TDateTime ProbezeitEnde() const { return FProbezeitEnde; }
    void SetProbezeitEnde(TDateTime v) { FProbezeitEnde = v; }

    /// The six fields of one stream entry; nothing without reader or writer.
    void ReadFromReader(TComponentReader *reader);
    void WriteToWriter(TComponentWriter *writer) const;

private:
    int FKlasse = 0;
    QString FBehoerde;
    TDateTime FErteiltAm;
    QString FListenNummer;
    QString FScheinNummer;
    TDateTime FProbezeitEnde;
};

class TKlasseVorhandenList : public TPerObjList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKlasseVorhandenList(QObject *owner = nullptr)
        : TPerObjList(owner)
    {
    }
    TKlasseVorhanden *Items(int index) const { return ItemAs<TKlasseVorhanden>(index); }
    void Add(TKlasseVorhanden *item) { TPerObjList::Add(item); }
    /// Frees the items; the list becomes posEmpty.
    void Clear() override;

    /// The class set of the items; classes above 23 add nothing.
    int GetKlassen() const;
    TKlasseVorhanden *FindKlasse(int klasse) const;

    /// Leaves text as it is for an empty list, else the Base64 text of the stream.
    void SaveToString(QString &text) const;
    /// Nothing for an empty text; else the list is replaced by the stream's entries. A text
    /// whose stream does not start with the signature raises the stream-format error.
    void LoadFromString(const QString &text);
    void SaveToStream(QByteArray &stream) const;
    void LoadFromStream(const QByteArray &stream);
};
