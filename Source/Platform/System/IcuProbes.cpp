#include "Platform/System/IcuProbes.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <set>
#include <string>
#include <unistd.h>

namespace {

std::atomic<bool> gAnswering { false };

// The version part of an ICU library name; nullptr for other names.
const char *icuVersionOf(const char *name)
{
    for (const char *prefix : { "libicuuc.so.", "libicui18n.so." }) {
        const std::size_t length = std::strlen(prefix);
        if (std::strncmp(name, prefix, length) == 0)
            return name + length;
    }
    return nullptr;
}

// A name as the engine's probes make it: no folder, a version of digits and underscores.
bool isIcuProbe(const char *name)
{
    const char *version = name ? icuVersionOf(name) : nullptr;
    return version && *version && std::all_of(version, version + std::strlen(version), [](char c) {
        return (c >= '0' && c <= '9') || c == '_';
    });
}

void addFolderNames(std::set<std::string> &names, const char *folder)
{
    DIR *dir = opendir(folder);
    if (!dir)
        return;
    while (const dirent *entry = readdir(dir))
        if (icuVersionOf(entry->d_name))
            names.insert(entry->d_name);
    closedir(dir);
}

// The folders the loader searches for a name without folder: the program's run path,
// LD_LIBRARY_PATH, the system folders and their hardware-specific subfolders.
void addSearchPathNames(std::set<std::string> &names)
{
    void *program = dlopen(nullptr, RTLD_LAZY);
    Dl_serinfo size {};
    if (!program || dlinfo(program, RTLD_DI_SERINFOSIZE, &size) != 0)
        return;
    auto *info = static_cast<Dl_serinfo *>(std::malloc(size.dls_size));
    if (!info)
        return;
    *info = size;
    if (dlinfo(program, RTLD_DI_SERINFO, info) == 0)
        for (unsigned i = 0; i < info->dls_cnt; ++i)
            addFolderNames(names, info->dls_serpath[i].dls_name);
    std::free(info);
}

// The loader's cache: its string table holds every name it maps (and the paths, which begin
// with a slash).
void addCacheNames(std::set<std::string> &names)
{
    const int file = open("/etc/ld.so.cache", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return;
    std::string cache;
    char buffer[16384];
    for (ssize_t got; (got = read(file, buffer, sizeof buffer)) > 0;)
        cache.append(buffer, static_cast<std::size_t>(got));
    close(file);
    for (const char *entry = cache.c_str(), *end = entry + cache.size(); entry < end;
         entry += std::strlen(entry) + 1)
        if (icuVersionOf(entry))
            names.insert(entry);
}

// Libraries already loaded answer to their file name without a search.
void addLoadedNames(std::set<std::string> &names)
{
    dl_iterate_phdr(
        [](dl_phdr_info *info, std::size_t, void *data) {
            const char *slash = std::strrchr(info->dlpi_name, '/');
            const char *name = slash ? slash + 1 : info->dlpi_name;
            if (icuVersionOf(name))
                static_cast<std::set<std::string> *>(data)->insert(name);
            return 0;
        },
        &names);
}

// Every ICU library name the loader could find, gathered at the first probe.
const std::set<std::string> &findableIcuNames()
{
    static const std::set<std::string> names = [] {
        std::set<std::string> found;
        addSearchPathNames(found);
        addCacheNames(found);
        addLoadedNames(found);
        return found;
    }();
    return names;
}

using TDlopen = void *(*)(const char *, int) noexcept;

// The C library's dlopen, found at its first use (libraries may call it before main).
std::atomic<TDlopen> gLoaderDlopen { nullptr };

TDlopen loaderDlopen()
{
    TDlopen loader = gLoaderDlopen.load(std::memory_order_relaxed);
    if (!loader) {
        loader = reinterpret_cast<TDlopen>(dlsym(RTLD_NEXT, "dlopen"));
        gLoaderDlopen.store(loader, std::memory_order_relaxed);
    }
    return loader;
}

} // namespace

void AnswerMissingIcuProbesAtOnce()
{
    gAnswering = true;
}

bool IcuProbeAnsweredAtOnce(const char *name)
{
    return gAnswering.load(std::memory_order_relaxed) && isIcuProbe(name) && !findableIcuNames().count(name);
}

// Takes the place of the C library's dlopen for the whole process (the program's own symbols
// come first in every lookup). The call on is a sibling call: the loader takes the caller
// from the return address, so a library keeps its own search path and namespace.
extern "C" void *dlopen(const char *file, int mode) noexcept
{
    if (IcuProbeAnsweredAtOnce(file))
        return nullptr;
    return loaderDlopen()(file, mode);
}
