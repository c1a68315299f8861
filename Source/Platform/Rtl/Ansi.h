#pragma once
// Windows-1252, the code page of stored byte texts (streams, digests, layouts).
// Qt 6 carries no such codec without ICU, so the table is our own.
#include <QByteArray>
#include <QString>

/// Characters without a Windows-1252 byte become '?'.
QByteArray ToAnsi(const QString &text);
QString FromAnsi(const QByteArray &bytes);
/// True when every character of text has a Windows-1252 byte.
bool IsAnsiRepresentable(const QString &text);
