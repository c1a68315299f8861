#include "Platform/Widgets/ItemRows.h"
#include "GlyphCheck.h"
#include "GuiTestSupport.h"
#include "Platform/Persistence/PerObj.h"
#include "UserActions.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Two names that differ only in the dots of a capital, and a third one to be the current row.
const QStringList UmlautNames { u"Groß-Öhler, Änne"_s, u"Groß-Ohler, Anne"_s, u"Müller, Jo"_s };

// The window that holds the box: the popups open from a shown, active window, as on screen.
struct PopupHost
{
    PopupHost()
    {
        widget.resize(360, 240);
        new QVBoxLayout(&widget);
    }
    template <class W> W *Add(std::unique_ptr<W> child)
    {
        W *w = child.release();
        widget.layout()->addWidget(w);
        return w;
    }
    void Show(const QFont &font)
    {
        widget.setFont(font);
        ShowActive(&widget);
    }
    QWidget widget;
};

// The height a row needs when its text box of ascent and descent is centred in it: the dots
// of "Ö" reach above the ascent by the overhang.
int wholeGlyphHeight(const QFont &font)
{
    const QFontMetrics metrics(font);
    const int overhang = std::max(0, -metrics.tightBoundingRect(u"ÖÄÜ"_s).y() - metrics.ascent());
    return metrics.height() + 2 * overhang;
}

// The box of a case in the window, opened: the list view that shows its rows.
using PopupOpening = std::function<QAbstractItemView *(PopupHost &, const QFont &)>;

QAbstractItemView *openComboList(PopupHost &window, const QFont &font, QComboBox *combo)
{
    window.Show(font);
    combo->setCurrentIndex(2);
    return OpenList(combo);
}

QFont fontOfPoints(int points)
{
    QFont font = QApplication::font();
    font.setPointSize(points);
    return font;
}

} // namespace

// Every popup row, and every row of a list given whole glyphs, shows its whole glyphs: the
// dots of a capital umlaut are drawn, so that "Groß-Öhler" never reads "Groß-Ohler", in each
// kind of drop-down list and at each size.
TEST(ItemRows, EveryPopupRowShowsTheDotsOfCapitalUmlauts)
{
    TPerObjList kunden;
    for (const QString &name : UmlautNames) {
        auto *k = new TTestKunde;
        k->SetName(name);
        kunden.Add(k);
    }
    const auto lookup = [&](int rows) {
        return [&kunden, rows](PopupHost &window, const QFont &font) {
            auto *box = window.Add(std::make_unique<TcxLookupComboBox>());
            box->Properties().KeyFieldNames = u"Name"_s;
            box->Properties().ListFieldNames = u"Name"_s;
            box->SetListSource(&kunden);
            box->SetEditValue(UmlautNames.at(2));
            if (rows > 0)
                box->SetDropDownRows(rows);
            return openComboList(window, font, box->Combo());
        };
    };
    const auto comboBox = [](TcxDropDownListStyle style, int rows) {
        return [style, rows](PopupHost &window, const QFont &font) {
            auto *box = window.Add(std::make_unique<TcxComboBox>());
            box->SetDropDownListStyle(style);
            box->SetItems(UmlautNames);
            if (rows > 0)
                box->SetDropDownRows(rows);
            return openComboList(window, font, box->Combo());
        };
    };
    const PopupOpening imageCombo = [](PopupHost &window, const QFont &font) {
        auto *box = window.Add(std::make_unique<TcxImageComboBox>());
        for (int i = 0; i < UmlautNames.size(); ++i)
            box->AddItem(UmlautNames.at(i), -1, i);
        box->SetDropDownRows(8);
        return openComboList(window, font, box->Combo());
    };
    const PopupOpening checkCombo = [](PopupHost &window, const QFont &font) {
        auto *box = window.Add(std::make_unique<TcxCheckComboBox>());
        for (int i = 0; i < UmlautNames.size(); ++i)
            box->AddItem(UmlautNames.at(i), i);
        window.Show(font);
        return OpenList(box->Combo());
    };
    const PopupOpening plainEditableCombo = [](PopupHost &window, const QFont &font) {
        auto *box = window.Add(std::make_unique<QComboBox>());
        box->setEditable(true);
        box->addItems(UmlautNames);
        ShowWholeGlyphRows(box->view());
        return openComboList(window, font, box);
    };
    const PopupOpening completer = [](PopupHost &window, const QFont &font) {
        auto *line = window.Add(std::make_unique<QLineEdit>());
        auto *c = new QCompleter(UmlautNames, line);
        line->setCompleter(c);
        ShowWholeGlyphRows(c->popup());
        window.Show(font);
        line->setFocus();
        QTest::keyClicks(line, u"Groß"_s);
        EXPECT_TRUE(QTest::qWaitFor([&] { return c->popup()->isVisible(); }));
        return c->popup();
    };
    const PopupOpening checkList = [](PopupHost &window, const QFont &font) {
        auto *box = window.Add(std::make_unique<TcxCheckListBox>());
        for (const QString &name : UmlautNames)
            box->AddItem(name);
        window.Show(font);
        return box;
    };
    const PopupOpening tree = [](PopupHost &window, const QFont &font) {
        auto *view = window.Add(std::make_unique<QTreeWidget>());
        view->setHeaderHidden(true);
        for (const QString &name : UmlautNames)
            new QTreeWidgetItem(view, { name });
        ShowWholeGlyphRows(view);
        window.Show(font);
        return view;
    };
    const struct
    {
        const char *name;
        PopupOpening open;
        int points;
    } cases[] = {
        { "lookup box with rows, as a list below the box", lookup(8), 9 },
        { "lookup box with rows, a larger font", lookup(8), 16 },
        { "lookup box without rows", lookup(0), 9 },
        { "fixed list with rows", comboBox(lsFixedList, 8), 9 },
        { "editable list", comboBox(lsEditList, 0), 9 },
        { "editable list, a small font", comboBox(lsEditList, 0), 7 },
        { "image combo box with rows", imageCombo, 9 },
        { "check combo box", checkCombo, 9 },
        { "Qt's editable combo box given whole glyphs", plainEditableCombo, 9 },
        { "completer", completer, 9 },
        { "check list box (no popup)", checkList, 9 },
        { "Qt's tree given whole glyphs (the screens' trees)", tree, 9 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PopupHost window;
        const QFont font = fontOfPoints(c.points);
        QAbstractItemView *view = c.open(window, font);
        ASSERT_TRUE(view && view->isVisible());
        // the rows compared are drawn alike: the third is the current one
        view->setCurrentIndex(view->model()->index(2, 0));
        const QRect umlaut = view->visualRect(view->model()->index(0, 0));
        EXPECT_GE(umlaut.height(), wholeGlyphHeight(view->font())) << umlaut.height();
        EXPECT_GT(ShownShareOfMarks(view, 0, 1), 0.9) << "the dots are cut off";
        QTest::keyClick(view, Qt::Key_Escape);
    }
}

// A list that opened as a menu and turns into a list below the box (its rows set later)
// draws its rows as such a list does from the start.
TEST(ItemRows, AListThatTurnsFromAMenuIntoAListDrawsAsAList)
{
    const auto rowHeight = [](TcxComboBox &box) {
        QAbstractItemView *view = OpenList(box.Combo());
        const int height = view->visualRect(view->model()->index(0, 0)).height();
        QTest::keyClick(view, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view->isVisible(); }));
        return height;
    };
    PopupHost window;
    auto *listFromTheStart = window.Add(std::make_unique<TcxComboBox>());
    auto *turned = window.Add(std::make_unique<TcxComboBox>());
    for (TcxComboBox *box : { listFromTheStart, turned }) {
        box->SetDropDownListStyle(lsFixedList);
        box->SetItems(UmlautNames);
    }
    listFromTheStart->SetDropDownRows(8);
    window.Show(QApplication::font());
    const int asMenu = rowHeight(*turned);
    turned->SetDropDownRows(8);
    const int asList = rowHeight(*listFromTheStart);
    EXPECT_EQ(rowHeight(*turned), asList) << "as a menu: " << asMenu;
}

// Rows given whole glyphs are edited in place as before: the editor comes from the view's own
// delegate, Enter takes the text, Escape leaves the row as it was.
TEST(ItemRows, ARowGivenWholeGlyphsIsEditedInPlaceAsBefore)
{
    PopupHost window;
    auto *view = window.Add(std::make_unique<QTreeWidget>());
    view->setHeaderHidden(true);
    for (const QString &name : UmlautNames) {
        auto *item = new QTreeWidgetItem(view, { name });
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    ShowWholeGlyphRows(view);
    window.Show(QApplication::font());
    const struct
    {
        const char *name;
        Qt::Key key;
        QString shown;
    } cases[] = {
        { "Enter takes the text", Qt::Key_Return, u"Öhler-Neu"_s },
        { "Escape keeps the row", Qt::Key_Escape, u"Öhler-Neu"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QModelIndex index = view->model()->index(0, 0);
        view->setCurrentIndex(index);
        view->edit(index);
        auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(index));
        if (!editor)
            editor = view->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, c.key == Qt::Key_Return ? u"Öhler-Neu"_s : u"verworfen"_s);
        QTest::keyClick(editor, c.key);
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->findChild<QLineEdit *>() == nullptr; }));
        EXPECT_EQ(view->topLevelItem(0)->text(0), c.shown);
    }
}
