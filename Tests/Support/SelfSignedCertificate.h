#pragma once
#include <QString>

enum class TCertificateKey { Rsa, Ec };

/// A self-signed certificate for 127.0.0.1 and its key (RSA 2048 or EC P-256), valid for a day,
/// as PEM files.
bool MakeSelfSignedCertificate(
    const QString &certFile, const QString &keyFile, TCertificateKey keyType = TCertificateKey::Rsa);
