/*
 * Presses one key in the spin box of a TcxSpinEdit and compares the value with a table. Each case
 * gets a new editor that ranges from 0 to 120 and starts at 50.
 */
#include "Platform/Widgets/Edits.h"

#include <QDoubleSpinBox>
#include <QTest>
#include <gtest/gtest.h>

// The large step is an amount of its own, not a multiple of the increment; read-only
// editors do not step.
TEST(SpinEdit, PageKeysStepByTheLargeIncrement)
{
    const struct
    {
        const char *name;
        double increment;
        double largeIncrement; // 0: the default
        bool readOnly;
        Qt::Key key;
        double expected;
    } cases[] = {
        { "default large step", 1, 0, false, Qt::Key_PageUp, 60 },
        { "default large step with a coarse increment", 15, 0, false, Qt::Key_PageUp, 60 },
        { "own large step up", 15, 45, false, Qt::Key_PageUp, 95 },
        { "own large step down", 15, 45, false, Qt::Key_PageDown, 5 },
        { "down to the minimum", 1, 100, false, Qt::Key_PageDown, 0 },
        { "up to the maximum", 1, 100, false, Qt::Key_PageUp, 120 },
        { "arrow keys keep the increment", 15, 45, false, Qt::Key_Up, 65 },
        { "read-only", 15, 45, true, Qt::Key_PageUp, 50 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TcxSpinEdit edit;
        edit.SetRange(0, 120);
        edit.SetIncrement(c.increment);
        // For 0 the setter is not called, so the default of 10 applies: 50 becomes 60, even with
        // an increment of 15.
        if (c.largeIncrement > 0)
            edit.SetLargeIncrement(c.largeIncrement);
        edit.SpinBox()->setValue(50);
        edit.SetReadOnly(c.readOnly);
        QTest::keyClick(edit.SpinBox(), c.key);
        // A step past the range stops at its end: 50 - 100 gives 0, 50 + 100 gives 120.
        EXPECT_EQ(edit.Value(), c.expected);
        // Setting the large step must leave the increment alone.
        EXPECT_EQ(edit.SpinBox()->singleStep(), c.increment);
    }
    TcxSpinEdit fresh;
    EXPECT_EQ(fresh.LargeIncrement(), 10);
}
