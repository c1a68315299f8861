/*
 * Checks how a report fills its named pictures from image files in a list of folders. The fixture
 * creates a data folder and a program folder under a temporary root. The report tests write small
 * single-coloured images there, prepare a report from a template and read back a pixel, whose
 * colour tells which source was used. The last test asks the folder lookup directly, without a
 * report.
 */
#include "Platform/Report/Report.h"
#include "Platform/Report/ReportPictures.h"
#include "ReportTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

void writeImage(const QString &path, QColor color, const char *format)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(color);
    ASSERT_TRUE(image.save(path, format)) << path.toStdString();
}

// The top-left pixel stands for the whole image, because the test images have one colour. An
// invalid QColor comes back both for an item without an image and for a name that isn't on the
// first page.
QColor pictureColor(const TPreparedReport &prepared, const QString &name)
{
    for (const auto &item : prepared.Pages.at(0).Items)
        if (item.Name == name)
            return item.Image.isNull() ? QColor() : item.Image.pixelColor(0, 0);
    return {};
}

class ReportPictures : public ::testing::Test
{
protected:
    QTemporaryDir FRoot;
    QString FData;
    QString FProgram;

    void SetUp() override
    {
        ASSERT_TRUE(FRoot.isValid());
        FData = FRoot.filePath(u"Daten/Bilder"_s);
        FProgram = FRoot.filePath(u"Programm/Bilder"_s);
        QDir().mkpath(FData);
        QDir().mkpath(FProgram);
    }
};

const QString LogoTemplate
    = u"<report version=\"1\"><page><band height=\"20\">"
      "<picture name=\"Logo\" left=\"0\" top=\"0\" width=\"20\" height=\"20\"/>"
      "<picture name=\"Unterschrift\" left=\"30\" top=\"0\" width=\"20\" height=\"20\"/>"
      "</band></page></report>"_s;

} // namespace

TEST_F(ReportPictures, DataFolderWinsOverProgramFolder)
{
    writeImage(FData + u"/Logo.png"_s, Qt::red, "PNG");
    // Logo lies in both folders, so red proves that the first folder in the list wins.
    // Unterschrift lies in the second folder alone and in capitals, so green proves the fallback
    // and a lookup that ignores case.
    writeImage(FProgram + u"/logo.bmp"_s, Qt::blue, "BMP");
    writeImage(FProgram + u"/UNTERSCHRIFT.png"_s, Qt::green, "PNG");
    TReport report;
    report.SetPictureFolders({ FData, FProgram });
    report.LoadFromText(LogoTemplate);
    const TPreparedReport prepared = report.Prepare();
    EXPECT_EQ(pictureColor(prepared, u"Logo"_s), QColor(Qt::red));
    EXPECT_EQ(pictureColor(prepared, u"Unterschrift"_s), QColor(Qt::green));
}

TEST_F(ReportPictures, FilesAddedBetweenRunsAreFound)
{
    TReport report;
    report.SetPictureFolders({ FData, FProgram, FRoot.filePath(u"fehlt"_s) });
    report.LoadFromText(LogoTemplate);
    // The same report is prepared twice with a file written in between, so a folder listing kept
    // from the first run would fail the second check.
    EXPECT_FALSE(pictureColor(report.Prepare(), u"Logo"_s).isValid());
    writeImage(FProgram + u"/Logo.jpg"_s, Qt::white, "JPG");
    // JPEG is lossy, hence the check of the lightness instead of an exact colour.
    EXPECT_EQ(pictureColor(report.Prepare(), u"Logo"_s).lightness(), 255);
}

TEST_F(ReportPictures, PictureStoredInTheTemplateIsKept)
{
    // This file matches the picture's name, so yellow in the result proves that the embedded
    // Base64 image takes precedence over the folder.
    writeImage(FData + u"/Logo.png"_s, Qt::red, "PNG");
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    image.save(&png, "PNG");
    TReport report;
    report.SetPictureFolders({ FData });
    report.LoadFromText(u"<report version=\"1\"><page><band height=\"20\">"
                        "<picture name=\"Logo\" left=\"0\" top=\"0\" width=\"20\" height=\"20\">%1</picture>"
                        "</band></page></report>"_s.arg(QString::fromLatin1(png.data().toBase64())));
    EXPECT_EQ(pictureColor(report.Prepare(), u"Logo"_s), QColor(Qt::yellow));
    // Saved and loaded again, the picture stays in the template.
    TReport again;
    again.SetPictureFolders({ FData });
    again.LoadFromText(report.SaveToText());
    EXPECT_EQ(pictureColor(again.Prepare(), u"Logo"_s), QColor(Qt::yellow));
}

TEST_F(ReportPictures, NamesThatLeaveTheFolderFindNothing)
{
    // The file exists one level above the searched folder, so an empty answer is due to the name
    // and not to a missing file.
    writeImage(FRoot.filePath(u"Daten/Geheim.png"_s), Qt::red, "PNG");
    TReportPictureFolders folders;
    folders.SetFolders({ FData });
    const QString names[]
        = { u"../Geheim"_s, u"..\\Geheim"_s, FRoot.filePath(u"Daten/Geheim"_s), u""_s, u".."_s };
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(folders.FindFile(name).isEmpty());
        EXPECT_TRUE(folders.Picture(name).isNull());
    }
}
