#pragma once
#include <QString>

/// A self-signed certificate for 127.0.0.1 and its RSA key, valid for a day, as PEM files.
bool MakeSelfSignedCertificate(const QString &certFile, const QString &keyFile);
