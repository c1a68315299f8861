/*
 * Saves and deletes a theory lesson that several trainings attend, where each training holds its
 * own copy of the lesson in its list. The copies are matched by their values through FindSame, not
 * by a common key. Both operations first change the objects in memory, then run one visitor group
 * over all of them, and take deleted copies out of the lists only after that succeeded. If the
 * group throws, a scope guard puts the earlier states back, so lists and database do not drift
 * apart.
 */
#include "Models/u_TheorieUnterrichtBOM.h"

#include "Core/u_Utilities.h"
#include "Models/u_VisitorTemplates.h"

#include <QScopeGuard>
#include <memory>
#include <vector>

#include <cmath>

bool TTheorieUnterrichtUebersichtList::IsInZeitraum(TDateTime datum) const
{
    // A date is a number of days, and one within 1e-7 of zero (under a hundredth of a second)
    // counts as not set. With either end unset, no date lies in the period.
    if (std::fabs(FDatumVon) < 1e-7 || std::fabs(FDatumBis) < 1e-7)
        return false;
    return FDatumVon <= datum && datum <= FDatumBis;
}

void TTheorieUnterrichtUebersichtList::Read()
{
    ReadListByGroup(*this, QStringLiteral("READ_THEORIEUNTERRICHT_UEBERSICHT"));
}

namespace {

const QString TeilnehmerGroup = QStringLiteral("TTheorieunterricht_SaveTeilnehmer");
const QString DeleteGroup = QStringLiteral("TTheorieunterricht_Delete");

// The lesson values the edit copies and the comparisons look at.
void assignLesson(TTheorieunterricht &target, const TTheorieunterricht &source)
{
    target.SetTheoriethemaOID(source.TheoriethemaOID());
    target.SetFahrlehrerOID(source.FahrlehrerOID());
    target.SetFahrschuleOID(source.FahrschuleOID());
    target.SetDatum(source.Datum());
    target.SetDauer(source.Dauer());
}

} // namespace

// Compares the ticked participants with the stored copies of alt and saves the difference. If neu
// differs from alt, a ticked training that has the lesson gets an update, a ticked one without it
// a new copy, and an unticked one that has it a delete. Trainings that already hold a lesson equal
// to neu are handled separately. Returns whether anything had to be written.
bool SaveTheorieunterrichtTeilnehmer(
    TTheorieunterricht &alt, const TTheorieunterricht &neu, const QList<TTheorieTeilnehmer> &teilnehmer)
{
    const bool changed = !neu.IsSameAs(&alt);
    struct TUndo
    {
        TTheorieunterricht *Lesson;
        TPerObjectState State;
        std::unique_ptr<TTheorieunterricht> Values; // for an update
    };
    std::vector<TUndo> undo;
    QList<std::pair<TTheorieunterrichtList *, TTheorieunterricht *>> created;
    QList<std::pair<TTheorieunterrichtList *, TTheorieunterricht *>> deleted;
    QList<TPerObjAbs *> objects;
    const auto rollback = [&] {
        for (auto &u : undo) {
            // Values are kept for updates alone; a copy marked as deleted needs just its state
            // back.
            if (u.Values)
                assignLesson(*u.Lesson, *u.Values);
            u.Lesson->SetObjectState(u.State);
        }
        for (const auto &[list, lesson] : created)
            list->Remove(lesson);
    };
    const auto remove = [&](TTheorieunterrichtList &list, TTheorieunterricht *lesson) {
        undo.push_back({ lesson, lesson->ObjectState(), nullptr });
        lesson->SetDeleted(true);
        deleted.append({ &list, lesson });
        objects << lesson;
    };
    for (const TTheorieTeilnehmer &t : teilnehmer) {
        if (!t.Ausbildung)
            continue;
        TTheorieunterrichtList &list = t.Ausbildung->Theorieunterricht();
        // The list must be loaded before the search, or an existing copy would be missed and
        // created again.
        EnsureRead(&list);
        TTheorieunterricht *existing = list.FindSame(&alt);
        // the training attends the edited lesson already: a new lesson equal to a stored one adds
        // only those who lack it, a lesson corrected to equal another is merged into it; an
        // attendance of the other lesson that the dialog did not show ticked stays
        TTheorieunterricht *holding = changed ? list.FindSame(&neu) : nullptr;
        // If both searches end at the same copy, there is no second lesson to merge into, and the
        // normal cases below apply.
        if (holding == existing)
            holding = nullptr;
        if (holding) {
            if (existing)
                remove(list, existing);
        } else if (t.Teilgenommen && !existing) {
            auto *lesson = new TTheorieunterricht;
            assignLesson(*lesson, neu);
            lesson->SetAusbildungOID(t.Ausbildung->OIDAsString());
            lesson->OID().GetNextValue();
            lesson->SetObjectState(posCreate);
            list.Add(lesson);
            created.append({ &list, lesson });
            objects << lesson;
        } else if (t.Teilgenommen && changed) {
            // The old values are saved before neu overwrites them, as the rollback has no other
            // source for them.
            auto values = std::make_unique<TTheorieunterricht>();
            assignLesson(*values, *existing);
            undo.push_back({ existing, existing->ObjectState(), std::move(values) });
            assignLesson(*existing, neu);
            existing->SetObjectState(posUpdate);
            objects << existing;
        } else if (!t.Teilgenommen && existing) {
            remove(list, existing);
        }
    }
    if (!objects.isEmpty()) {
        auto guard = qScopeGuard(rollback);
        ExecuteVisitorGroup(TeilnehmerGroup, objects);
        guard.dismiss();
    }
    for (const auto &[list, lesson] : deleted)
        list->Remove(lesson);
    // Brings the caller's lesson up to date even when no participant changed, so a following call
    // with it looks for the new values.
    if (changed) {
        assignLesson(alt, neu);
        alt.SetObjectState(posClean);
    }
    return !objects.isEmpty();
}

QString TheorieTeilnahmenStoredMessage()
{
    return QStringLiteral("Zum Theorieunterricht wurden inzwischen an einem anderen Arbeitsplatz "
                          "Teilnahmen gespeichert. Es wurde nichts gelöscht.");
}

// Deletes the copies of the lesson in the given trainings and returns how many there were, 0 if
// none. Null trainings are skipped.
int DeleteTheorieunterricht(const TTheorieunterricht &lesson, const QList<TAusbildung *> &ausbildungen)
{
    QList<std::pair<TTheorieunterrichtList *, TTheorieunterricht *>> found;
    for (TAusbildung *a : ausbildungen) {
        if (!a)
            continue;
        TTheorieunterrichtList &list = a->Theorieunterricht();
        EnsureRead(&list);
        if (TTheorieunterricht *same = list.FindSame(&lesson))
            found.append({ &list, same });
    }
    if (found.isEmpty())
        return 0;
    // Goes first in the group and carries the lesson, the OIDs of all given trainings, even those
    // without a copy, and the OIDs of the attendances found.
    TTheorieunterrichtLoeschung decided;
    decided.Lesson.Assign(lesson);
    for (const TAusbildung *a : ausbildungen)
        if (a)
            decided.Ausbildungen.insert(a->OIDAsString().trimmed());
    decided.SetObjectState(posDelete);
    QList<TPerObjAbs *> objects { &decided };
    QList<TPerObjectState> states;
    for (const auto &[list, same] : found) {
        decided.Teilnahmen.insert(same->OIDAsString().trimmed());
        // Taken before SetDeleted changes it, and in the order of found, because the rollback
        // pairs both lists by index.
        states << same->ObjectState();
        same->SetDeleted(true);
        objects << same;
    }
    auto guard = qScopeGuard([&] {
        for (qsizetype i = 0; i < found.size(); ++i)
            found.at(i).second->SetObjectState(states.at(i));
    });
    ExecuteVisitorGroup(DeleteGroup, objects);
    guard.dismiss();
    for (const auto &[list, same] : found)
        list->Remove(same);
    return static_cast<int>(found.size());
}
