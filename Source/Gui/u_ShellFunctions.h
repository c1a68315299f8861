#pragma once
// The one table through which the main window reaches the dialogs, modules and services
// of other parts of the program. Entries that are not built yet answer with a German
// notice that the function is not available; later parts replace their entry with the
// real function. A function that is not available never reports success.
#include <QString>
#include <functional>

class QObject;
class QWidget;
class TfrmCustomMainModule;

inline constexpr auto MsgNotAvailable = u"Diese Funktion ist in dieser Version noch nicht verfügbar.";

/// One call of a function: data object and read-only flag in, a chosen object out.
struct TShellCall
{
    QObject *Data = nullptr;
    bool ReadOnly = false;
    /// Set by selection dialogs.
    QObject *Selected = nullptr;
};
/// True when the user confirmed (OK), or the service did its work.
using TShellFunction = std::function<bool(TShellCall &call)>;
/// Creates a main module as a child of the working area.
using TMainModuleClass = std::function<TfrmCustomMainModule *(QWidget *workingArea)>;

/// Runs the function registered under name; one that is not available shows
/// MsgNotAvailable and gives false.
bool RunShellFunction(const QString &name, TShellCall &call);
bool RunShellFunction(const QString &name, QObject *data = nullptr, bool readOnly = false);
bool IsShellFunctionAvailable(const QString &name);

/// The class of the side-bar module with that tag (0 to 6); empty when not available.
TMainModuleClass MainModuleClass(int tag);
/// The class name of the side-bar module with that tag.
QString MainModuleClassName(int tag);

/// Replaces one entry while it lives (tests, and parts that register at start).
class ScopedShellFunction
{
public:
    ScopedShellFunction(const QString &name, TShellFunction function);
    ~ScopedShellFunction();
    ScopedShellFunction(const ScopedShellFunction &) = delete;
    ScopedShellFunction &operator=(const ScopedShellFunction &) = delete;

private:
    QString FName;
    TShellFunction FPrevious;
};

class ScopedMainModuleClass
{
public:
    ScopedMainModuleClass(int tag, TMainModuleClass moduleClass);
    ~ScopedMainModuleClass();
    ScopedMainModuleClass(const ScopedMainModuleClass &) = delete;
    ScopedMainModuleClass &operator=(const ScopedMainModuleClass &) = delete;

private:
    int FTag;
    TMainModuleClass FPrevious;
};
