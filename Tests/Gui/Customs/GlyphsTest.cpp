/*
 * Checks that glyph bitmaps and icon lists exist, differ from each other and reach the controls
 * that show them. Drawing is tested by painting a control into an image and counting pixels of
 * plain colours, one colour for each check state. Where a form takes an icon from a shared list,
 * the test compares cache keys, which shows that it is the very icon at the expected index and not
 * just a similar one. The helpers below supply the coloured strip and the pixel counts.
 */
#include "Platform/Widgets/Glyphs.h"
#include "Core/u_LetterFilterManager.h"
#include "Gui/Customs/frm_CustomAuswahlDialog.h"
#include "Gui/Customs/frm_CustomFilteredListDialog.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "GuiTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Three glyphs in plain colours, so a picture tells which one was drawn.
QPixmap colourStrip()
{
    // Three cells of 13 by 13 pixels side by side, in the order unchecked, checked, grayed that
    // the check glyphs use.
    QPixmap strip(3 * 13, 13);
    QPainter p(&strip);
    p.fillRect(0, 0, 13, 13, QColor(255, 0, 0));
    p.fillRect(13, 0, 13, 13, QColor(0, 255, 0));
    p.fillRect(26, 0, 13, 13, QColor(0, 0, 255));
    return strip;
}

// The mask drops the alpha byte on both sides, so only red, green and blue have to match.
int pixelsOf(const QImage &image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
    return count;
}

// Compares whole pixel values, alpha included, so the same colour with two degrees of transparency
// counts twice.
QSet<QRgb> coloursOf(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours;
}

} // namespace

TEST(Glyphs, ResourceBitmapsAreDrawnForTheNamesFormsUse)
{
    const QPixmap check = LoadResourceBitmap(u"IDS_FLATCHECK"_s);
    // 39 is three glyphs of 13 pixels, which is why the split below asks for 3.
    ASSERT_EQ(check.size(), QSize(39, 13));
    const QList<QPixmap> glyphs = SplitGlyphs(check, 3);
    ASSERT_EQ(glyphs.size(), 3);
    EXPECT_NE(glyphs[0].toImage(), glyphs[1].toImage()); // unchecked, checked, grayed differ
    EXPECT_NE(glyphs[1].toImage(), glyphs[2].toImage());
    EXPECT_NE(glyphs[0].toImage(), glyphs[2].toImage());

    const QPixmap mark = LoadResourceBitmap(u"IDS_MARK_ITEMS"_s);
    ASSERT_EQ(mark.size(), QSize(16, 16));
    // More than two colours means a picture was drawn and not just a flat shape on a background.
    EXPECT_GT(coloursOf(mark).size(), 2);

    EXPECT_TRUE(LoadResourceBitmap(u"IDS_GIBT_ES_NICHT"_s).isNull());
    // Neither a null bitmap nor a count of 0 can be split; both give an empty list.
    EXPECT_TRUE(SplitGlyphs(QPixmap(), 3).isEmpty());
    EXPECT_TRUE(SplitGlyphs(check, 0).isEmpty());
}

TEST(Glyphs, ImageListsOfTheLetterFilterAndTheListActions)
{
    const QList<QIcon> &letters = LettersFilterImages();
    // One image for each of the 26 letters plus one for all letters, which sits last at index 26.
    ASSERT_EQ(letters.size(), 27);
    QSet<QByteArray> distinct;
    for (const QIcon &icon : letters) {
        ASSERT_FALSE(icon.isNull());
        const QImage image = icon.pixmap(16, 16).toImage();
        // QByteArray copies the pixels here, which is needed because the image is gone at the end
        // of each pass.
        distinct.insert(QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()));
    }
    EXPECT_EQ(distinct.size(), 27);

    const QList<QIcon> &actions = ListWorkingImages();
    ASSERT_EQ(actions.size(), 6);
    for (const int index : { 0, 1, 2, 3, 5 }) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(actions[index].isNull());
    }
    // Place 4 is empty but still counts, so the print preview image keeps index 5.
    EXPECT_TRUE(actions[4].isNull());
}

TEST(Glyphs, CheckIndicatorsAreDrawnWithTheGivenGlyphs)
{
    const struct
    {
        const char *name;
        Qt::CheckState state;
        QRgb drawn;
    } cases[] = {
        { "unchecked", Qt::Unchecked, qRgb(255, 0, 0) },
        { "checked", Qt::Checked, qRgb(0, 255, 0) },
        { "grayed", Qt::PartiallyChecked, qRgb(0, 0, 255) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QCheckBox box(u"Aktiv"_s);
        box.setTristate(true);
        SetCheckGlyphs(&box, colourStrip(), 3);
        box.setCheckState(c.state);
        box.resize(box.sizeHint());
        const QImage picture = box.grab().toImage();
        // A whole glyph covers 13 * 13 = 169 pixels. The other two colours must be missing
        // entirely, which would fail if a neighbouring cell of the strip were drawn along with it.
        EXPECT_GE(pixelsOf(picture, c.drawn), 13 * 13);
        for (const auto &other : cases) {
            if (other.drawn != c.drawn) {
                EXPECT_EQ(pixelsOf(picture, other.drawn), 0);
            }
        }

        // Back to the style's own indicator.
        SetCheckGlyphs(&box, QPixmap(), 0);
        EXPECT_EQ(pixelsOf(box.grab().toImage(), c.drawn), 0);
    }

    // The check list draws its items' boxes the same way.
    TcxCheckListBox list;
    list.AddItem(u"Klasse B"_s, true);
    list.AddItem(u"Klasse BE"_s, false);
    list.SetCheckGlyph(colourStrip(), 3);
    list.resize(200, 80);
    // One item is checked and one is not, so a single picture must contain a full green and a full
    // red glyph.
    const QImage picture = list.grab().toImage();
    EXPECT_GE(pixelsOf(picture, qRgb(0, 255, 0)), 13 * 13);
    EXPECT_GE(pixelsOf(picture, qRgb(255, 0, 0)), 13 * 13);
}

TEST(Glyphs, FormsUseTheirImages)
{
    // The selection check list loads the flat check glyphs.
    std::unique_ptr<TfrmCustomAuswahlDialog> auswahl(TfrmCustomDialog::Create<TfrmCustomAuswahlDialog>());
    EXPECT_EQ(auswahl->clbAuswahl->style()->objectName(), u"lzCheckGlyphStyle"_s);

    // The mark button of a check combo box: its glyph, as wide as it is high.
    TcxCheckComboBox combo;
    // No button has index -1, so a handler that was never called cannot be mistaken for one called
    // with index 0.
    int clicked = -1;
    const int index = AddMarkItemsButton(&combo, [&](int i) { clicked = i; });
    QToolButton *button = combo.Button(index);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_EQ(button->width(), button->height());
    button->click();
    EXPECT_EQ(clicked, index);

    // Letter buttons and list actions show the images of their index.
    std::unique_ptr<TfrmCustomFilteredListDialog> liste(
        TfrmCustomDialog::Create<TfrmCustomFilteredListDialog>());
    QAction *k = liste->LetterFilter()->LetterButton(u'K');
    ASSERT_NE(k, nullptr);
    // Counting from A as 0, K is 10. Copies of a QIcon share their cache key, so equal keys mean
    // the same icon.
    EXPECT_EQ(k->icon().cacheKey(), LettersFilterImages()[10].cacheKey());
    QAction *all = liste->LetterFilter()->LetterButton(QChar(AllLettersTag));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->icon().cacheKey(), LettersFilterImages()[26].cacheKey());
    EXPECT_EQ(liste->actDeleteItem->icon().cacheKey(), ListWorkingImages()[1].cacheKey());
    EXPECT_EQ(liste->actPrintPreview->icon().cacheKey(), ListWorkingImages()[5].cacheKey());
}
