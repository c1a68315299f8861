#pragma once
// The distinct theory lessons of a period, however many learners attended each.
#include "Models/u_MainBOM.h"

class TTheorieUnterrichtUebersichtList : public TTheorieunterrichtList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTheorieUnterrichtUebersichtList(QObject *owner = nullptr)
        : TTheorieunterrichtList(owner)
    {
    }

    TDateTime DatumVon() const { return FDatumVon; }
    void SetDatumVon(TDateTime v) { FDatumVon = v; }
    TDateTime DatumBis() const { return FDatumBis; }
    void SetDatumBis(TDateTime v) { FDatumBis = v; }

    /// Whether datum lies in the period, both ends included; false while a bound is unset.
    bool IsInZeitraum(TDateTime datum) const;
    /// Runs "READ_THEORIEUNTERRICHT_UEBERSICHT"; a failed read raises and leaves the list empty.
    void Read() override;

private:
    TDateTime FDatumVon = 0;
    TDateTime FDatumBis = 0;
};

/// A training of the lesson dialog and whether it attended the lesson.
struct TTheorieTeilnehmer
{
    TAusbildung *Ausbildung = nullptr;
    bool Teilgenommen = false;
};

/// Makes the trainings' lessons match the participants of one lesson: a participant without
/// the lesson as opened gets a copy of the edited lesson, one with it has it changed to the
/// edited lesson (when that differs), and a training that did not attend loses it. A training
/// that attends the edited lesson already keeps that row alone (a training attends a lesson
/// once): it gets no copy, and its row of the lesson as opened goes; the save takes over an
/// attendance another workstation stored since in the same way. All rows are written in one
/// transaction. Afterwards the lesson as opened takes the edited values.
/// A failed run raises and leaves the lessons, the lists and the lesson as they were.
/// Returns whether anything was written.
bool SaveTheorieunterrichtTeilnehmer(
    TTheorieunterricht &alt, const TTheorieunterricht &neu, const QList<TTheorieTeilnehmer> &teilnehmer);

/// The delete of one lesson as decided: the lesson, the trainings looked at (trimmed OIDs) and
/// the rows of theirs found to attend it (trimmed OIDs). The delete's run visits it and refuses
/// when the trainings hold another attendance of the lesson now.
class TTheorieunterrichtLoeschung : public TPerObjAbs
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTheorieunterrichtLoeschung(QObject *owner = nullptr)
        : TPerObjAbs(owner)
    {
    }
    TTheorieunterricht Lesson;
    QSet<QString> Ausbildungen;
    QSet<QString> Teilnahmen;
};

/// The refusal of a lesson's delete when another workstation stored an attendance of it since
/// the decision.
QString TheorieTeilnahmenStoredMessage();

/// Deletes the lesson of every given training that is the same as the lesson, in one
/// transaction, and removes them from the trainings' lists. The rows deleted are those the
/// trainings' lists hold: an attendance of the lesson that one of the trainings holds beyond
/// them (stored at another workstation since) refuses the delete whole
/// (TheorieTeilnahmenStoredMessage). A failed run raises and keeps everything. Returns the
/// number of rows deleted.
int DeleteTheorieunterricht(const TTheorieunterricht &lesson, const QList<TAusbildung *> &ausbildungen);
