// A day plan of 30 instructors with 600 entries from 06:00 to 20:00: filling the grid, one
// full repaint, and the conflict checks of a move and of a new lesson against 5,000 entries.
#include "Models/u_TPlanFahrlehrerManager.h"
#include "Platform/Planner/Planner.h"
#include "Platform/Rtl/Heap.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// Times the planner widget and the plan manager apart from each other, without a database.
// gridPlanner and planManager each build one long-lived object on first use, which the benchmarks
// then share, so building it stays outside the timed loops. fill replaces the grid's entries and
// serves both as the timed work of one benchmark and as the preparation of the repaint.
constexpr int Instructors = 30;
constexpr int GridItems = 600;
constexpr int PlanItems = 5000;

QString oid(char kind, int n)
{
    // Twelve letters and four digits give 16 characters: oid('A', 7) is AAAAAAAAAAAA0007.
    return QString(12, QLatin1Char(kind)) + QString::number(n).rightJustified(4, u'0');
}

void fill(TPlanner &planner)
{
    // All changes lie between BeginUpdate and EndUpdate, and the old entries go first, so each
    // turn starts from an empty grid.
    planner.BeginUpdate();
    planner.ClearItems();
    // 20 lessons of 45 minutes a column, 06:00 to 21:00 spread over 14 hours.
    for (int i = 0; i < GridItems; ++i) {
        const int position = i % Instructors;
        // Integer division rounds down to a quarter of an hour: the first rows start at minute
        // 360, 390 and 435, the last at 1155. Starts lie at least 30 minutes apart, the length of
        // an entry, so a column has no overlaps.
        const int start = 360 + (i / Instructors) * 42 / 15 * 15;
        TPlannerItem *item = planner.AddItem(position, start, start + 30);
        if (!item)
            continue;
        item->Text = QStringList { u"Müller, Anna"_s, u"ÜF (Kl. B)"_s, u"VW Golf WÜ-LZ 123"_s };
        item->Color = Qt::yellow;
        if (i % 7 == 0)
            item->Attachment = u"Brille"_s;
    }
    planner.EndUpdate();
}

TPlanner &gridPlanner()
{
    // Created on the first call, when the QApplication that widgets need exists, and never
    // deleted, so it is not destroyed after the application.
    static TPlanner *planner = [] {
        auto *p = new TPlanner;
        p->resize(1600, 1000);
        p->SetPositions(Instructors);
        QStringList captions { QString() };
        for (int i = 0; i < Instructors; ++i)
            captions << u"Fahrlehrer %1"_s.arg(i + 1);
        p->SetHeaderCaptions(captions);
        p->SetDisplayRange(24, 80);
        p->SetActiveRange(28, 76);
        p->SetBandColors({ true });
        p->SetTopRow(24);
        return p;
    }();
    return *planner;
}

void BM_FillGrid(benchmark::State &state)
{
    TPlanner &planner = gridPlanner();
    for (auto _ : state)
        fill(planner);
}
BENCHMARK(BM_FillGrid)->Unit(benchmark::kMillisecond);

void BM_Repaint(benchmark::State &state)
{
    TPlanner &planner = gridPlanner();
    // Filled once before the loop, so that only painting is timed.
    fill(planner);
    QImage image(planner.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        planner.viewport()->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_Repaint)->Unit(benchmark::kMillisecond);

TTPlanFahrlehrerManager &planManager()
{
    static TTPlanFahrlehrerManager *manager = [] {
        auto *m = new TTPlanFahrlehrerManager;
        const TDateTime day = EncodeDate(2024, 3, 4);
        for (int i = 0; i < PlanItems; ++i) {
            auto *item = new TPlanungFahrstundeItem;
            item->SetFahrlehrerOID(oid('A', i % Instructors));
            item->SetAusbildungOID(oid('B', i));
            item->SetFahrzeugOID(oid('C', i % 40));
            // A week of entries; the day checked holds a fifth of them.
            item->SetDatum(day + i % 5);
            // 150 entries share an hour, from 06:00 to 19:00, then it starts over: entry 2099 is
            // at 19:00, entry 2100 at 06:00 again.
            item->SetStart(EncodeTime(6 + i / 150 % 14, 0));
            item->SetDauer(45);
            m->PlanungItems()->Add(item);
        }
        return m;
    }();
    return *manager;
}

void BM_CanMoveFahrstunde(benchmark::State &state)
{
    TTPlanFahrlehrerManager &manager = planManager();
    TPlanFahrstundeInfo info;
    info.Item = qobject_cast<TPlanungFahrstundeItem *>(manager.PlanungItems()->GetItems(0));
    info.Datum = info.Item->Datum();
    info.Start = EncodeTime(21, 0); // no conflict: the whole list is walked
    info.Dauer = 45;
    for (auto _ : state)
        benchmark::DoNotOptimize(manager.CanMoveFahrstunde(info));
}
BENCHMARK(BM_CanMoveFahrstunde)->Unit(benchmark::kMicrosecond);

void BM_HasFahrstundeConflict(benchmark::State &state)
{
    TTPlanFahrlehrerManager &manager = planManager();
    TPlanFahrstundeInfo info;
    // None of the three OIDs occurs in the plan, whose numbers end at 29, 4999 and 39, so the
    // lessons at 12:00 that day share nothing with this one.
    info.FahrlehrerOID = oid('A', 99);
    info.AusbildungOID = oid('B', 99999);
    info.FahrzeugOID = oid('C', 99);
    info.Datum = EncodeDate(2024, 3, 4);
    info.Start = EncodeTime(12, 0);
    info.Dauer = 45;
    for (auto _ : state)
        benchmark::DoNotOptimize(manager.HasFahrstundeConflict(info));
}
BENCHMARK(BM_HasFahrstundeConflict)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    KeepFreedHeap();
    // An already chosen platform is kept. The variable has to be set before QApplication is
    // constructed, which reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
