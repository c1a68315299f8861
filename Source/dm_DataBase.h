#pragma once
// The database module: the connection of the persistence layer and the schema check.
#include <QObject>

class TdmDataBase : public QObject
{
    Q_OBJECT
public:
    explicit TdmDataBase(QObject *owner = nullptr);
    ~TdmDataBase() override;

    /// Connects layer "IBX" to the configured database; raises on failure.
    void Connect();
    void Disconnect();
    /// The schema version in DBEXTRA; 0 when it cannot be read.
    int GetDBVersion() const;
    /// False when the database is not of the version this program works with.
    bool DBVersionOk() const;
};

inline constexpr auto WrongDBVersionMessage =
    "Die Datenbank ist mit dieser Version des Programms nicht lauffähig.\n"
    "Wenden Sie sich bitte an den Administrator.\n\nDas Programm wird beendet...";
