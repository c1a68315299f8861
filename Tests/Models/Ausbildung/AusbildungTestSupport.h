#pragma once
// Shared helpers of the training-area tests.
#include "Core/u_Options.h"
#include "DataModules/dm_DataBase.h"
#include "DatabaseFixture.h"
#include "Platform/Rtl/DateTime.h"

#include <QMetaProperty>
#include <QStringList>
#include <memory>

/// The published property names a class declares beyond base, in declaration order.
inline QStringList DeclaredProperties(const QMetaObject &cls, const QMetaObject &base)
{
    QStringList names;
    for (int i = base.propertyCount(); i < cls.propertyCount(); ++i)
        names << QString::fromLatin1(cls.property(i).name());
    return names;
}

/// A database per test, a fresh database module with its cached lists, and a fixed clock.
class AusbildungFixture : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        SetClock([] { return EncodeDateTime(2024, 3, 15, 10, 30); });
        FModule = std::make_unique<TdmDataBase>();
    }
    void TearDown() override
    {
        FModule.reset();
        SetClock({});
        DatabaseFixture::TearDown();
    }
    TdmDataBase &Module() { return *FModule; }

private:
    std::unique_ptr<TdmDataBase> FModule;
};
