// The visitors that the program registers: a run counts as a read only when every visitor of it
// reads, so a visitor of the reading kind must only read.
#include "DatabaseFixture.h"

#include "Models/Helper/u_DBHelper.h"
#include "Models/u_RegisterVisitors.h"
#include "Platform/Persistence/ClassRegistry.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Persistence/tiPtnVisMgr.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

class RegisteredVisitors : public DatabaseFixture
{
};

// Every reading visitor, over an object of every registered class in every state it accepts and
// over the helpers that run their own statements, sets a statement that only reads: a select, or
// a select from a procedure that answers rows.
TEST_F(RegisteredVisitors, EveryVisitorOfTheReadingKindOnlyReads)
{
    RegisterAllVisitors();
    TFbDatabase db;
    db.Connect({ DatabaseName(), u"SYSDBA"_s, {} });
    static const QRegularExpression reads(
        u"^\\s*(select|with)\\s"_s, QRegularExpression::CaseInsensitiveOption);
    TtiVisMgr &visitors = gTIPerMgr().VisMgr();
    QSet<const TVisitorClass *> readers;
    for (const QString &group : visitors.GroupNames())
        // not the program's: groups that other suites of the process register for themselves
        if (!group.startsWith(u"TEST_"_s))
            for (const TVisitorClass *visitorClass : visitors.VisitorClasses(group))
                if (dynamic_cast<TVisOwnedQrySelect *>(visitorClass->Create().get()))
                    readers.insert(visitorClass);
    std::vector<std::unique_ptr<TPerObjAbs>> objects;
    for (const QMetaObject *cls : RegisteredPerObjClasses()) {
        for (const TPerObjectState state : { posEmpty, posPK, posCreate, posUpdate, posDelete, posClean }) {
            std::unique_ptr<TPerObjAbs> object(CreatePerObj(QString::fromLatin1(cls->className())));
            if (!object)
                continue;
            object->SetObjectState(state);
            objects.push_back(std::move(object));
        }
    }
    const QString oid = u"A000000000000001"_s;
    objects.push_back(std::make_unique<THelperUpdateAktiv>(u"FAHRLEHRER"_s, false, oid));
    objects.push_back(std::make_unique<THelperRowCount>(u"FAHRLEHRER"_s, oid, u"OID"_s));
    objects.push_back(std::make_unique<THelperMaxResult>(u"FAHRLEHRER"_s, u"IDXNUMMER"_s));
    int checked = 0;
    bool helperSeen = false;
    for (const auto &object : objects) {
        for (const TVisitorClass *visitorClass : std::as_const(readers)) {
            const std::unique_ptr<TVisitorAbs> visitor = visitorClass->Create();
            auto *reader = static_cast<TVisOwnedQrySelect *>(visitor.get());
            reader->SetVisited(object.get());
            if (!reader->AcceptVisitor())
                continue;
            SCOPED_TRACE(visitorClass->Name.toStdString() + " on " + object->metaObject()->className());
            TFbTransaction transaction(db);
            reader->Attach(&db, &transaction);
            const auto detach = qScopeGuard([&] { reader->Detach(); });
            reader->Init();
            EXPECT_TRUE(reads.match(reader->Query().SQLText()).hasMatch())
                << reader->Query().SQLText().toStdString();
            ++checked;
            helperSeen = helperSeen || qobject_cast<const TCustomHelper *>(object.get());
        }
    }
    EXPECT_GE(checked, 25);
    EXPECT_TRUE(helperSeen);
    db.Disconnect();
}

} // namespace
