#pragma once
// The peer of the screens' reads: one attachment, one transaction per read with the program's
// read settings, the rows of a select read straight through the Firebird client into plain
// values by the message's own layout, without business objects, names or conversions beyond
// the column's own type. The values stay in a RawRows that the caller keeps, as the program
// keeps its objects, and frees outside the timing.
#include "Common/RawAttach.h"

#include <QString>
#include <QVariant>
#include <cstring>
#include <firebird/Interface.h>
#include <vector>

namespace Bench {

struct RawValue
{
    bool Null = true;
    qint64 Integer = 0; // integers, and NUMERIC as their unscaled value
    double Number = 0; // floating point, dates and times as day numbers
    QString Text; // texts and text blobs
};

/// The values of the rows read, one after the other. Clear frees them and keeps the storage,
/// so that repeated reads of the same size fill it without growing it.
struct RawRows
{
    std::vector<RawValue> Values;
    void Clear() { Values.clear(); }
};

class RawClient
{
public:
    explicit RawClient(const QString &database) { FAttachment = RawAttach(FStatus, database); }
    ~RawClient()
    {
        FAttachment->detach(&FStatus);
        FStatus.dispose();
    }
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    /// Reads every row of sql, its parameters given in order (texts and integers), appending
    /// its values to into; returns the number of rows. expectedRows sizes into's storage once.
    std::size_t Read(
        RawRows &into, const char *sql, const QVariantList &params = {}, std::size_t expectedRows = 0)
    {
        using namespace Firebird;
        ITransaction *tra = RawTransaction(FStatus, FAttachment, RawIsolation::Snapshot);
        IStatement *stmt
            = FAttachment->prepare(&FStatus, tra, 0, sql, 3, IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata *in = stmt->getInputMetadata(&FStatus);
        std::vector<unsigned char> input(in->getMessageLength(&FStatus));
        for (unsigned i = 0; i < in->getCount(&FStatus) && i < unsigned(params.size()); ++i)
            setParam(in, i, params.at(int(i)), input.data());
        IMessageMetadata *out = stmt->getOutputMetadata(&FStatus);
        const unsigned count = out->getCount(&FStatus);
        std::vector<unsigned> types(count), offsets(count), nulls(count), lengths(count);
        for (unsigned i = 0; i < count; ++i) {
            types[i] = out->getType(&FStatus, i) & ~1u;
            offsets[i] = out->getOffset(&FStatus, i);
            nulls[i] = out->getNullOffset(&FStatus, i);
            lengths[i] = out->getLength(&FStatus, i);
        }
        std::vector<unsigned char> buffer(out->getMessageLength(&FStatus));
        IResultSet *rs = stmt->openCursor(&FStatus, tra, in, input.empty() ? nullptr : input.data(), out, 0);
        std::vector<RawValue> &values = into.Values;
        values.reserve(values.size() + expectedRows * count);
        std::size_t rows = 0;
        const unsigned char *b = buffer.data();
        while (rs->fetchNext(&FStatus, buffer.data()) == IStatus::RESULT_OK) {
            ++rows;
            for (unsigned i = 0; i < count; ++i) {
                RawValue &v = values.emplace_back();
                v.Null = *reinterpret_cast<const short *>(b + nulls[i]) != 0;
                if (!v.Null)
                    readValue(tra, types[i], b + offsets[i], lengths[i], v);
            }
        }
        rs->close(&FStatus);
        out->release();
        in->release();
        stmt->free(&FStatus);
        tra->commit(&FStatus);
        return rows;
    }

private:
    void setParam(Firebird::IMessageMetadata *in, unsigned i, const QVariant &value, unsigned char *message)
    {
        unsigned char *data = message + in->getOffset(&FStatus, i);
        *reinterpret_cast<short *>(message + in->getNullOffset(&FStatus, i)) = 0;
        switch (in->getType(&FStatus, i) & ~1u) {
        case SQL_TEXT: {
            const QByteArray text = value.toString().toUtf8();
            std::memset(data, ' ', in->getLength(&FStatus, i));
            std::memcpy(
                data, text.constData(), std::min<std::size_t>(text.size(), in->getLength(&FStatus, i)));
            break;
        }
        case SQL_VARYING: {
            const QByteArray text = value.toString().toUtf8();
            const auto length = static_cast<unsigned short>(text.size());
            std::memcpy(data, &length, sizeof length);
            std::memcpy(data + 2, text.constData(), length);
            break;
        }
        case SQL_SHORT: {
            const auto v = static_cast<short>(value.toInt());
            std::memcpy(data, &v, sizeof v);
            break;
        }
        case SQL_LONG: {
            const auto v = static_cast<int>(value.toInt());
            std::memcpy(data, &v, sizeof v);
            break;
        }
        default: {
            const qint64 v = value.toLongLong();
            std::memcpy(data, &v, sizeof v);
        }
        }
    }

    void readValue(
        Firebird::ITransaction *tra, unsigned type, const unsigned char *data, unsigned length, RawValue &v)
    {
        switch (type) {
        case SQL_TEXT:
            v.Text = QString::fromUtf8(reinterpret_cast<const char *>(data), length);
            break;
        case SQL_VARYING: {
            unsigned short size;
            std::memcpy(&size, data, sizeof size);
            v.Text = QString::fromUtf8(reinterpret_cast<const char *>(data + 2), size);
            break;
        }
        case SQL_SHORT: {
            short s;
            std::memcpy(&s, data, sizeof s);
            v.Integer = s;
            break;
        }
        case SQL_LONG: {
            int l;
            std::memcpy(&l, data, sizeof l);
            v.Integer = l;
            break;
        }
        case SQL_INT64:
            std::memcpy(&v.Integer, data, sizeof v.Integer);
            break;
        case SQL_DOUBLE:
            std::memcpy(&v.Number, data, sizeof v.Number);
            break;
        case SQL_FLOAT: {
            float f;
            std::memcpy(&f, data, sizeof f);
            v.Number = f;
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts;
            std::memcpy(&ts, data, sizeof ts);
            v.Number = double(ts.timestamp_date) - 15018 + double(ts.timestamp_time) / 864000000.0;
            break;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE d;
            std::memcpy(&d, data, sizeof d);
            v.Number = double(d) - 15018;
            break;
        }
        case SQL_BLOB: {
            ISC_QUAD id;
            std::memcpy(&id, data, sizeof id);
            Firebird::IBlob *blob = FAttachment->openBlob(&FStatus, tra, &id, 0, nullptr);
            QByteArray bytes;
            char segment[16384];
            unsigned got = 0;
            for (;;) {
                const int result = blob->getSegment(&FStatus, sizeof segment, segment, &got);
                if (result != Firebird::IStatus::RESULT_OK && result != Firebird::IStatus::RESULT_SEGMENT)
                    break;
                bytes.append(segment, got);
            }
            blob->close(&FStatus);
            v.Text = QString::fromUtf8(bytes);
            break;
        }
        default:
            break;
        }
    }

    Firebird::ThrowStatusWrapper FStatus { Firebird::fb_get_master_interface()->getStatus() };
    Firebird::IAttachment *FAttachment = nullptr;
};

} // namespace Bench
