#pragma once
// The raw Firebird client's attachment, the peer of the benchmarks that measure our reads.
#include <QByteArray>
#include <QString>
#include <firebird/Interface.h>

/// An attachment of the raw client to a database file, as SYSDBA with UTF8 texts.
inline Firebird::IAttachment *RawAttach(Firebird::ThrowStatusWrapper &status, const QString &database)
{
    using namespace Firebird;
    IMaster *master = fb_get_master_interface();
    IProvider *provider = master->getDispatcher();
    IXpbBuilder *dpb = master->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&status, isc_dpb_user_name, "SYSDBA");
    dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
    const QByteArray path = database.toUtf8();
    IAttachment *attachment = provider->attachDatabase(
        &status, path.constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
    dpb->dispose();
    provider->release();
    return attachment;
}

/// A transaction with the settings of the program's reads (one snapshot, as the concurrency
/// check's reads see it) or of its writes (read committed); read-write, not waiting for locks.
enum class RawIsolation { Snapshot, ReadCommitted };

inline Firebird::ITransaction *RawTransaction(
    Firebird::ThrowStatusWrapper &status, Firebird::IAttachment *attachment, RawIsolation isolation)
{
    using namespace Firebird;
    IXpbBuilder *tpb
        = fb_get_master_interface()->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::TPB, nullptr, 0);
    tpb->insertTag(&status, isc_tpb_write);
    if (isolation == RawIsolation::Snapshot) {
        tpb->insertTag(&status, isc_tpb_concurrency);
    } else {
        tpb->insertTag(&status, isc_tpb_read_committed);
        tpb->insertTag(&status, isc_tpb_rec_version);
    }
    tpb->insertTag(&status, isc_tpb_nowait);
    ITransaction *transaction
        = attachment->startTransaction(&status, tpb->getBufferLength(&status), tpb->getBuffer(&status));
    tpb->dispose();
    return transaction;
}
