#pragma once
// The report module: the one way from the program to the report engine. It loads the
// template stored for a report id, has the datasets of TdmReportData bound, declares the
// report's own variables, shows the modal preview, moves prints by the template's print
// alignment and stores PDF copies of prints in ZIP archives.
//
//   if (dmReport.PrepareReportByRID(16300, &rows)) {       // template, datasets, variables
//       dmReport.SetStringVariable(u"Mandant"_s, mandant); // a plain value, never quoted
//       dmReport.SetVariable(u"Jahr"_s, TReportValue::FromInteger(2024));
//       dmReport.ShowPreparedReport(false);                // modal; forgets the template
//   }
//
// One report is prepared and shown at a time; the objects bound to the datasets must live
// until the preview has closed. Main thread only.
#include "Platform/Report/Report.h"

#include <QObject>
#include <functional>

class TBericht;
class TFahrschule;
class TdmReportData;
class TPerObjAbs;

/// The text stored in BERICHT.BERICHTSOURCE for a template: the template itself, or, when
/// that is large and compresses, CompressedBerichtSourcePrefix followed by the Base64 text
/// of its UTF-8 bytes in zlib format. The column stays text that every tool can show.
QString EncodeBerichtSource(const QString &templateText);
/// The template of a stored text, either form. Raises EReportError for a damaged
/// compressed text.
QString DecodeBerichtSource(const QString &stored);
/// No template starts like this: XML begins with "<", blanks or a byte-order mark.
inline constexpr auto CompressedBerichtSourcePrefix = "zlib+base64:";
/// Templates above this many UTF-8 bytes are stored compressed.
inline constexpr int BerichtSourceCompressThreshold = 64 * 1024;

/// A standard report template packed into the program from Reports/<rid>_<name>.xml, or
/// Reports/<rid>-<variant>_<name>.xml for a further standard definition of the same id.
struct TStandardBerichtTemplate
{
    int RID = 0;
    /// 0 for the first standard definition of the id, 1 to 9 for further ones.
    int Variante = 0;
    /// The report's title: the name of its definition.
    QString Name;
    QString Text;
    QString FileName;

    /// The OID of its definition.
    QString OID() const;
};

/// The version of the packed standard templates; a database whose standard definitions
/// are older gets them anew. Raise it with every change of a file under Reports/.
inline constexpr int StandardBerichteVersion = 11;

/// The standard templates packed into the program, by report id. Raises EReportError for
/// a template that cannot be read (a build without the report files has none).
QList<TStandardBerichtTemplate> StandardBerichtTemplates();

/// The OID of a standard definition: "DEF" and, in 13 digits, the variant times 1000000
/// plus the report id (DEF0000000017300; the second contract DEF0000002030100).
QString StandardBerichtOID(int rid, int variante = 0);

/// Installs the packed standard templates into BERICHT as the import of a standard-report
/// package does: a missing definition is created with its template and made the active
/// one of its id (ids above 29999, such as the contracts, are chosen by OID instead); one of an older version
/// gets version, name and template anew and keeps its other columns (print alignment, copies, activation).
/// The user's own definitions are left alone. Returns the number of definitions created or updated; raises
/// when a save fails.
int InstallStandardBerichte(const QList<TStandardBerichtTemplate> &templates = StandardBerichtTemplates(),
    int version = StandardBerichteVersion);

/// The standard-report package of the templates with their version: the build places it
/// beside the program, which offers it as the update of older standard definitions.
QByteArray BuildStandardBerichtePackageOf(
    const QList<TStandardBerichtTemplate> &templates = StandardBerichtTemplates(),
    int version = StandardBerichteVersion);

/// Imports a standard-report package (only its report templates); the import's result
/// (TExportManager::TImportResult).
int ImportStandardBerichtePackage(const QString &fileName);

class TdmReport : public QObject
{
    Q_OBJECT
public:
    /// reportData: the dataset module (default: TdmReportData::Instance()).
    explicit TdmReport(TdmReportData *reportData = nullptr, QObject *owner = nullptr);
    ~TdmReport() override;

    /// The module of the running program (the most recently created one).
    static TdmReport *Instance();

    /// Loads, prepares and shows the report of rid with data (a list, one object or nil).
    /// Says so in a message when rid has no template; shows nothing for an id that is not
    /// known or rid <= 0.
    void ShowReportByRID(int rid, TPerObjAbs *data);
    /// PrepareReport with the active template of rid; False for rid <= 0.
    bool PrepareReportByRID(int rid, TPerObjAbs *data);
    /// Loads the template of bericht (the very definition when its OID is set, else the
    /// active one of its BerichtRID) unless it is loaded already, binds the datasets of the
    /// report id with data and declares the report's own variables (Null). True when a
    /// template is loaded and the report id is known. A faulty template raises EReportError.
    bool PrepareReport(TBericht *bericht, TPerObjAbs *data);

    /// Sets a report variable; a new name is appended; an empty name is ignored.
    void SetVariable(const QString &name, const TReportValue &value);
    /// A text variable. The value is plain: "O'Brien" prints as O'Brien.
    void SetStringVariable(const QString &name, const QString &value);
    /// The letterhead of a branch as the text variables Filiale_Name, Filiale_Strasse,
    /// Filiale_PLZ, Filiale_Ort, Filiale_Telefon and Filiale_EMail; all empty without a branch,
    /// so that a template still loaded keeps nothing of an earlier print.
    void SetFilialeVariables(const TFahrschule *filiale);

    /// Shows the prepared report in the modal preview; allowPreviewEdit lets the user change
    /// any text of the pages. Prints from the preview are moved by the print alignment.
    /// Afterwards, also after an error, the template is forgotten (the next preparation
    /// loads it again). Nothing happens for a template without a page.
    void ShowPreparedReport(bool allowPreviewEdit);
    /// As ShowPreparedReport(false); every print from this preview, and every PDF file
    /// written from it (which counts as printed), also stores a PDF copy of the pages in a new
    /// ZIP archive beside printCopyFileName (see SavePrintCopy). An empty name: no copy.
    void ShowPreparedReportWithPrintCopy(const QString &printCopyFileName);

    /// The first page of the loaded template; nil when there is none.
    TReportPage *GetFirstReportPage() const;
    /// The engine: switch sub-reports and items by name before the show (FindObject).
    TReport &Report() { return FReport; }

    /// Runs after each print from the preview and after each PDF file written from it, before
    /// the print copy is stored; callers save and restore it around a show.
    std::function<void()> OnAfterPrintReport;

    /// Report id of the loaded template; 0 = none.
    int LoadedRID() const { return FLoadedRID; }
    /// DruckausrichtungOID of the loaded template.
    const QString &AlignmentOID() const { return FAlignmentOID; }
    /// The print alignment of the current show, in millimetres.
    double OffsetTop() const { return FOffsetTop; }
    double OffsetLeft() const { return FOffsetLeft; }
    /// The print copy of the current show; empty = none.
    const QString &PrintCopyFileName() const { return FPrintCopyFileName; }

    /// The picture folders, the data folder's "Bilder" before the program folder's.
    QStringList PictureFolders() const { return FReport.PictureFolders(); }
    void SetPictureFolders(const QStringList &folders) { FReport.SetPictureFolders(folders); }

    /// The archive name of a print copy: the name (given without extension; a dot in it
    /// belongs to the name) with ".zip" appended, and "_1", "_2", ... before that while
    /// such a file exists.
    static QString PrintCopyArchiveName(const QString &printCopyFileName);
    /// The author text of the PDF print copies: the setting "Druckkopien" PrintCopyAuthor.
    static QString PrintCopyAuthor();
    /// Stores report as PDF, the entry "<file name>.pdf" deflated at level 6, in a new archive
    /// (PrintCopyArchiveName); never overwrites a file. Nothing for a name without file
    /// part or whose folder does not exist. Returns the archive's path, empty when none was
    /// written; raises Exception when the archive cannot be written (nothing is left behind).
    static QString SavePrintCopy(const TPreparedReport &report, const QString &printCopyFileName);

private:
    bool loadTemplateByRID(int rid);
    bool loadTemplate(TBericht *bericht);
    bool loadTemplateFromBericht(const TBericht &bericht);
    void declareVariables(int rid);
    /// Reads the offsets of the template's print alignment; false (after showing the
    /// German message) when the alignment cannot be read.
    bool readPrintAlignment();
    void afterPrint(const TPreparedReport &printed);
    void resetTemplate();

    TdmReportData *FReportData;
    TReport FReport;
    int FLoadedRID = 0;
    QString FLoadedOID;
    QString FAlignmentOID;
    int FCopies = 1;
    double FOffsetTop = 0;
    double FOffsetLeft = 0;
    QString FPrintCopyFileName;
};
