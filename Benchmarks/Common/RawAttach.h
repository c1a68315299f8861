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
