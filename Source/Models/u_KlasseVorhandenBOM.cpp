/*
 * Holds entries of a class with its authority, dates and numbers, and turns the list into a binary
 * stream or base64 text and back. The string methods wrap the stream methods, and each entry
 * writes and reads its own fields. The fields go out without names, so ReadFromReader and
 * WriteToWriter must keep the same order and types.
 */
#include "Models/u_KlasseVorhandenBOM.h"

#include "Platform/Rtl/ComponentStream.h"

#include <QScopeGuard>
#include <memory>

TKlasseVorhanden::TKlasseVorhanden(QObject *owner)
    : TPerObjAbs(owner)
    , FErteiltAm(DateOf(Today()))
    , FProbezeitEnde(DateOf(Today()))
{
}

void TKlasseVorhanden::ReadFromReader(TComponentReader *reader)
{
    if (!reader)
        return;
    FKlasse = static_cast<int>(reader->ReadInteger());
    FBehoerde = reader->ReadString();
    FErteiltAm = reader->ReadDate();
    FListenNummer = reader->ReadString();
    FScheinNummer = reader->ReadString();
    FProbezeitEnde = reader->ReadDate();
}

void TKlasseVorhanden::WriteToWriter(TComponentWriter *writer) const
{
    if (!writer)
        return;
    writer->WriteInteger(FKlasse);
    writer->WriteString(FBehoerde);
    writer->WriteDate(FErteiltAm);
    writer->WriteString(FListenNummer);
    writer->WriteString(FScheinNummer);
    writer->WriteDate(FProbezeitEnde);
}

void TKlasseVorhandenList::Clear()
{
    TPerObjList::Clear();
    SetObjectState(posEmpty);
}

int TKlasseVorhandenList::GetKlassen() const
{
    int klassen = 0;
    for (int i = 0; i < Count(); ++i) {
        const int k = Items(i)->Klasse();
        // The range keeps the shift within the int and leaves other classes out of the mask.
        // Classes 1 and 3 give 2 | 8 = 10; a class listed twice sets the same bit.
        if (k >= 0 && k <= 23)
            klassen |= 1 << k;
    }
    return klassen;
}

TKlasseVorhanden *TKlasseVorhandenList::FindKlasse(int klasse) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Klasse() == klasse)
            return Items(i);
    return nullptr;
}

void TKlasseVorhandenList::SaveToString(QString &text) const
{
    // An empty list leaves text untouched, so what the caller had in it stays.
    if (IsEmpty())
        return;
    QByteArray stream;
    SaveToStream(stream);
    text = EncodeBase64Lines(stream);
}

void TKlasseVorhandenList::LoadFromString(const QString &text)
{
    if (text.isEmpty())
        return;
    LoadFromStream(DecodeBase64Lenient(text));
}

void TKlasseVorhandenList::SaveToStream(QByteArray &stream) const
{
    TComponentWriter writer(stream);
    writer.WriteSignature();
    writer.WriteInteger(1);
    writer.WriteListBegin();
    // Writes the list end when the function is left, after the last entry and also when writing an
    // entry throws.
    const auto end = qScopeGuard([&] { writer.WriteListEnd(); });
    for (int i = 0; i < Count(); ++i)
        Items(i)->WriteToWriter(&writer);
}

void TKlasseVorhandenList::LoadFromStream(const QByteArray &stream)
{
    Clear();
    TComponentReader reader(stream);
    reader.ReadSignature();
    reader.ReadInteger(); // the format version: every version has the same six fields
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        // Owned here until its fields are read, so a read that throws frees the half-filled entry.
        auto item = std::make_unique<TKlasseVorhanden>();
        item->ReadFromReader(&reader);
        Add(item.release());
    }
    reader.ReadListEnd();
}
