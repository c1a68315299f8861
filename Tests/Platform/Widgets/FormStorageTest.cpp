// A window's placement written on hiding and restored on showing. Runs on the offscreen
// platform in every run; with LENZORA_TEST_PLATFORM=xcb on an X display with a window
// manager (look.sh) it shows that reopened windows stand where they were, frame and all.
#include "Platform/Widgets/FormStorage.h"
#include "Platform/Rtl/IniFile.h"
#include "Platform/Widgets/Forms.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString Section = u"Probe"_s;

class PlacedDialog : public QDialog
{
public:
    PlacedDialog(const QString &iniFile, TFormBorderStyle style)
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(u"Preise Fahrstunde"_s, this));
        SetFormBorderStyle(this, style);
        Storage = new TFormStorage(this);
        Storage->IniFileName = iniFile;
        Storage->IniSection = Section;
        Storage->SetActive(true);
    }
    TFormStorage *Storage;
};

// Shows the window as a user opens it, lets the window manager place it, then closes it.
QRect showAndClose(PlacedDialog &dialog)
{
    dialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // the window manager answers the placement after the window is mapped: wait until the
    // place holds still
    QRect shown = dialog.geometry();
    for (int still = 0, round = 0; still < 4 && round < 40; ++round) {
        QTest::qWait(50);
        still = dialog.geometry() == shown ? still + 1 : 0;
        shown = dialog.geometry();
    }
    dialog.hide();
    return shown;
}

QString normPos(const QString &iniFile)
{
    return TIniFile(iniFile).ReadString(Section, u"NormPos"_s, {});
}

QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

TEST(FormStorage, AWindowReopenedTenTimesStandsWhereItWas)
{
    for (const TFormBorderStyle style : { bsSizeable, bsDialog }) {
        SCOPED_TRACE(style == bsSizeable ? "sizeable" : "fixed size");
        QTemporaryDir folder;
        const QString iniFile = folder.filePath(u"Lenzora.wnd"_s);
        const QPoint placed = available().topLeft() + QPoint(140, 160);
        QRect first;
        {
            PlacedDialog dialog(iniFile, style);
            dialog.move(placed);
            first = showAndClose(dialog);
        }
        const QString stored = normPos(iniFile);
        EXPECT_FALSE(stored.isEmpty());
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE(i);
            PlacedDialog dialog(iniFile, style); // each time a new window, as a dialog is made
            EXPECT_EQ(showAndClose(dialog), first);
            EXPECT_EQ(normPos(iniFile), stored);
        }
        // the same window shown again
        PlacedDialog dialog(iniFile, style);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(showAndClose(dialog), first);
    }
}

TEST(FormStorage, ASizeableWindowKeepsItsSizeAndAFixedOneItsLayoutsSize)
{
    QTemporaryDir folder;
    const QString iniFile = folder.filePath(u"Lenzora.wnd"_s);
    const QRect wanted(available().topLeft() + QPoint(60, 70), QSize(420, 260));
    {
        PlacedDialog dialog(iniFile, bsSizeable);
        dialog.setGeometry(wanted);
        showAndClose(dialog);
    }
    PlacedDialog sizeable(iniFile, bsSizeable);
    EXPECT_EQ(showAndClose(sizeable), wanted);
    PlacedDialog fixed(iniFile, bsDialog);
    const QRect shown = showAndClose(fixed);
    EXPECT_EQ(shown.topLeft(), wanted.topLeft());
    EXPECT_EQ(shown.size(), fixed.sizeHint().expandedTo(fixed.minimumSizeHint()));
}

// A placement stored on a larger or another screen comes back inside the available area,
// frame included; one that no screen shows is not used.
TEST(FormStorage, APlacementOffTheScreenIsBroughtInside)
{
    const QRect area = available();
    const struct
    {
        const char *name;
        QRect stored;
        bool restored;
    } cases[] = {
        { "over the right and bottom edge", QRect(area.right() - 100, area.bottom() - 80, 400, 300), true },
        { "larger than the screen",
            QRect(area.left() + 10, area.top() + 10, area.width() + 300, area.height() + 200), true },
        { "beyond every screen", QRect(area.right() + 4000, area.bottom() + 4000, 400, 300), false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString iniFile = folder.filePath(u"Lenzora.wnd"_s);
        TIniFile ini(iniFile);
        ini.WriteInteger(Section, u"FormVersion"_s, 0);
        ini.WriteString(Section, u"NormPos"_s,
            u"%1,%2,%3,%4"_s.arg(c.stored.left())
                .arg(c.stored.top())
                .arg(c.stored.left() + c.stored.width())
                .arg(c.stored.top() + c.stored.height()));
        ini.UpdateFile();
        PlacedDialog dialog(iniFile, bsSizeable);
        const QRect shown = showAndClose(dialog);
        EXPECT_TRUE(area.contains(shown))
            << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
        EXPECT_TRUE(shown.width() <= c.stored.width() && shown.height() <= c.stored.height());
        EXPECT_EQ(shown.size() != dialog.sizeHint(), c.restored);
    }
}
