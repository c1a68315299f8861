/*
 * Follows a change notice from a subject to its observers: the payload is set on the subject,
 * NotifyChange stores the kind and calls the attached observers, and the payload is cleared once
 * the walk ends. RecordingObserver copies what it can read during its call, and its hook lets a
 * test alter the subject or throw in the middle of a walk.
 */
#include "Core/u_ObserverManager.h"

#include <QObject>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// What an observer could read from the subject during one call; the pointers are borrowed, the OID
// is a copy.
struct Seen
{
    TCustomSubject *subject;
    ChangeKind kind;
    QObject *object;
    QString oid;
};

class RecordingObserver : public SubjectObserver
{
public:
    void SubjectChanged(TCustomSubject *subject) override
    {
        FSeen.push_back({ subject, subject->Kind(), subject->ChangedObject(), subject->OID() });
        // The hook runs after the entry is stored, so a hook that throws or detaches observers
        // does not lose the record. An unset std::function would throw when called, hence the
        // test.
        if (FOnChange)
            FOnChange();
    }
    std::vector<Seen> FSeen;
    std::function<void()> FOnChange;
};

} // namespace

TEST(ObserverManager, ObserversHearTheKindObjectAndOIDInAttachmentOrder)
{
    TObserverManager manager;
    TSubjectFahrschueler *subject = manager.SubjectFahrschueler();
    RecordingObserver frame, dialog;
    // FSeen belongs to one observer and can't show who was called first; this shared list can.
    std::vector<const RecordingObserver *> order;
    frame.FOnChange = [&] { order.push_back(&frame); };
    dialog.FOnChange = [&] { order.push_back(&dialog); };
    subject->AttachModule(&frame);
    subject->AttachDialog(&dialog);

    QObject learner;
    subject->SetChangedObject(&learner);
    subject->SetOID(u"00A1B2C3D4E5F607"_s);
    subject->NotifyChange(ChangeKind::Added);

    ASSERT_EQ(frame.FSeen.size(), 1u);
    EXPECT_EQ(frame.FSeen[0].subject, subject);
    EXPECT_EQ(frame.FSeen[0].kind, ChangeKind::Added);
    EXPECT_EQ(frame.FSeen[0].object, &learner);
    EXPECT_EQ(frame.FSeen[0].oid, u"00A1B2C3D4E5F607"_s);
    EXPECT_EQ(order, (std::vector<const RecordingObserver *> { &frame, &dialog }));
    // the payload is reset afterwards, the kind stays readable
    EXPECT_EQ(subject->ChangedObject(), nullptr);
    EXPECT_TRUE(subject->OID().isEmpty());
    EXPECT_EQ(subject->Kind(), ChangeKind::Added);
}

TEST(ObserverManager, AttachingAndDetaching)
{
    TCustomSubject subject;
    RecordingObserver twice, never;
    subject.Notify(); // no observers: stores kind 0 and resets the payload
    EXPECT_EQ(subject.Kind(), ChangeKind::General);

    subject.AttachMainModule(&twice);
    subject.AttachMainModule(&twice);
    subject.NotifyChange(ChangeKind::Changed);
    EXPECT_EQ(twice.FSeen.size(), 2u); // attached twice, called twice

    subject.DetachMainModule(&never); // never attached: nothing changes
    EXPECT_EQ(subject.ObserverCount(), 2);
    subject.DetachMainModule(&twice); // the first occurrence only
    // One of the two entries is left, so the count goes from 2 to 3, and to 4 with the next
    // notice.
    subject.Notify();
    EXPECT_EQ(twice.FSeen.size(), 3u);
    EXPECT_EQ(twice.FSeen.back().kind, ChangeKind::General);
    subject.AttachModule(nullptr); // empty entries are skipped
    subject.NotifyChange(ChangeKind::Deleted);
    EXPECT_EQ(twice.FSeen.size(), 4u);
}

TEST(ObserverManager, TheWalkGoesOverTheObserversAttachedAtItsStart)
{
    TCustomSubject subject;
    RecordingObserver first, second, late;
    // second is detached before its turn and must be passed over, as a closed frame may already be
    // gone; late joins during the walk and is not called in it.
    first.FOnChange = [&] {
        subject.DetachModule(&second); // a frame that closes another one
        subject.AttachModule(&late);
    };
    subject.AttachModule(&first);
    subject.AttachModule(&second);
    subject.Notify();
    EXPECT_EQ(first.FSeen.size(), 1u);
    EXPECT_TRUE(second.FSeen.empty());
    EXPECT_TRUE(late.FSeen.empty());
}

TEST(ObserverManager, AnObserverThatRaisesStillLeavesThePayloadReset)
{
    TCustomSubject subject;
    RecordingObserver failing;
    failing.FOnChange = [] { throw std::runtime_error("Lesen fehlgeschlagen"); };
    subject.AttachModule(&failing);
    subject.SetOID(u"00A1B2C3D4E5F607"_s);
    EXPECT_THROW(subject.NotifyChange(ChangeKind::Changed), std::runtime_error);
    // An OID left behind by the exception would be handed out with the next, unrelated notice.
    EXPECT_TRUE(subject.OID().isEmpty());
}

TEST(ObserverManager, TheManagerHoldsOneSubjectPerKind)
{
    TObserverManager &manager = ObserverManager();
    EXPECT_EQ(&manager, &ObserverManager());
    const std::vector<TCustomSubject *> subjects = {
        manager.SubjectTheorieunterricht(),
        manager.SubjectPraxisfahrstunde(),
        manager.SubjectPruefungstermin(),
        manager.SubjectKostenposten(),
        manager.SubjectFahrschueler(),
        manager.SubjectAusbildung(),
        manager.SubjectFahrlehrer(),
        manager.SubjectKonto(),
        manager.SubjectBuchkonto(),
        manager.SubjectBuchung(),
        manager.SubjectTermin(),
        manager.SubjectAufgabe(),
        manager.SubjectBenutzerrecht(),
    };
    for (size_t i = 0; i < subjects.size(); ++i) {
        ASSERT_NE(subjects[i], nullptr);
        // Starting at i + 1 compares each pair once, 78 pairs for the 13 subjects.
        for (size_t j = i + 1; j < subjects.size(); ++j)
            EXPECT_NE(subjects[i], subjects[j]);
    }
    // The cast up to the base first makes dynamic_cast check the object's real type; from the
    // derived pointer it would be settled at compile time.
    EXPECT_NE(
        dynamic_cast<TSubjectAufgabe *>(static_cast<TCustomSubject *>(manager.SubjectAufgabe())), nullptr);
    EXPECT_EQ(dynamic_cast<TSubjectKonto *>(manager.SubjectTheorieunterricht()), nullptr);
}
