#pragma once
// The one exception family of the program: a German message for the user and,
// where known, the name of the operation or visitor group for the log.
#include <QString>
#include <exception>

class Exception : public std::exception
{
public:
    explicit Exception(QString message, QString context = {});

    const QString &Message() const { return FMessage; }
    const QString &Context() const { return FContext; }
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QString FContext;
    QByteArray FUtf8;
};

/// A run of the persistence layer failed: read, save, query or connection.
class EDatabaseError : public Exception
{
public:
    using Exception::Exception;
};

/// Stored data that cannot be decoded (streams, settings values).
class EReadError : public Exception
{
public:
    using Exception::Exception;
};

/// A text that is not a number where one is expected.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};
