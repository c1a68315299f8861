/*
 * Checks that loading an ICU library under a version that is not installed is answered with a
 * failure at once, while installed libraries still load. The first test takes the real version
 * from the ICU already in this process and compares the prediction of IcuProbeAnsweredAtOnce with
 * what dlopen does. The second lets the database engine attach in a process of its own and judges
 * by a sort order whether it found a fitting ICU.
 */
#include "DatabaseFixture.h"

#include "Platform/Persistence/FbDatabase.h"
#include "Platform/System/IcuProbes.h"

#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// The file name of a library of this process that begins with prefix (Qt's ICU), else empty.
std::string loadedLibrary(const std::string &prefix)
{
    // Carries the prefix in and the name out, since the callback is a plain function pointer and
    // its lambda cannot capture anything.
    struct Search
    {
        const std::string &Prefix;
        std::string Found;
    } search { prefix, {} };
    dl_iterate_phdr(
        [](dl_phdr_info *info, std::size_t, void *data) {
            auto &s = *static_cast<Search *>(data);
            // The loader reports a full path, or an empty name for the program itself, so the
            // folder is cut off before comparing.
            const char *slash = std::strrchr(info->dlpi_name, '/');
            const std::string name = slash ? slash + 1 : info->dlpi_name;
            if (name.rfind(s.Prefix, 0) == 0)
                s.Found = name;
            // Zero continues the walk, so the last match would win if there were several.
            return 0;
        },
        &search);
    return search.Found;
}

} // namespace

TEST(IcuProbes, OnlyNamesTheLoaderCannotFindAreAnsweredAtOnce)
{
    AnswerMissingIcuProbesAtOnce();
    const std::string uc = loadedLibrary("libicuuc.so.");
    // Must stop here when nothing was found: substr below would throw on an empty name.
    ASSERT_FALSE(uc.empty());
    // Both libraries carry the same version, so the ending of one names the other:
    // "libicuuc.so.74" would give "libicui18n.so.74".
    const std::string i18n = "libicui18n.so." + uc.substr(std::strlen("libicuuc.so."));
    const struct
    {
        const char *name;
        std::string file;
        bool answered;
    } cases[] = {
        { "a version that never was, as the engine's search tries it", "libicuuc.so.4_19", true },
        { "its i18n companion", "libicui18n.so.419", true },
        { "the installed common library", uc, false },
        { "the installed i18n library", i18n, false },
        { "a name with its folder", "/usr/lib/libicuuc.so.4_19", false },
        { "no version", "libicuuc.so.", false },
        { "not a version", "libicuuc.so.4_x", false },
        { "another library", "libz.so.1", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IcuProbeAnsweredAtOnce(c.file.c_str()), c.answered);
        void *handle = dlopen(c.file.c_str(), RTLD_LAZY);
        // Only the answered names have a certain outcome; whether the others load depends on the
        // system, so their handle is merely closed again.
        if (c.answered) {
            EXPECT_EQ(handle, nullptr);
        }
        if (handle)
            dlclose(handle);
    }
    // what can be found is loaded as before
    void *installed = dlopen(i18n.c_str(), RTLD_LAZY);
    EXPECT_NE(installed, nullptr);
    if (installed)
        dlclose(installed);
}

// In a process of its own, whose first attach is made with the probes answered: the engine
// settles on an ICU whose collations are those the database was made with, so that UNICODE
// orders the umlauts beside their letters.
TEST(IcuProbesDeathTest, TheEngineFindsTheIcuOfTheDatabase)
{
    // This style starts the test program anew for the child, so no earlier attach or ICU search of
    // this process can influence the result.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code: 0 if "Ärger" stands between "Adler" and "Zander",
    // else 1. Ordered by plain character codes, "Ärger" would come last. The copied template gets
    // write permission because a copy keeps the permissions of its source.
    EXPECT_EXIT(
        {
            AnswerMissingIcuProbesAtOnce();
            QTemporaryDir dir;
            const QString path = dir.filePath(u"Daten.fdb"_s);
            QFile::copy(TemplateDatabase(), path);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            TFbDatabase db;
            db.Connect({ path, u"SYSDBA"_s, {} });
            QStringList names;
            {
                TFbTransaction tr(db);
                TFbQuery q(db, tr);
                q.SetSQLText(u"select N from (select 'Zander' N from RDB$DATABASE union all "
                             "select 'Ärger' from RDB$DATABASE union all select 'Adler' from RDB$DATABASE) "
                             "order by N collate UNICODE"_s);
                for (q.Open(); !q.Eof(); q.Next())
                    names << q.FieldAsString(u"N"_s).trimmed();
            }
            db.Disconnect();
            std::_Exit(names == QStringList { u"Adler"_s, u"Ärger"_s, u"Zander"_s } ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
