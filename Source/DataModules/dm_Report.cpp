/*
 * Turns stored report definitions into previews, prints, PDFs and zipped print copies, and
 * supplies the program's built-in templates. A run goes from loading and decoding the template,
 * through binding datasets and declaring variables in PrepareReport, to ShowPreparedReport, which
 * prepares the pages, opens the preview and then resets the module. Callers fill variables between
 * those two calls, because preparing blanks the report's own variables and showing ends the run.
 * The loaded id, OID, alignment, copies and print copy name are members shared by these steps. The
 * free functions at the end read the built-in templates from the resources, pack them for exchange
 * and bring the database's copies up to a given version.
 */
#include "DataModules/dm_Report.h"

#include "Containers/NanoZipUnzip.h"
#include "Core/u_FileUtils.h"
#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_ReportData.h"
#include "DataModules/u_ReportFunctions.h"
#include "Models/u_BerichtBOM.h"
#include "Models/u_DruckausrichtungBOM.h"
#include "Models/u_ExportManager.h"
#include "Models/u_FahrschuleBOM.h"
#include "Platform/Report/ReportError.h"
#include "Platform/Report/ReportServices.h"
#include "Platform/Rtl/ComponentStream.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

#include <QScopeGuard>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

// Holds the module created last. The QPointer turns null when that module is destroyed, so
// Instance then gives nullptr and does not fall back to an earlier module.
QPointer<TdmReport> &reportModule()
{
    static QPointer<TdmReport> module;
    return module;
}

// --- stored template text --------------------------------------------------------------
// Templates holding pictures grow large; zlib (linked for the ZIP codec) shrinks such XML
// to a fraction. Base64 keeps the column a text column, which the exchange files and the
// database tools handle as they are.

// A corrupt or hostile text must not exhaust memory while it is inflated.
constexpr qsizetype MaxTemplateBytes = qsizetype(64) * 1024 * 1024;

// Shared exit for each way a stored text can fail to decode, so the user sees the same message for
// bad Base64 and for a bad zlib stream.
[[noreturn]] void damagedTemplate()
{
    throw EReportError(u"Die gespeicherte Berichtsvorlage ist beschädigt und kann nicht gelesen werden."_s);
}

// Inflates a complete zlib stream whose unpacked size is not known beforehand, 64 KiB at a time.
// Empty, cut off, oversized or corrupt input raises through damagedTemplate, so a caller gets the
// whole text or an exception, not a part of it.
QByteArray inflateTemplate(const QByteArray &packed)
{
    z_stream zs {};
    if (inflateInit(&zs) != Z_OK)
        damagedTemplate();
    // zlib's input pointer is not const here although inflate leaves the input unchanged, hence
    // the const_cast. packed must outlive the loop, since zlib reads directly from it.
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
    zs.avail_in = static_cast<uInt>(packed.size());
    QByteArray out;
    char chunk[64 * 1024];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        zs.next_out = reinterpret_cast<Bytef *>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        // Z_BUF_ERROR: no progress possible, the text ends before the stream does.
        if ((rc != Z_OK && rc != Z_STREAM_END) || out.size() > MaxTemplateBytes) {
            // damagedTemplate throws, so zlib's internal state has to be released before it is
            // called.
            inflateEnd(&zs);
            damagedTemplate();
        }
        // avail_out is what remained free in the chunk, so the difference is what this round
        // produced: with 1,536 bytes left of 65,536, 64,000 are appended.
        out.append(chunk, static_cast<qsizetype>(sizeof chunk - zs.avail_out));
    }
    // Bytes left after the end of the stream mean the column holds more than was encoded, and this
    // counts as damage too. The value is saved first because the stream is released before it is
    // tested.
    const bool trailing = zs.avail_in != 0;
    inflateEnd(&zs);
    if (trailing)
        damagedTemplate();
    return out;
}

// --- the report's own variables ---------------------------------------------------------

QStringList eigeneVariablen(int rid)
{
    // Built once and shared by two ids: 16206 uses the list as it is, 16207 adds three totals to
    // it.
    static const QStringList rechnung { u"Anrede"_s, u"Caption"_s, u"Vorname"_s, u"Nachname"_s,
        u"Geburtsname"_s, u"Strasse"_s, u"StrasseZusatz"_s, u"PLZ"_s, u"Ort"_s, u"Anmeldedatum"_s,
        u"Rechnungsdatum"_s, u"Rechnungsnummer"_s, u"FilialeBV_Institut"_s, u"FilialeBV_Zeigstelle"_s,
        u"FilialeBV_Bankleitzahl"_s, u"FilialeBV_Kontonummer"_s, u"Bemerkung"_s,
        u"DruckKontodatenFiliale"_s };
    // An id without a case gets an empty list, so declareVariables does nothing for it. The names
    // have to match those the templates and the callers use, including the umlaut in one of them.
    switch (rid) {
    case 10100:
        return { u"Fahrschule"_s, u"Datum"_s };
    case 10200:
        return { u"Fahrschule"_s, u"DatumVon"_s, u"DatumBis"_s };
    case 11110:
        return { u"Fahrlehrerzuordnung"_s, u"BemerkungKopfzeile"_s };
    case 12200:
        return { u"Name"_s, u"Bemerkung"_s };
    case 13100:
        return { u"LeitfadenName"_s, u"Fahrschüler"_s };
    case 13200:
        return { u"LeitfadenName"_s };
    case 14100:
    case 15300:
    case 16400:
    case 16402:
        return { u"DatumVon"_s, u"DatumBis"_s };
    case 14200:
        return { u"Datum"_s };
    case 14300:
        return { u"Fahrschulname"_s, u"Fahrschulnummer"_s, u"Pruefungsart"_s, u"Pruefungsdatum"_s };
    case 15200:
        return { u"Datum"_s, u"Fahrschule"_s, u"Fahrlehrer"_s, u"Theoriethema"_s };
    case 16200:
    case 16202:
    case 16204:
        return { u"FahrschuelerName"_s };
    case 16206:
        return rechnung;
    case 16207:
        return rechnung
            + QStringList { u"SummeGesamtrechnung"_s, u"SummeTeilzahlungen"_s, u"SummeMwSteuer"_s };
    case 16300:
        return { u"Jahr"_s, u"Monat"_s, u"Mandant"_s, u"Buchkonto"_s, u"Gegenkonto"_s };
    case 17300:
        return { u"Datum"_s, u"Fahrschule"_s, u"Fahrlehrer"_s, u"IsStunden"_s, u"IsZeitraum"_s };
    case 17500:
        return { u"Fahrerlaubnisklasse"_s, u"SchuelerverzeichnisNr"_s, u"DatumLetzteStundeTheorie"_s,
            u"DatumLetzteStundePraxis"_s };
    default:
        return {};
    }
}

} // namespace

// Gives the text to store: the template itself, or prefix plus Base64 of the zlib stream when that
// is shorter. Compression is optional throughout, so a failure in zlib falls back to the plain
// text and loses nothing. DecodeBerichtSource reads both forms.
QString EncodeBerichtSource(const QString &templateText)
{
    const QByteArray utf8 = templateText.toUtf8();
    if (utf8.size() <= BerichtSourceCompressThreshold)
        return templateText;
    // compressBound gives the worst-case size, so compress2 cannot run out of room. It then
    // overwrites size with the length actually used, to which the buffer is cut below.
    uLongf size = compressBound(static_cast<uLong>(utf8.size()));
    QByteArray packed(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(packed.data()), &size,
            reinterpret_cast<const Bytef *>(utf8.constData()), static_cast<uLong>(utf8.size()),
            Z_BEST_COMPRESSION)
        != Z_OK)
        return templateText;
    packed.truncate(static_cast<qsizetype>(size));
    const QString encoded
        = QLatin1StringView(CompressedBerichtSourcePrefix) + QString::fromLatin1(packed.toBase64());
    // Base64 makes 4 characters of 3 bytes, so 30,000 packed bytes take 40,000 characters plus the
    // prefix. Poorly compressible text can end up longer than before and is then stored plain.
    return encoded.size() < templateText.size() ? encoded : templateText;
}

// The prefix alone decides the form: text without it is returned unchanged, so plain rows need no
// conversion. With it, what follows must be valid Base64 holding one complete zlib stream.
QString DecodeBerichtSource(const QString &stored)
{
    const QLatin1StringView prefix(CompressedBerichtSourcePrefix);
    if (!stored.startsWith(prefix))
        return stored;
    // White space around the Base64 is tolerated. A foreign character inside it aborts the
    // decoding instead of being skipped, which would hand shifted bytes to zlib.
    const auto base64 = QByteArray::fromBase64Encoding(
        QStringView(stored).mid(prefix.size()).trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!base64)
        damagedTemplate();
    return QString::fromUtf8(inflateTemplate(*base64));
}

// --- the module ---------------------------------------------------------------------------

TdmReport::TdmReport(TdmReportData *reportData, QObject *owner)
    : QObject(owner)
    , FReportData(reportData ? reportData : TdmReportData::Instance())
{
    // Without a passed dataset module the existing instance is used, so that one has to be created
    // before this module. FReportData is dereferenced later without a further check.
    Q_ASSERT_X(FReportData, "TdmReport", "the dataset module is created first");
    setObjectName(u"dmReport"_s);
    FReport.SetPictureFolders({ JoinPath(GetAppDataFolder(), u"Bilder"_s),
        JoinPath(QCoreApplication::applicationDirPath(), u"Bilder"_s) });
    reportModule() = this;
}

TdmReport::~TdmReport() = default;

TdmReport *TdmReport::Instance()
{
    return reportModule();
}

// Loads, prepares and shows in one call, for reports whose own variables need no values from the
// caller. The template is loaded first so that a missing one can be told from data that cannot be
// bound; the latter ends without a message.
void TdmReport::ShowReportByRID(int rid, TPerObjAbs *data)
{
    if (rid <= 0)
        return;
    // Without a word the user would take the missing template for an empty report.
    if (!loadTemplateByRID(rid)) {
        ShowMessageDlg(u"Für den Bericht %1 ist keine Vorlage vorhanden."_s.arg(rid), mtWarning, mbOK);
        return;
    }
    if (PrepareReportByRID(rid, data))
        ShowPreparedReport(false);
}

// Passes a definition that has an id but no OID, so a template of that id already loaded is
// reused, whichever definition it came from. ShowReportByRID relies on this to avoid a second
// load.
bool TdmReport::PrepareReportByRID(int rid, TPerObjAbs *data)
{
    if (rid <= 0)
        return false;
    TBericht bericht;
    bericht.SetBerichtRID(rid);
    return PrepareReport(&bericht, data);
}

// Makes template, datasets and variables ready for ShowPreparedReport. False means that no
// template was found or SelectDatasets refused the data. The caller must then not go on to show,
// because FReport may still hold the template loaded before.
bool TdmReport::PrepareReport(TBericht *bericht, TPerObjAbs *data)
{
    if (!bericht)
        return false;
    // A chosen definition (OID set) other than the loaded one of the same id is loaded too.
    bool loaded = true;
    // With 17300 loaded from definition A, a request for 17300 without an OID keeps A, one naming
    // definition B loads B, and one for another id loads that id's template.
    if (FLoadedRID != bericht->BerichtRID()
        || (!IsNullOID(bericht->OIDAsString()) && bericht->OIDAsString() != FLoadedOID))
        loaded = loadTemplate(bericht);
    const bool bound = FReportData->SelectDatasets(bericht->BerichtRID(), data);
    // Bindings of an earlier preparation are dropped first, so the report sees just the datasets
    // SelectDatasets enabled for this id.
    FReport.ClearDatasets();
    for (TObjectListDataset *dataset : FReportData->EnabledDatasets())
        FReport.BindDataset(dataset);
    declareVariables(bericht->BerichtRID());
    return loaded && bound;
}

// Gives each own variable of the id an empty value. This overwrites what was set before, so values
// from an earlier report do not carry over and callers must set theirs after PrepareReport.
void TdmReport::declareVariables(int rid)
{
    for (const QString &name : eigeneVariablen(rid))
        FReport.SetVariable(name, TReportValue());
}

void TdmReport::SetVariable(const QString &name, const TReportValue &value)
{
    FReport.SetVariable(name, value);
}

void TdmReport::SetStringVariable(const QString &name, const QString &value)
{
    FReport.SetVariable(name, TReportValue::FromText(value));
}

// Fills the six letterhead variables, with empty texts when filiale is null so that an earlier
// branch does not stay on the page. They are not among the names declareVariables blanks.
void TdmReport::SetFilialeVariables(const TFahrschule *filiale)
{
    static const char *const letterhead[][2]
        = { { "Filiale_Name", "Name" }, { "Filiale_Strasse", "Strasse" }, { "Filiale_PLZ", "PLZ" },
              { "Filiale_Ort", "Ort" }, { "Filiale_Telefon", "Telefon1" }, { "Filiale_EMail", "EMail" } };
    // Fields are read by property name at run time. Renaming such a property in the model still
    // compiles, but its letterhead line would then come out empty.
    for (const auto &[variable, field] : letterhead)
        SetStringVariable(
            QString::fromLatin1(variable), filiale ? filiale->property(field).toString() : QString());
}

bool TdmReport::loadTemplateByRID(int rid)
{
    if (rid <= 0)
        return false;
    TBericht bericht;
    bericht.SetBerichtRID(rid);
    return loadTemplate(&bericht);
}

// The template text has a visitor group of its own, which fills it into the passed object; the
// caller's bericht is therefore changed. If its source is still empty afterwards, the result is
// false.
bool TdmReport::loadTemplate(TBericht *bericht)
{
    if (!bericht)
        return false;
    ExecuteVisitorGroup(u"LoadBerichtBerichtSource"_s, bericht);
    return loadTemplateFromBericht(*bericht);
}

bool TdmReport::loadTemplateFromBericht(const TBericht &bericht)
{
    if (bericht.BerichtSource().isEmpty())
        return false;
    // The ids are recorded after the text has been decoded and parsed. When either step raises,
    // FLoadedRID does not name the new template, and a later PrepareReport does not mistake it for
    // loaded.
    FReport.LoadFromText(DecodeBerichtSource(bericht.BerichtSource()));
    FLoadedRID = bericht.BerichtRID();
    FLoadedOID = bericht.OIDAsString();
    FAlignmentOID = bericht.DruckausrichtungOID();
    // A stored count of 0 or less still prints one copy.
    FCopies = std::max(1, bericht.Kopienanzahl());
    return true;
}

// Also serves ShowPreparedReport as the test for something to show. The page stays owned by the
// template in FReport, so the pointer must not be deleted or kept across another load.
TReportPage *TdmReport::GetFirstReportPage() const
{
    return FReport.HasReportPage() ? FReport.Template().Pages.front().get() : nullptr;
}

// Sets the print offsets from the alignment named by the loaded definition. True covers a report
// without an alignment, which prints at offset 0; false means that reading failed, the user was
// told and the report must not be shown.
bool TdmReport::readPrintAlignment()
{
    FOffsetTop = 0;
    FOffsetLeft = 0;
    if (!IsValidOID(FAlignmentOID))
        return true;
    // The default OID is a placeholder, replaced here by the alignment chosen in the options. Any
    // other OID is read as it stands.
    TDruckausrichtung ausrichtung;
    ausrichtung.SetOIDAsString(FAlignmentOID == QLatin1StringView(DefaultDruckausrichtungOID)
            ? GetOptions().DefaultDruckausrichtung()
            : FAlignmentOID);
    try {
        ausrichtung.Read();
    } catch (const Exception &e) {
        // Printed without its offsets, a pre-printed form would be filled in off its fields.
        ReportServices().ShowError(QApplication::activeWindow(),
            u"Die Druckausrichtung des Berichts kann nicht gelesen werden:\n"_s + e.Message());
        return false;
    }
    if (ausrichtung.ObjectState() == posClean) {
        FOffsetTop = ausrichtung.VersatzOben();
        FOffsetLeft = ausrichtung.VersatzLinks();
    }
    return true;
}

// Does nothing without a report page. Otherwise the module is reset on every way out, so showing
// the same report again takes another PrepareReport.
void TdmReport::ShowPreparedReport(bool allowPreviewEdit)
{
    if (!GetFirstReportPage())
        return;
    // Also when preparing or the preview fails: the next preparation starts afresh.
    const auto reset = qScopeGuard([this] { resetTemplate(); });

    // Must come before the print options are filled, since it sets the two offsets they take.
    // Giving up here still runs the reset above.
    if (!readPrintAlignment())
        return;
    TPreparedReport pages = FReport.Prepare();
    TPreviewOptions options;
    options.AllowEdit = allowPreviewEdit;
    options.Print.OffsetTop = FOffsetTop;
    options.Print.OffsetLeft = FOffsetLeft;
    options.Print.Copies = FCopies;
    options.Print.DocumentName = pages.Title;
    options.Pdf.Title = pages.Title;
    options.Pdf.Author = u"Lenzora"_s;
    options.Pdf.Subject = u"Lenzora PDF-Export"_s;
    options.AfterPrint = [this](const TPreparedReport &printed) { afterPrint(printed); };
    // A PDF written from the preview counts as printed for the caller, and so it leaves the
    // print copy a print leaves.
    options.AfterPdfExport = [this](const TPreparedReport &written) { afterPrint(written); };
    options.PlacementFileName = GetWindowStateFileName();
    ShowReportPreview(pages, options, QApplication::activeWindow());
}

void TdmReport::ShowPreparedReportWithPrintCopy(const QString &printCopyFileName)
{
    // afterPrint reads the name from this member when the preview calls back. The guard clears it
    // even if showing raises, so a later report shown without a copy does not write one under this
    // name.
    FPrintCopyFileName = printCopyFileName;
    const auto forget = qScopeGuard([this] { FPrintCopyFileName.clear(); });
    ShowPreparedReport(false);
}

// Runs after each print and each PDF export from the preview, so printing twice under the name "X"
// leaves X.zip and X_1.zip.
void TdmReport::afterPrint(const TPreparedReport &printed)
{
    // The copy of what was printed is stored even when the caller's handler fails.
    std::exception_ptr failure;
    if (OnAfterPrintReport) {
        try {
            OnAfterPrintReport();
        } catch (...) {
            // The handler's exception is held back until the copy is written and then passed on
            // unchanged. If saving the copy raises as well, that exception goes out instead.
            failure = std::current_exception();
        }
    }
    if (!FPrintCopyFileName.isEmpty())
        SavePrintCopy(printed, FPrintCopyFileName);
    if (failure)
        std::rethrow_exception(failure);
}

// Ends a run by forgetting which template is loaded, so the next PrepareReport for a positive id
// reads it again and sees changes stored meanwhile. The parsed template itself stays in FReport,
// and OnAfterPrintReport is left as it is.
void TdmReport::resetTemplate()
{
    FLoadedRID = 0;
    FLoadedOID.clear();
    FAlignmentOID.clear();
    FCopies = 1;
    FOffsetTop = 0;
    FOffsetLeft = 0;
    // The bound objects belong to the caller, who frees them after the preview.
    FReportData->DisableDatasets();
    FReport.ClearDatasets();
}

// --- print copies ---------------------------------------------------------------------------

QString TdmReport::PrintCopyAuthor()
{
    return GetOptions().Druckkopien()->PrintCopyAuthor();
}

// Tries base.zip, then base_1.zip, base_2.zip and so on. The name is free only at the moment of
// the test, so a caller still has to create the file in a way that fails when it exists.
QString TdmReport::PrintCopyArchiveName(const QString &printCopyFileName)
{
    // The name comes without extension and may hold dots of its own ("Dr. Meier").
    const QString &base = printCopyFileName;
    QString name = base + u".zip"_s;
    for (int i = 1; QFileInfo::exists(name); ++i)
        name = u"%1_%2.zip"_s.arg(base).arg(i);
    return name;
}

// Writes the report as a PDF inside a new ZIP file and returns the name used. An empty file name
// or a missing folder gives an empty result without an error; failures while packing or writing
// raise. PDF and archive are built in memory first, so a failure there leaves no file behind.
QString TdmReport::SavePrintCopy(const TPreparedReport &report, const QString &printCopyFileName)
{
    const QFileInfo target(QDir::fromNativeSeparators(printCopyFileName));
    if (target.fileName().isEmpty() || !target.dir().exists())
        return {};

    TPdfOptions document;
    document.Title = report.Title;
    document.Author = PrintCopyAuthor();
    document.Subject = u"Lenzora PDF-Export"_s;
    QBuffer pdf;
    ExportReportPdf(report, &pdf, document);

    const auto failed = [](const QString &name, const QString &reason) {
        return Exception(u"Die Druckkopie „%1“ kann nicht gespeichert werden:\n%2"_s.arg(
            QDir::toNativeSeparators(name), reason));
    };
    QBuffer archive;
    archive.open(QIODevice::ReadWrite);
    try {
        TNanoZip zip;
        zip.SetCompressionMethod(cmDeflated);
        zip.SetCompressionLevel(TNanoCompressionLevel::clTight); // deflate level 6
        zip.SetContainer(&archive);
        TNanoContent content;
        // Appends to the full file name instead of replacing an extension: "Dr. Meier" becomes
        // "Dr. Meier.pdf", where cutting at the dot would leave "Dr".
        content.SetName(target.fileName() + u".pdf"_s);
        content.SetDateTime(Now());
        content.Stream()->write(pdf.data());
        zip.AddContent(&content);
        zip.SetContainer(nullptr);
    } catch (const EInvalidContent &) {
        throw failed(target.filePath(),
            u"Der Dateiname enthält Zeichen, die ein ZIP-Archiv nicht aufnimmt (: * ?)."_s);
    }

    // A new file only: an archive that appears meanwhile under the chosen name is never
    // overwritten, the next free name is taken instead.
    const QString fileName = target.filePath();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString name = PrintCopyArchiveName(fileName);
        QFile file(name);
        // NewOnly makes the test and the creation one step. If opening fails and the name now
        // exists, another writer was faster and the next round picks a new name; any other reason,
        // such as missing rights, is reported at once.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(name))
                continue;
            throw failed(name, file.errorString());
        }
        // flush brings out errors that buffering would hide, such as a full disk. The incomplete
        // archive is removed so that it cannot pass for a valid copy.
        if (file.write(archive.data()) != archive.size() || !file.flush()) {
            // Read before close, which clears the error text.
            const QString error = file.errorString();
            file.close();
            file.remove();
            throw failed(name, error);
        }
        return name;
    }
    throw Exception(u"Für die Druckkopie „%1“ ist kein freier Dateiname zu finden."_s.arg(
        QDir::toNativeSeparators(fileName)));
}

// --- standard templates -----------------------------------------------------------------

QList<TStandardBerichtTemplate> StandardBerichtTemplates()
{
    // Five digits are the report id, an optional -1 to -9 the variant, and a name has to follow
    // the underscore: "17300-2_Liste.xml" gives id 17300, variant 2. XML files named otherwise are
    // passed over.
    static const QRegularExpression fileName(u"^([0-9]{5})(?:-([1-9]))?_.+\\.xml$"_s);
    // The check below parses the templates' expressions, which call the program's functions.
    RegisterReportFunctions();
    QList<TStandardBerichtTemplate> templates;
    const QDir dir(u":/reports"_s);
    for (const QString &name : dir.entryList({ u"*.xml"_s }, QDir::Files, QDir::Name)) {
        const QRegularExpressionMatch m = fileName.match(name);
        if (!m.hasMatch())
            continue;
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            throw EReportError(u"Die Standardvorlage „%1“ kann nicht gelesen werden."_s.arg(name));
        TStandardBerichtTemplate t;
        t.RID = m.captured(1).toInt();
        t.Variante = m.captured(2).toInt(); // 0 without a variant
        t.Text = QString::fromUtf8(file.readAll());
        t.FileName = name;
        // Parsed here as a check and to get the title. One unreadable or faulty template raises
        // with its file name and no list is returned.
        TReport check;
        try {
            check.LoadFromText(t.Text);
        } catch (const EReportError &e) {
            throw EReportError(u"Die Standardvorlage „%1“ ist fehlerhaft: %2"_s.arg(name, e.Message()));
        }
        t.Name = check.Template().Title.isEmpty() ? name : check.Template().Title;
        templates.append(t);
    }
    return templates;
}

// Derives a fixed 16-character OID from id and variant: 17300 with variant 2 gives 2017300, padded
// to "DEF0000002017300"; without a variant it is "DEF0000000017300". The factor keeps variants
// apart as long as ids stay below 1,000,000. InstallStandardBerichte finds installed rows by this
// text, so another format would make them look missing.
QString StandardBerichtOID(int rid, int variante)
{
    return u"DEF%1"_s.arg(qint64(variante) * 1000000 + rid, 13, 10, QChar(u'0'));
}

QString TStandardBerichtTemplate::OID() const
{
    return StandardBerichtOID(RID, Variante);
}

// Writes the definitions as one component stream, a signature followed by a list, and has the
// export manager wrap it. The list must be closed before records is handed over. Sources are
// encoded as they are for the database.
QByteArray BuildStandardBerichtePackageOf(const QList<TStandardBerichtTemplate> &templates, int version)
{
    QByteArray records;
    TComponentWriter writer(records);
    writer.WriteSignature();
    writer.WriteListBegin();
    for (const TStandardBerichtTemplate &t : templates) {
        TBericht bericht;
        bericht.SetOIDAsString(t.OID());
        bericht.SetBerichtRID(t.RID);
        bericht.SetBerichtVersion(version);
        bericht.SetName(t.Name);
        bericht.SetBerichtSource(EncodeBerichtSource(t.Text));
        bericht.WriteObject(&writer);
    }
    writer.WriteListEnd();
    return TExportManager::BuildStandardBerichtePackage(records, version);
}

// The exchange-file entry of the report definitions: "DF210".
constexpr int BerichtExportCode = 210;

int ImportStandardBerichtePackage(const QString &fileName)
{
    TExportManager manager;
    // the caller names the program's own package
    manager.OwnPackageFileName = fileName;
    // Raising the select count marks the report definitions as the entry to import. This has to
    // happen before ImportFromFile.
    if (TExportItem *item = manager.FindItem(BerichtExportCode))
        item->IncSelectCount();
    return manager.ImportFromFile(fileName);
}

// Inserts missing standard definitions and updates those with a lower version; the result counts
// both. With version 5, a stored 3 is updated while a stored 5 or 7 is left alone. Other
// definitions of the same id, which have other OIDs, are not touched.
int InstallStandardBerichte(const QList<TStandardBerichtTemplate> &templates, int version)
{
    int changed = 0;
    for (const TStandardBerichtTemplate &t : templates) {
        // The definitions of the id: a single read leaves a missing row looking read.
        TBerichtList stored;
        stored.BerichtRID = t.RID;
        stored.Read();
        const QString oid = t.OID();
        // Points into stored, so it is valid only within this round of the loop.
        const TBericht *installed = nullptr;
        for (int i = 0; i < stored.Count(); ++i)
            if (stored.GetItems(i)->OIDAsString() == oid)
                installed = stored.GetItems(i);
        const bool missing = installed == nullptr;
        if (!missing && installed->BerichtVersion() >= version)
            continue;
        TBericht bericht;
        bericht.SetOIDAsString(oid);
        if (!missing) {
            // The full row is read first so that fields not set below keep their stored values
            // when the update is written.
            bericht.Read();
            bericht.SetObjectState(posClean);
        }
        bericht.SetBerichtRID(t.RID);
        bericht.SetBerichtVersion(version);
        bericht.SetName(t.Name);
        bericht.SetBerichtSource(EncodeBerichtSource(t.Text));
        if (missing) {
            // The row must exist before its template can be written, because
            // SaveBerichtBerichtSource is run as an update of it. The new definition becomes the
            // active one only if its id has none yet.
            bericht.Save();
            // The template has a group of its own: the save never writes it.
            bericht.SetObjectState(posUpdate);
            ExecuteVisitorGroup(u"SaveBerichtBerichtSource"_s, &bericht);
            bericht.MakeAktivWhenNoneIs();
        } else {
            ExecuteVisitorGroup(u"SystemUpdateStandardBericht"_s, &bericht);
        }
        ++changed;
    }
    return changed;
}
