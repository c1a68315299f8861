// Databases of a process killed inside the commit of a DROP TABLE and of a CREATE TABLE, as the
// engine left them (made by killing isql-fb there and kept: the moment cannot be hit at will).
#include "Platform/Persistence/FbCutTableWork.h"
#include "Platform/Persistence/FbDatabase.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

class FbCutTableWork : public ::testing::Test
{
protected:
    /// The database Databases/<name>.fdb.z unpacked into the test's folder, attached.
    void Open(const QString &name)
    {
        ASSERT_TRUE(dir.isValid());
        QFile packed(
            QStringLiteral(LENZORA_SOURCE_DIR "/Tests/Platform/Persistence/Databases/") + name + u".fdb.z"_s);
        ASSERT_TRUE(packed.open(QIODevice::ReadOnly)) << name.toStdString();
        QFile file(dir.filePath(u"Daten.fdb"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(qUncompress(packed.readAll()));
        file.close();
        db.Connect({ file.fileName(), u"SYSDBA"_s, {} });
    }
    QStringList Tables()
    {
        return FbFirstColumn(db,
            u"select RDB$RELATION_NAME from RDB$RELATIONS where "
            "coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1"_s);
    }
    /// A table made now can be filled and read.
    void ExpectANewTableWorks()
    {
        {
            TFbTransaction t(db);
            t.ExecuteImmediate(u"create table NEU (NAME varchar(40))"_s);
            t.Commit();
        }
        db.FreePreparedStatements();
        {
            TFbTransaction t(db);
            t.ExecuteImmediate(u"insert into NEU (NAME) values ('Weiß')"_s);
            t.Commit();
        }
        EXPECT_EQ(FbFirstColumn(db, u"select NAME from NEU"_s), QStringList { u"Weiß"_s });
    }
    QTemporaryDir dir;
    TFbDatabase db;
};

} // namespace

TEST_F(FbCutTableWork, ATableWhoseDropWasCutOffIsDroppedUnread)
{
    Open(u"DropCutOff"_s);
    EXPECT_EQ(Tables(), (QStringList { u"AKT"_s, u"DBEXTRA"_s }));
    // a table with its pages is left, one that is not there is passed over
    EXPECT_EQ(FbDropTablesCutOff(db, { u"DBEXTRA"_s, u"FEHLT"_s, u"AKT"_s }), QStringList { u"AKT"_s });
    EXPECT_EQ(Tables(), QStringList { u"DBEXTRA"_s });
    EXPECT_EQ(FbFirstColumn(db, u"select V from DBEXTRA"_s), QStringList { u"1011"_s });
    EXPECT_EQ(FbDropTablesCutOff(db, { u"DBEXTRA"_s }), QStringList());
    ExpectANewTableWorks();
}

TEST_F(FbCutTableWork, TheNumberACutOffCreationLeftIsUsedUpBeforeTheNextCreation)
{
    Open(u"CreateCutOff"_s);
    EXPECT_EQ(FbSkipTableNumbersLeftOver(db), 1);
    EXPECT_EQ(Tables(), QStringList { u"DBEXTRA"_s }); // the placeholder is gone again
    EXPECT_EQ(FbSkipTableNumbersLeftOver(db), 0);
    ExpectANewTableWorks();
}

// A run killed between the placeholder's creation and its drop leaves it: the next run drops it.
TEST_F(FbCutTableWork, APlaceholderLeftByAKillIsDropped)
{
    Open(u"CreateCutOff"_s);
    {
        TFbTransaction t(db);
        t.ExecuteImmediate(u"create table LZ_NUMMER_1 (X integer)"_s);
        t.Commit();
    }
    EXPECT_EQ(FbSkipTableNumbersLeftOver(db), 0); // the placeholder took the number left over
    EXPECT_EQ(Tables(), QStringList { u"DBEXTRA"_s });
    ExpectANewTableWorks();
}

// What the repair is for: without it the table made next cannot be used.
TEST_F(FbCutTableWork, WithoutTheRepairTheNextTableCannotBeUsed)
{
    Open(u"CreateCutOff"_s);
    {
        TFbTransaction t(db);
        t.ExecuteImmediate(u"create table NEU (NAME varchar(40))"_s);
        t.Commit();
    }
    db.FreePreparedStatements();
    TFbTransaction t(db);
    EXPECT_THROW(t.ExecuteImmediate(u"insert into NEU (NAME) values ('Weiß')"_s), Exception);
}
