#pragma once
// The default button of every question the program asks: the answer a user gives with Enter.
// A question that deletes or overwrites data, or discards what the user entered, defaults to
// "Nein"; the tests that answer questions check each question against this table.
#include "Platform/Widgets/u_MessageWindow.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>

struct TQuestionDefault
{
    const char16_t *Text; // a piece of the question that names it
    int Default;
};

// The first entry whose text the question contains decides.
inline constexpr TQuestionDefault QuestionDefaults[] = {
    // deleting
    { u"Sind Sie sicher, dass Sie den Eintrag löschen wollen?", mrNo },
    { u"Einträge löschen wollen?", mrNo },
    { u"Wollen Sie die Ausbildung wirklich löschen?", mrNo },
    { u"Wollen Sie die Ausbildung(en) wirklich löschen?", mrNo },
    { u"Wollen Sie wirklich die Rechnung löschen?", mrNo },
    { u"Wollen Sie den Posten trotzdem löschen?", mrNo },
    { u"Wollen Sie den Eintrag trotzdem löschen?", mrNo },
    { u"Wollen Sie den Eintrag löschen?", mrNo },
    { u"Wollen Sie die erledigte Aufgabe löschen?", mrNo },
    { u"Backup-Datei(en) in den Papierkorb verschieben?", mrNo },
    { u"Backup-Datei(en) endgültig löschen?", mrNo },
    { u"Wollen Sie die Datenbank aus dem Backup vom", mrNo },
    { u"Wollen Sie das Backup trotzdem wiederherstellen?", mrNo },
    // overwriting stored or issued data
    { u"mit einem anderen Fahrschüler verbinden?", mrNo },
    { u"Wollen Sie den Posten trotzdem bearbeiten?", mrNo },
    { u"Wollen Sie den Eintrag trotzdem bearbeiten?", mrNo },
    { u"Wollen Sie wirklich den Eintrag speichern?", mrNo },
    { u"Wollen Sie die geänderte Rechnung neu drucken?", mrNo },
    { u"Wollen Sie wirklich einen anderen MwSt.-Satz eingeben?", mrNo },
    { u"Soll die Nummer zur aktuellen laufenden Rechnungsnummer werden?", mrNo },
    { u"Wollen Sie den Eintrag trotzdem übernehmen?", mrNo },
    { u"Wollen Sie mit dem Import weiter machen?", mrNo },
    { u"Wollen Sie die Rechnung in der Buchhaltung ignorieren?", mrNo },
    { u"Wollen Sie den Mandanten wirklich ändern?", mrNo },
    { u"Wollen Sie die Datei überschreiben?", mrNo },
    { u"Soll der Datensatz jetzt neu geladen werden?", mrNo },
    { u"Wollen Sie das Master-Passwort wirklich ändern?", mrNo },
    // discarding what the user entered
    { u"Wollen Sie die Änderungen verwerfen?", mrNo },
    { u"Wollen Sie wirklich die Erstellung der Rechnung abbrechen?", mrNo },
    { u"Wollen Sie die Ersteinrichtung der Lenzora wirklich abbrechen?", mrNo },
    { u"Sie haben eine \"erledigte\" Aufgabe bearbeitet.", mrCancel },
    // keeping the user's work, or a step that changes nothing stored
    { u"Wollen Sie die Änderungen speichern?", mrYes },
    { u"Wollen Sie die Änderungen übernehmen?", mrYes },
    { u"Wollen Sie die Einträge speichern?", mrYes },
    { u"Wollen Sie den Eintrag speichern?", mrYes },
    { u"Wollen Sie trotzdem speichern?", mrYes },
    { u"Wollen Sie diese Datei erhalten", mrYes },
    { u"Wollen Sie wirklich die gedruckte Rechnung entsperren?", mrYes },
    { u"Wollen Sie die Uhrzeit 00:00 als Startzeit übernehmen?", mrYes },
    { u"Wollen Sie den Status des Fahrschülers auf passiv setzen?", mrYes },
    { u"Wollen Sie den Steuersatz in die Liste aufnehmen?", mrYes },
    { u"Möchten Sie das Formular drucken?", mrYes },
    { u"Wollen Sie trotzdem die Teilnahmebescheinigung drucken?", mrYes },
    { u"Wollen Sie den Tagesnachweis wirklich drucken?", mrYes },
    { u"oder den Vorgang komplett abbrechen?", mrYes },
    { u"Wollen Sie sich wirklich abmelden?", mrYes },
    { u"Wollen Sie die neue Version jetzt installieren?", mrYes },
    { u"Sind Sie sicher, dass Sie Lenzora verlassen wollen?", mrYes },
    { u"Wollen Sie jetzt das Backup starten?", mrYes },
    { u"Wollen Sie jetzt die Backup-Verwaltung starten?", mrYes },
    { u"Wollen Sie das Programm jetzt beenden?", mrYes },
    { u"Wollen Sie das Programm Lenzora jetzt beenden?", mrYes },
    { u"Sollen diese Standard-Berichte übernommen werden?", mrNo },
};

/// The default button the table gives for a question; mrNone for a text it does not know.
inline int ExpectedDefaultButton(const QString &text)
{
    for (const TQuestionDefault &q : QuestionDefaults)
        if (text.contains(QString::fromUtf16(q.Text)))
            return q.Default;
    return mrNone;
}

/// A question (a message with more than one button) has the default button of the table.
inline void ExpectQuestionDefault(const MessageRequest &request)
{
    if (request.Buttons.size() < 2)
        return;
    const int expected = ExpectedDefaultButton(request.Text);
    EXPECT_NE(expected, mrNone) << "a question the table does not know: " << request.Text.toStdString();
    EXPECT_EQ(request.DefaultButton, expected) << request.Text.toStdString();
}

/// Answers messages as answer says, after checking the default button of every question.
class TQuestionAnswers : public ScopedMessagePresenter
{
public:
    explicit TQuestionAnswers(std::function<int(const MessageRequest &)> answer)
        : ScopedMessagePresenter([answer = std::move(answer)](const MessageRequest &request) {
            ExpectQuestionDefault(request);
            return answer ? answer(request) : mrCancel;
        })
    {
    }
};
