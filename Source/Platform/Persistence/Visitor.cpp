#include "Platform/Persistence/Visitor.h"

#include "Platform/Persistence/Log.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <cxxabi.h>

QString DemangledTypeName(const char *mangled)
{
    int status = 0;
    char *name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString result = QString::fromLatin1(status == 0 && name ? name : mangled);
    std::free(name);
    // visitors live in anonymous namespaces of their units: the class name is the last part
    const qsizetype colons = result.lastIndexOf(QStringLiteral("::"));
    return colons < 0 ? result : result.mid(colons + 2);
}

// --- errors ---------------------------------------------------------------------------

QString EVisitorError::FormattedText() const
{
    return QStringLiteral("* * * Message * * *\n%1\n* * * End Message * * *\n* * * Call Stack * * *\n%2\n"
                          "* * * End Call Stack * * *")
        .arg(Message(), FCallStack.join(u'\n'));
}

void EVisitorError::Rethrow(const QString &context, const QString &detail)
{
    QString entry = context;
    if (!detail.isEmpty())
        entry += u'\n' + detail;
    try {
        throw;
    } catch (const EVisitorError &e) {
        QStringList stack = e.CallStack();
        stack << entry;
        throw EVisitorError(e.Message(), stack);
    } catch (const Exception &e) {
        QStringList stack;
        if (!e.Context().isEmpty())
            stack << e.Context();
        stack << entry;
        throw EVisitorError(e.Message(), stack);
    } catch (const std::exception &e) {
        throw EVisitorError(QString::fromLocal8Bit(e.what()), QStringList { entry });
    }
}

// --- visitors -----------------------------------------------------------------------------

TVisitorAbs::~TVisitorAbs() = default;

void TVisitorAbs::RememberVisited(TPerObjAbs *visited)
{
    FVisited = visited;
    if (AcceptVisitor())
        FAccepted.push_back(visited);
}

void TVisitorAbs::Execute(TPerObjAbs *visited)
{
    RememberVisited(visited);
}

void TVisitorAbs::Final()
{
    if (!FVisited)
        return;
    switch (FVisited->ObjectState()) {
    case posDelete:
        FVisited->SetObjectState(posDeleted);
        break;
    case posDeleted:
        break;
    default:
        FVisited->SetObjectState(posClean);
    }
}

void TtiPerObjVisitor::Attach(TFbDatabase *database, TFbTransaction *transaction)
{
    FDatabase = database;
    FTransaction = transaction;
    FQuery = std::make_unique<TFbQuery>(*database, *transaction);
}

void TtiPerObjVisitor::Detach()
{
    FQuery.reset();
    FDatabase = nullptr;
    FTransaction = nullptr;
}

TFbDatabase &TtiPerObjVisitor::Database() const
{
    if (!FDatabase)
        throw EDatabaseError(QStringLiteral("DBConnection not set in %1").arg(ClassName()));
    return *FDatabase;
}

TFbTransaction &TtiPerObjVisitor::Transaction() const
{
    Database();
    return *FTransaction;
}

TFbQuery &TtiPerObjVisitor::Query() const
{
    Database();
    return *FQuery;
}

void TtiPerObjVisitor::MapRowToObject()
{
    throw EDatabaseError(
        QStringLiteral("MapRowToObject has not been overridden in the concrete: %1").arg(ClassName()));
}

void TtiPerObjVisitor::RaiseWithDetails(const QString &operation) const
{
    const TPerObjAbs *v = Visited();
    QString detail;
    if (v)
        detail
            = QStringLiteral("Visited:        %1\n  OID:          %2\n  ObjectState:  %3\n  DatabaseName: %4")
                  .arg(v->ClassName(), v->OID().AsString(), v->ObjectStateAsString(),
                      FDatabase ? FDatabase->DatabaseName() : QString());
    EVisitorError::Rethrow(ClassName() + u'.' + operation, detail);
}

void TVisOwnedQrySelect::OpenQuery()
{
    Query().Open();
}

void TVisOwnedQrySelect::Execute(TPerObjAbs *visited)
{
    RememberVisited(visited);
    try {
        if (!AcceptVisitor())
            return;
        Database();
        QElapsedTimer timer;
        timer.start();
        {
            const auto close = qScopeGuard([this] { Query().Close(); });
            Init();
            SetupParams();
            OpenQuery();
            while (!Query().Eof() && FContinueScan) {
                MapRowToObject();
                Query().Next();
            }
        }
        Log(QStringLiteral("%1: %2 ms").arg(ClassName()).arg(timer.elapsed()), TLogSeverity::QueryTiming);
    } catch (...) {
        RaiseWithDetails(QStringLiteral("Execute"));
    }
}

void TVisOwnedQryUpdate::Execute(TPerObjAbs *visited)
{
    RememberVisited(visited);
    try {
        if (!AcceptVisitor())
            return;
        Database();
        QElapsedTimer timer;
        timer.start();
        if (visited && visited->ObjectState() == posCreate && visited->OID().IsNull())
            visited->OID().GetNextValue();
        Init();
        SetupParams();
        Query().ExecSQL();
        Log(QStringLiteral("%1: %2 ms").arg(ClassName()).arg(timer.elapsed()), TLogSeverity::QueryTiming);
    } catch (...) {
        RaiseWithDetails(QStringLiteral("Execute"));
    }
}
