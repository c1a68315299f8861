#pragma once
// The rows of one table by OID: the working list of the exchange-file import.
#include "Models/u_CustomObjects.h"

class TDBItemState : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(QString ExportOption READ ExportOption WRITE SetExportOption)
public:
    Q_INVOKABLE explicit TDBItemState(QObject *owner = nullptr)
        : TPerObjAbs(owner)
    {
    }
    void SetOIDAsString(const QString &text) { OID().SetAsString(text); }
    const QString &ExportOption() const { return FExportOption; }
    void SetExportOption(const QString &value) { FExportOption = value; }

private:
    QString FExportOption;
};

class TDBItemStateList : public TPerObjList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDBItemStateList(QObject *owner = nullptr)
        : TPerObjList(owner)
    {
    }
    TDBItemState *Items(int index) const { return ItemAs<TDBItemState>(index); }
    /// The table whose rows are read; a program constant.
    const QString &TableName() const { return FTableName; }
    void SetTableName(const QString &value) { FTableName = value; }

private:
    QString FTableName;
};
