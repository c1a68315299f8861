// lenzora-report: the tool for writing report templates.
//
//   lenzora-report render VORLAGE.xml [--data BEISPIEL.json] [--pdf DATEI.pdf]
//                  [--png PRÄFIX] [--dpi 100] [--pictures ORDNER]...
//       lays the template out with the sample data (ReportSampleData.h) and writes the
//       PDF and one PNG per page (PRÄFIX-1.png, PRÄFIX-2.png, ...); prints the page count.
//   lenzora-report list
//       the standard templates packed into the program.
//   lenzora-report package DATEI.rep
//       writes the standard-report package of the packed templates with their version.
//   lenzora-report install DATENBANK [--user NAME]
//       installs the packed standard templates into the database's BERICHT table; the
//       password comes from LENZORA_DB_PASSWORD (never from the command line, which every
//       user of the machine can read), else the program's setting.
//
// Exit codes: 0 done, 1 failed (the German message on stderr), 2 wrong call.
#include "Core/u_DatabasePath.h"
#include "DataModules/dm_Report.h"
#include "DataModules/u_ReportFunctions.h"
#include "Models/u_RegisterVisitors.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Report/Report.h"
#include "Platform/Report/ReportPainter.h"
#include "Platform/Report/ReportSampleData.h"
#include "Platform/Rtl/Exception.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

void out(const QString &text)
{
    std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData());
}

void err(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

int usage()
{
    err(u"Aufruf:\n"
        "  lenzora-report render VORLAGE.xml [--data BEISPIEL.json] [--pdf DATEI.pdf] [--png PRÄFIX]\n"
        "                 [--dpi 100] [--pictures ORDNER]...\n"
        "  lenzora-report list\n"
        "  lenzora-report package DATEI.rep\n"
        "  lenzora-report install DATENBANK [--user NAME]   (Kennwort aus LENZORA_DB_PASSWORD)"_s);
    return ExitUsage;
}

QByteArray readFile(const QString &name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(u"Die Datei „%1“ kann nicht gelesen werden: %2"_s.arg(name, file.errorString()));
    return file.readAll();
}

// Written whole or not at all.
void writeFile(const QString &name, const std::function<void(QIODevice &)> &write)
{
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(u"Die Datei „%1“ kann nicht geschrieben werden: %2"_s.arg(name, file.errorString()));
    write(file);
    if (!file.commit())
        throw Exception(u"Die Datei „%1“ kann nicht geschrieben werden: %2"_s.arg(name, file.errorString()));
}

// Options after the positional arguments: "--name value" pairs; a name may repeat.
struct TArgs
{
    QStringList Positional;
    QList<QPair<QString, QString>> Options;
    bool Ok = true;

    TArgs(const QStringList &args, const QStringList &known)
    {
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QString &a = args.at(i);
            if (!a.startsWith(u"--"_s)) {
                Positional.append(a);
                continue;
            }
            const QString name = a.mid(2);
            if (!known.contains(name) || i + 1 >= args.size()) {
                Ok = false;
                return;
            }
            Options.append({ name, args.at(++i) });
        }
    }
    bool Has(const QString &name) const { return !Values(name).isEmpty(); }
    /// In the order given.
    QStringList Values(const QString &name) const
    {
        QStringList values;
        for (const auto &[n, v] : Options)
            if (n == name)
                values.append(v);
        return values;
    }
    /// The last one given.
    QString Value(const QString &name, const QString &fallback = {}) const
    {
        const QStringList values = Values(name);
        return values.isEmpty() ? fallback : values.last();
    }
};

int render(const TArgs &args)
{
    if (args.Positional.size() != 1)
        return usage();
    bool dpiOk = false;
    const double dpi = args.Value(u"dpi"_s, u"100"_s).toDouble(&dpiOk);
    if (!dpiOk || dpi < 10 || dpi > 1200) {
        err(u"--dpi erwartet eine Zahl von 10 bis 1200."_s);
        return ExitUsage;
    }

    TReport report;
    report.SetPictureFolders(args.Values(u"pictures"_s));
    report.LoadFromText(QString::fromUtf8(readFile(args.Positional.first())));
    TReportSampleData sample;
    if (args.Has(u"data"_s))
        sample = TReportSampleData::FromJson(readFile(args.Value(u"data"_s)));
    sample.ApplyTo(report);
    const TPreparedReport pages = report.Prepare();
    out(u"%1 Seite(n)"_s.arg(pages.PageCount()));

    if (args.Has(u"pdf"_s)) {
        const QString name = args.Value(u"pdf"_s);
        writeFile(name, [&](QIODevice &device) {
            TPdfOptions document;
            document.Title = pages.Title;
            document.Author = u"Lenzora"_s;
            ExportReportPdf(pages, &device, document);
        });
        out(name);
    }
    if (args.Has(u"png"_s)) {
        const QString prefix = args.Value(u"png"_s);
        for (int i = 0; i < pages.PageCount(); ++i) {
            const QString name = u"%1-%2.png"_s.arg(prefix).arg(i + 1);
            const QImage image = RenderPreparedPage(pages.Pages.at(i), dpi);
            writeFile(name, [&](QIODevice &device) {
                if (!image.save(&device, "PNG"))
                    throw Exception(u"Die Seite %1 kann nicht als PNG geschrieben werden."_s.arg(i + 1));
            });
            out(name);
        }
    }
    return 0;
}

int list()
{
    for (const TStandardBerichtTemplate &t : StandardBerichtTemplates())
        out(u"%1  %2  %3  (%4)"_s.arg(t.RID).arg(t.OID(), t.Name, t.FileName));
    return 0;
}

int package(const TArgs &args)
{
    if (args.Positional.size() != 1)
        return usage();
    const QByteArray data = BuildStandardBerichtePackageOf();
    writeFile(args.Positional.first(), [&](QIODevice &device) { device.write(data); });
    out(u"%1 (Version %2)"_s.arg(args.Positional.first()).arg(StandardBerichteVersion));
    return 0;
}

int install(const TArgs &args)
{
    if (args.Positional.size() != 1)
        return usage();
    const QString database = args.Positional.first();
    if (!database.contains(u':') && !QFileInfo::exists(database)) {
        err(u"Die Datenbank „%1“ gibt es nicht."_s.arg(database));
        return ExitFailed;
    }
    RegisterAllVisitors();
    gTIPerMgr().ConnectDatabase(u"IBX"_s,
        { database, args.Value(u"user"_s, GetDatabaseUserName()),
            qEnvironmentVariableIsSet("LENZORA_DB_PASSWORD") ? qEnvironmentVariable("LENZORA_DB_PASSWORD")
                                                             : GetDatabasePassword() });
    const int changed = InstallStandardBerichte();
    gTIPerMgr().DisconnectDatabase();
    out(u"%1 Standardberichte eingerichtet oder erneuert (Version %2)."_s.arg(changed).arg(
        StandardBerichteVersion));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Headless: fonts and painting without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    RegisterReportFunctions(); // KlasseToString and KlassenToString, as in the program
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    try {
        if (command == u"render") {
            const TArgs parsed(args, { u"data"_s, u"pdf"_s, u"png"_s, u"dpi"_s, u"pictures"_s });
            return parsed.Ok ? render(parsed) : usage();
        }
        if (command == u"list")
            return args.isEmpty() ? list() : usage();
        if (command == u"package") {
            const TArgs parsed(args, {});
            return parsed.Ok ? package(parsed) : usage();
        }
        if (command == u"install") {
            const TArgs parsed(args, { u"user"_s });
            return parsed.Ok ? install(parsed) : usage();
        }
    } catch (const Exception &e) {
        err(e.Message());
        return ExitFailed;
    }
    return usage();
}
