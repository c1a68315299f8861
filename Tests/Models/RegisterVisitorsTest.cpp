// The visitors that the program registers: a run counts as a read only when every visitor of it
// reads, so a visitor of the reading kind must only read.
#include "DatabaseFixture.h"

#include "Models/u_RegisterVisitors.h"
#include "Platform/Persistence/ClassRegistry.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Persistence/tiPtnVisMgr.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

class RegisteredVisitors : public DatabaseFixture
{
};

// Every reading visitor, over an object of every registered class in every state it accepts,
// sets a statement that only reads: a select, or a select from a procedure that answers rows.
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
        for (const TVisitorClass *visitorClass : visitors.VisitorClasses(group))
            if (dynamic_cast<TVisOwnedQrySelect *>(visitorClass->Create().get()))
                readers.insert(visitorClass);
    int checked = 0;
    for (const QMetaObject *cls : RegisteredPerObjClasses()) {
        for (const TPerObjectState state : { posEmpty, posPK, posCreate, posUpdate, posDelete, posClean }) {
            for (const TVisitorClass *visitorClass : std::as_const(readers)) {
                std::unique_ptr<TPerObjAbs> object(CreatePerObj(QString::fromLatin1(cls->className())));
                if (!object)
                    continue;
                object->SetObjectState(state);
                const std::unique_ptr<TVisitorAbs> visitor = visitorClass->Create();
                auto *reader = static_cast<TVisOwnedQrySelect *>(visitor.get());
                reader->SetVisited(object.get());
                if (!reader->AcceptVisitor())
                    continue;
                SCOPED_TRACE(visitorClass->Name.toStdString() + " on " + cls->className());
                TFbTransaction transaction(db);
                reader->Attach(&db, &transaction);
                const auto detach = qScopeGuard([&] { reader->Detach(); });
                reader->Init();
                EXPECT_TRUE(reads.match(reader->Query().SQLText()).hasMatch())
                    << reader->Query().SQLText().toStdString();
                ++checked;
            }
        }
    }
    EXPECT_GE(checked, 25);
    db.Disconnect();
}

} // namespace
