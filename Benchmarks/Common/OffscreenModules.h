#pragma once
// The frame of the benchmarks of screens: an offscreen application whose database is
// prepared once before the runs, and a side-bar module shown as the main window shows it.
#include "DataModules/dm_DataBase.h"
#include "Gui/frm_CustomMainModule.h"
#include "Platform/Rtl/Heap.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace Bench {

/// A database module and a module of class M, shown at the size of a working area.
template <class M> struct TShownModule
{
    std::unique_ptr<TdmDataBase> dm = std::make_unique<TdmDataBase>();
    std::unique_ptr<M> module { TfrmCustomMainModule::Create<M>(nullptr) };
    TShownModule()
    {
        module->resize(1000, 700);
        module->MainModuleShowing();
        module->show();
        QApplication::processEvents();
    }
};

/// Runs the registered benchmarks in an offscreen application after prepare, with the
/// program's heap settings.
inline int RunOffscreen(int argc, char **argv, const std::function<void()> &prepare)
{
    KeepFreedHeap();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace Bench
