/*
 * Turns planned entries into the lines of an instructor's daily record. BuildTagesnachweisLines
 * walks the entries in order and keeps a cursor at the end of the latest one, from which it
 * derives the free slots. AddFreeSlots, AddFahrstunde and AddUnterricht hand their span to
 * addSplit, which cuts it into pieces, creates the lines and lets a callback store the minutes.
 * Theory and moped minutes go to DauerSonstiges, the others to Dauer, and Minuten picks the
 * matching field again for the time texts.
 */
#include "Models/u_Tagesnachweis.h"

#include "Core/u_Utilities.h"
#include "Models/u_AusbildungKlassen.h"
#include "Models/u_PlanungBOM.h"
#include "Platform/Rtl/Format.h"

#include <algorithm>

using namespace Qt::StringLiterals;

bool TTagesnachweisItem::IsMofa() const
{
    return FArt == Fahrstunde && FKlasse == AusbildungKlassen::fskMofa;
}

int TTagesnachweisItem::Minuten() const
{
    return FArt == Unterricht || IsMofa() ? FDauerSonstiges : FDauer;
}

QString TTagesnachweisItem::ZeitText() const
{
    // every line has its start, midnight (the zero time) too
    const int minuten = Minuten();
    if (minuten == 0)
        return u"---"_s;
    return u"%1 - %2"_s.arg(VonText(), BisText());
}

QString TTagesnachweisItem::VonText() const
{
    return FormatDateTime(u"hh:nn"_s, TimeOf(FStart));
}

QString TTagesnachweisItem::BisText() const
{
    // TimeOf keeps just the time of day, so a line of 45 minutes that starts at 23:30 ends at
    // "00:15".
    return FormatDateTime(u"hh:nn"_s, TimeOf(IncTimeMinutes(Minuten(), FStart)));
}

void TTagesnachweisList::Clear()
{
    TPerObjList::Clear();
    SetObjectState(posEmpty);
}

void TTagesnachweisList::addSplit(TTagesnachweisItem::TArt art, TDateTime start, int minuten, int step,
    const std::function<void(TTagesnachweisItem &, int)> &fill)
{
    // Without a positive step the whole span becomes one piece; a step of 0 would never move the
    // loop forward.
    if (step <= 0)
        step = minuten;
    // The last piece takes what is left: 100 minutes with a step of 45 give lines of 45, 45 and 10
    // minutes, starting 0, 45 and 90 minutes after start.
    for (int done = 0; done < minuten;) {
        const int teil = std::min(minuten - done, step);
        auto *line = new TTagesnachweisItem(art);
        line->SetStart(IncTimeMinutes(done, start));
        fill(*line, teil);
        Add(line);
        done += teil;
    }
}

void TTagesnachweisList::AddFreeSlots(TDateTime von, TDateTime bis, int normal)
{
    if (bis <= von)
        return;
    addSplit(TTagesnachweisItem::FreierSlot, von, MinuteDistance(von, bis), normal,
        [](TTagesnachweisItem &line, int teil) { line.SetDauer(teil); });
}

void TTagesnachweisList::AddFahrstunde(
    const TPlanungFahrstundeItem &item, bool einzeln, const QString &taetigkeit, int normal)
{
    const bool split = einzeln && item.Fahrtart() != u"P"_s;
    addSplit(TTagesnachweisItem::Fahrstunde, item.Start(), item.Dauer(), split ? normal : item.Dauer(),
        [&](TTagesnachweisItem &line, int teil) {
            line.SetQuellLinkOID(item.AusbildungOID());
            line.SetTaetigkeit(taetigkeit);
            line.SetKlasse(item.Klasse());
            // Must follow SetKlasse, because IsMofa reads the class that was just set.
            if (line.IsMofa())
                line.SetDauerSonstiges(teil);
            else
                line.SetDauer(teil);
        });
}

void TTagesnachweisList::AddUnterricht(const TPlanungUnterrichtItem &item, bool einzeln, int normal)
{
    addSplit(TTagesnachweisItem::Unterricht, item.Start(), item.Dauer(), einzeln ? normal : item.Dauer(),
        [](TTagesnachweisItem &line, int teil) {
            line.SetTaetigkeit(u"Unterricht"_s);
            line.SetDauerSonstiges(teil);
        });
}

int TTagesnachweisList::SummeDauer() const
{
    int summe = 0;
    for (int i = 0; i < Count(); ++i)
        summe += Items(i)->Dauer();
    return summe;
}

void BuildTagesnachweisLines(const TPlanungItemList &items, const TTagesnachweisAuswahl &auswahl,
    const std::function<QString(const QString &)> &fahrtartName, TTagesnachweisList &lines,
    int normalFahrstunde, int normalUnterricht)
{
    lines.Clear();
    if (auswahl.Ansicht == TTagesnachweisAuswahl::LeeresFormular)
        return;
    TDateTime cursor = auswahl.ZeitraumStart;
    for (int i = 0; i < items.Count(); ++i) {
        const TCustomPlanungItem *item = items.GetItems(i);
        if (!item)
            continue;
        const TDateTime start = item->Start();
        // With the cursor at 6:00 and an entry at 8:00, a normal length of 45 gives free slots of
        // 45, 45 and 30 minutes. An entry that touches or overlaps the one before leaves no gap
        // and adds none.
        if (auswahl.Ansicht == TTagesnachweisAuswahl::ZeitraumDerEinteilung && cursor >= auswahl.ZeitraumStart
            && cursor < auswahl.ZeitraumEnde && cursor < start)
            lines.AddFreeSlots(cursor, start, normalFahrstunde);
        if (const auto *f = qobject_cast<const TPlanungFahrstundeItem *>(item))
            lines.AddFahrstunde(*f, auswahl.FahrstundeEinzeln,
                fahrtartName ? fahrtartName(f->Fahrtart()) : f->Fahrtart(), normalFahrstunde);
        else if (const auto *u = qobject_cast<const TPlanungUnterrichtItem *>(item);
                 u && auswahl.Unterrichtstunden)
            lines.AddUnterricht(*u, auswahl.UnterrichtEinzeln, normalUnterricht);
        // Moves on even when the entry gave no line, so a theory lesson left out by
        // Unterrichtstunden does not appear as free time.
        cursor = IncTimeMinutes(item->Dauer(), start);
    }
}
