// Master records (instructors, examiners, vehicles, topics, accounts, guides, print alignments,
// price lists, training types) are deleted only while nothing names them, also while another
// workstation saves a record naming one: the save holds the master row until its commit, the
// delete takes the same row and counts the names again. On the embedded engine and on the
// Firebird server of scripts/ci-firebird-server.sh (Workstations.h).
#include "Workstations.h"

#include "Core/u_Utilities.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_BerichtBOM.h"
#include "Models/u_BuchkontoBOM.h"
#include "Models/u_BuchungBOM.h"
#include "Models/u_DruckausrichtungBOM.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_FahrprueferBOM.h"
#include "Models/u_FahrzeugBOM.h"
#include "Models/u_KontoBOM.h"
#include "Models/u_LeitfadenBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_MandantBOM.h"
#include "Models/u_MasterRowUses.h"
#include "Models/u_Preis_PreislisteBOM.h"
#include "Models/u_TheoriethemaBOM.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/ClassRegistry.h"
#include "Platform/Persistence/MasterRowUse.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Persistence/tiPtnVisMgr.h"

#include <QMetaProperty>
#include <QRegularExpression>
#include <QScopeGuard>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const QString Ausbildung1 = u"BBBBBBBBBBBB0001"_s;
const TDateTime Montag = EncodeDate(2026, 12, 14);

template <class T> std::unique_ptr<TCustomDBObject> saved(const char *textProperty)
{
    auto o = std::make_unique<T>();
    o->setProperty(textProperty, u"Sommer"_s);
    o->Save();
    return o;
}

void saveLesson(const char *property, const QString &oid)
{
    TPraxisfahrstunde f;
    f.SetAusbildungOID(Ausbildung1);
    f.SetDatum(Montag);
    f.SetDauer(45);
    f.setProperty(property, oid);
    f.Save();
}

void saveBooking(const char *property, const QString &oid)
{
    TBuchung b;
    b.SetBelegdatum(Montag);
    b.SetBuchungskreis(u"RE"_s);
    b.SetBuchungstext(u"Zahlung Grundbetrag"_s);
    b.setProperty(property, oid);
    b.Save();
}

void saveTraining(const char *property, const QString &oid)
{
    TAusbildung a;
    a.SetOIDAsString(Ausbildung1);
    a.Read();
    a.setProperty(property, oid);
    a.Save();
}

// A master record, and a record that names it, saved through the program's save path.
struct TMasterCase
{
    const char *name;
    const char *master; // its table
    const char *textProperty; // set to "Sommer" when made, renamed after a refused delete
    std::function<std::unique_ptr<TCustomDBObject>()> make;
    std::function<void(const QString &oid)> nameIt;
    const char *table; // where nameIt stores the name
    const char *column;
    const char16_t *what = nullptr; // the refusal's words for the two named by trainings
};

const TMasterCase Masters[] = {
    { "an instructor by a lesson", "FAHRLEHRER", "Nachname", [] { return saved<TFahrlehrer>("Nachname"); },
        [](const QString &oid) { saveLesson("FahrlehrerOID", oid); }, "PRAXISFAHRSTUNDE", "FAHRLEHRER_OID" },
    { "an examiner by an exam", "FAHRPRUEFER", "Nachname", [] { return saved<TFahrpruefer>("Nachname"); },
        [](const QString &oid) {
            TPruefungstermin p;
            p.SetAusbildungOID(Ausbildung1);
            p.SetFahrprueferOID(oid);
            p.SetDatum(Montag);
            p.Save();
        },
        "PRUEFUNGSTERMIN", "FAHRPRUEFER_OID" },
    { "a vehicle by a lesson", "FAHRZEUG", "Bezeichnung", [] { return saved<TFahrzeug>("Bezeichnung"); },
        [](const QString &oid) { saveLesson("FahrzeugOID", oid); }, "PRAXISFAHRSTUNDE", "FAHRZEUG_OID" },
    { "a topic by a theory lesson", "THEORIETHEMA", "Thema", [] { return saved<TTheoriethema>("Thema"); },
        [](const QString &oid) {
            TTheorieunterricht t;
            t.SetAusbildungOID(Ausbildung1);
            t.SetTheoriethemaOID(oid);
            t.SetDatum(Montag);
            t.SetDauer(90);
            t.Save();
        },
        "THEORIEUNTERRICHT", "EIGENES_THEORIETHEMA_OID" },
    { "an account by a booking", "KONTO", "Kontoname", [] { return saved<TKonto>("Kontoname"); },
        [](const QString &oid) { saveBooking("GegenkontoOID", oid); }, "JOURNAL", "GEGENKONTO_OID" },
    { "a ledger account by a booking", "BUCHKONTO", "Name", [] { return saved<TBuchkonto>("Name"); },
        [](const QString &oid) { saveBooking("BuchkontoOID", oid); }, "JOURNAL", "BUCHKONTO_OID" },
    { "a client by a booking", "MANDANT", "Name", [] { return saved<TMandant>("Name"); },
        [](const QString &oid) { saveBooking("MandantOID", oid); }, "JOURNAL", "MANDANT_OID" },
    { "a guide by a ticked-off point", "LEITFADEN", "Name", [] { return saved<TLeitfaden>("Name"); },
        [](const QString &oid) {
            TLeitfadenPunkt p;
            p.SetLeitfadenOID(oid);
            p.SetLeitfadenPunktOID(u"00000000000000P1"_s);
            p.SetAusbildungOID(Ausbildung1);
            p.SetDatum(Montag);
            p.Save();
        },
        "LEITFADENPUNKT", "LEITFADEN_OID" },
    { "a print alignment by a report", "DRUCKAUSRICHTUNG", "Name",
        [] { return saved<TDruckausrichtung>("Name"); },
        [](const QString &oid) {
            TBericht b;
            b.SetBerichtRID(99001);
            b.SetName(u"Quittung"_s);
            b.SetDruckausrichtungOID(oid);
            b.Save();
        },
        "BERICHT", "EIGENE_DRUCKAUSRICHTUNG_OID" },
    { "a price list by a training changed", "PREIS_PREISLISTE", "Name",
        [] { return saved<TPreisliste>("Name"); },
        [](const QString &oid) { saveTraining("PreislisteOID", oid); }, "AUSBILDUNG", "PREISLISTE_OID",
        u"der Preisliste" },
    { "a training type by a training changed", "AUSBILDUNGSART", "Name",
        [] { return saved<TAusbildungsart>("Name"); },
        [](const QString &oid) { saveTraining("AusbildungsartOID", oid); }, "AUSBILDUNG",
        "AUSBILDUNGSART_OID", u"der Ausbildungsart" },
};

/// The refusal of the delete of c's master when nameIt stored one name.
QString usedMessage(const TMasterCase &c)
{
    if (c.what)
        return UsedMeanwhileMessage(QString::fromUtf16(c.what));
    const TMasterKind &kind = MasterKindOf(QLatin1String(c.master));
    QList<qint64> counts;
    for (const TNamingTable &use : kind.Uses)
        counts << (use.Table == QLatin1String(c.table) && use.Field == QLatin1String(c.column) ? 1 : 0);
    return MasterUsedMeanwhileMessage(kind, MasterUseLines(kind, counts));
}

QString goneMessage(const char *master)
{
    const QList<TMasterRowUse> uses = MasterRowUsesOf(QLatin1String(master));
    return uses.isEmpty() ? QString() : uses.first().GoneMessage;
}

class MasterRowUse : public TwoWorkstationsFixture
{
protected:
    void SetUp() override
    {
        TwoWorkstationsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Other(u"insert into AUSBILDUNG (OID) values (:OID)"_s, Ausbildung1);
    }

    QString namesOf(const TMasterCase &c, const QString &oid)
    {
        return Value(
            u"select count(*) from %1 where %2 = :OID"_s.arg(QLatin1String(c.table), QLatin1String(c.column)),
            oid);
    }
    QString rowsOf(const TMasterCase &c, const QString &oid)
    {
        return Value(u"select count(*) from %1 where OID = :OID"_s.arg(QLatin1String(c.master)), oid);
    }
};

// The delete is decided on nothing naming the master record; meanwhile the other workstation
// saves a record naming it, committed before the delete or still open while the delete waits for
// the master row. The delete deletes nothing and names the use; the record stays, and the
// deleting workstation's copy of the master record is still current for an edit.
TEST_P(MasterRowUse, ADeleteDecidedOnNothingNamingItKeepsARecordSavedWithItMeanwhile)
{
    for (const TMasterCase &c : Masters) {
        for (const bool stillOpen : { false, true }) {
            SCOPED_TRACE(std::string(c.name) + (stillOpen ? ", still saving" : ", stored"));
            const std::unique_ptr<TCustomDBObject> mine = c.make();
            const QString oid = mine->OIDAsString();
            ASSERT_TRUE(CanDeleteMaster(QLatin1String(c.master), oid, false));

            QString otherMessage;
            std::thread other = SaveMeanwhile(
                stillOpen, [&] { c.nameIt(oid); }, otherMessage);
            mine->SetDeleted(true);
            EXPECT_EQ(MessageOf([&] { mine->Save(); }), usedMessage(c));
            other.join();
            EXPECT_EQ(otherMessage, QString());
            EXPECT_EQ(rowsOf(c, oid), u"1"_s);
            EXPECT_EQ(namesOf(c, oid), u"1"_s);
            EXPECT_FALSE(CanDeleteMaster(QLatin1String(c.master), oid, false));

            mine->SetObjectState(posClean);
            mine->setProperty(c.textProperty, u"Winter"_s);
            mine->SetDirty(true);
            mine->Save();
            EXPECT_EQ(Value(u"select %1 from %2 where OID = :OID"_s.arg(
                                QString::fromLatin1(c.textProperty).toUpper(), QLatin1String(c.master)),
                          oid),
                u"Winter"_s);
        }
    }
}

// The master record is deleted first, committed or still open while the other workstation saves
// a record naming it, chosen before the delete (the save waits for the delete's row). The save is
// refused in German and writes nothing.
TEST_P(MasterRowUse, ARecordNamingAMasterRecordDeletedMeanwhileIsRefused)
{
    for (const TMasterCase &c : Masters) {
        for (const bool stillOpen : { false, true }) {
            SCOPED_TRACE(std::string(c.name) + (stillOpen ? ", still deleting" : ", deleted"));
            const std::unique_ptr<TCustomDBObject> mine = c.make();
            const QString oid = mine->OIDAsString();
            const QString all = u"select count(*) from %1"_s.arg(QLatin1String(c.table));
            const QString before = Value(all);

            std::optional<TVisitorBatch> open;
            if (stillOpen)
                open.emplace();
            mine->SetDeleted(true);
            mine->Save();
            QString message;
            std::thread other([&] { message = MessageOf([&] { c.nameIt(oid); }); });
            if (open) {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                open->Commit();
            }
            other.join();
            EXPECT_EQ(rowsOf(c, oid), u"0"_s);
            EXPECT_EQ(message, goneMessage(c.master));
            EXPECT_TRUE(message.contains(u"wurde inzwischen an einem anderen Arbeitsplatz gelöscht"_s));
            EXPECT_EQ(namesOf(c, oid), u"0"_s);
            EXPECT_EQ(Value(all), before);
        }
    }
}

// Every write visitor of every registered class, new and changed, whose statement writes a
// column that names a master row, asks for that row's lock: the property holds for every save
// path, not only for those tried above.
TEST_P(MasterRowUse, EveryWriteThatNamesAMasterRowLocksIt)
{
    const QString named = u"EEEEEEEEEEEE0001"_s;
    QHash<QString, QStringList> columnsOf; // naming table → its naming columns
    QHash<QString, QString> masterOf; // "TABLE.COLUMN" → master table
    for (const TMasterKind &kind : MasterKinds()) {
        Other(u"insert into %1 (OID) values (:OID)"_s.arg(kind.Master), named);
        for (const TNamingTable &use : kind.Uses) {
            columnsOf[use.Table] << use.Field;
            masterOf[use.Table + u'.' + use.Field] = kind.Master;
        }
    }
    Other(u"insert into AUSBILDUNG (OID) values (:OID)"_s, named);

    static const QRegularExpression writes(u"^\\s*(insert\\s+into|update)\\s+\"?([A-Za-z_][\\w$]*)"_s,
        QRegularExpression::CaseInsensitiveOption);
    TtiVisMgr &visitors = gTIPerMgr().VisMgr();
    QList<const TVisitorClass *> writers;
    for (const QString &group : visitors.GroupNames())
        for (const TVisitorClass *visitorClass : visitors.VisitorClasses(group)) {
            const std::unique_ptr<TVisitorAbs> visitor = visitorClass->Create();
            if (dynamic_cast<TVisOwnedQryUpdate *>(visitor.get()) && !writers.contains(visitorClass))
                writers << visitorClass;
        }
    int checked = 0;
    for (const QMetaObject *cls : RegisteredPerObjClasses()) {
        for (const TPerObjectState state : { posCreate, posUpdate }) {
            std::unique_ptr<TPerObjAbs> object(CreatePerObj(QString::fromLatin1(cls->className())));
            if (!object)
                continue;
            for (int i = 0; i < cls->propertyCount(); ++i) {
                const QMetaProperty p = cls->property(i);
                if (p.isWritable() && p.typeId() == QMetaType::QString
                    && QString::fromLatin1(p.name()).endsWith(u"OID"_s))
                    p.write(object.get(), named);
            }
            object->OID().SetAsString(u"EEEEEEEEEEEE0002"_s);
            object->SetObjectState(state);
            for (const TVisitorClass *visitorClass : std::as_const(writers)) {
                const std::unique_ptr<TVisitorAbs> visitor = visitorClass->Create();
                auto *write = static_cast<TVisOwnedQryUpdate *>(visitor.get());
                write->SetVisited(object.get());
                const bool accepted = write->AcceptVisitor();
                write->SetVisited(nullptr);
                if (!accepted)
                    continue;
                SCOPED_TRACE(visitorClass->Name.toStdString() + " on "
                    + (state == posCreate ? "a new " : "a changed ") + cls->className());
                TFbTransaction transaction(OtherConnection());
                write->Attach(&OtherConnection(), &transaction);
                const auto detach = qScopeGuard([&] { write->Detach(); });
                write->SetVisited(object.get());
                write->Init();
                const QString sql = write->Query().SQLText();
                write->SetVisited(nullptr);
                const QRegularExpressionMatch m = writes.match(sql);
                const QString table = m.captured(2).toUpper();
                if (!m.hasMatch() || !columnsOf.contains(table))
                    continue;
                QStringList expected;
                for (const QString &column : columnsOf.value(table))
                    if (sql.contains(QRegularExpression(
                            u"\\b%1\\b"_s.arg(column), QRegularExpression::CaseInsensitiveOption)))
                        expected << masterOf.value(table + u'.' + column);
                if (expected.isEmpty())
                    continue;
                write->RequestRowLocksOf(object.get());
                transaction.RowLocks().TakeRequested();
                for (const QString &master : std::as_const(expected))
                    EXPECT_TRUE(transaction.RowLocks().Holds(master, named)) << master.toStdString();
                ++checked;
            }
        }
    }
    // lessons, theory lessons, exams, planned lessons, guide marks, bookings, reports, trainings
    EXPECT_GE(checked, 8);
}

} // namespace

INSTANTIATE_TWO_WORKSTATIONS(MasterRowUse);
