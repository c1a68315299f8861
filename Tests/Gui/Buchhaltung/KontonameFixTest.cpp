/*
 * Checks the dialog in which a user shortens an account name made of a learner's last name, first
 * names and nickname. buildName calls TKontoList::BuildKontoname, a presenter passes the dialog to
 * the test's callback, and the callback types a second part and presses a button. The name that
 * comes back shows what was accepted.
 */
#include "Gui/Buchhaltung/frm_KontonameFix.h"
#include "Models/u_KontoBOM.h"
#include "Models/u_MainBOM.h"
#include "Platform/Widgets/Forms.h"
#include "UserActions.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// 49 characters as caption: "Schmidt-Wolfenbüttel, Maximilian Alexander (Maxi)"
void fillLearner(TFahrschueler &f)
{
    f.SetNachname(u"Schmidt-Wolfenbüttel"_s);
    f.SetVorname(u"Maximilian Alexander"_s);
    f.SetSpitzName(u"Maxi"_s);
}

/// Builds the account name interactively; drive acts on the dialog.
QString buildName(const std::function<void(TfrmKontonameFix &)> &drive, int *shown = nullptr)
{
    InstallKontonameDialog();
    TFahrschueler f;
    fillLearner(f);
    // Has to exist before BuildKontoname runs, since the callback acts during that call. The cast
    // to a reference throws std::bad_cast if a different dialog turns up.
    ScopedModalPresenter presenter([&](QDialog &d) { drive(dynamic_cast<TfrmKontonameFix &>(d)); });
    QString name;
    TKontoList::BuildKontoname(&f, true, name);
    if (shown)
        *shown = presenter.Count();
    return name;
}

} // namespace

TEST(KontonameFix, CountsLettersAndTakesOnlyANameThatFits)
{
    struct Case
    {
        const char *Name;
        const char16_t *SecondPart;
        const char16_t *Info;
        bool Takeable;
    };
    // The last name has 20 characters, the separator 2 and the limit is 40. The full second part
    // has 27, so 49 is 9 too many; 17 make 39 and leave one, 18 fill it exactly. With an empty
    // second part the separator isn't counted either, hence 20 left.
    const Case cases[] = {
        { "too long", u"Maximilian Alexander (Maxi)", u"9 Buchstaben zu viel", false },
        { "one left", u"Maximilian Alexan", u"1 Buchstaben möglich", true },
        { "exactly full", u"Maximilian Alexand", u"0 Buchstaben möglich", true },
        { "last name alone", u"", u"20 Buchstaben möglich", true },
    };
    int shown = 0;
    const QString name = buildName(
        [&](TfrmKontonameFix &dlg) {
            EXPECT_EQ(dlg.windowTitle(), u"Kontoname zusammenstellen"_s);
            EXPECT_EQ(dlg.edtNachname->Text(), u"Schmidt-Wolfenbüttel"_s);
            EXPECT_FALSE(dlg.edtNachname->isEnabled());
            EXPECT_EQ(dlg.btnOk->text(), u"Ü&bernehmen"_s);
            EXPECT_EQ(dlg.btnCancel->text(), u"Abbruch"_s);
            EXPECT_EQ(dlg.edtVorname->Text(), u"Maximilian Alexander (Maxi)"_s);
            for (const Case &c : cases) {
                SCOPED_TRACE(c.Name);
                TypeInto(dlg.edtVorname, QString::fromUtf16(c.SecondPart));
                EXPECT_EQ(dlg.lblInfo->text(), QString::fromUtf16(c.Info));
                EXPECT_EQ(dlg.btnOk->isEnabled(), c.Takeable);
                EXPECT_EQ(dlg.lblInfo->palette().color(QPalette::WindowText) == QColor(Qt::red), !c.Takeable);
            }
            // The loop ended with an empty second part, so the longest one that fits is typed
            // again before the dialog is accepted.
            TypeInto(dlg.edtVorname, u"Maximilian Alexand"_s);
            dlg.btnOk->click();
        },
        &shown);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(name, u"Schmidt-Wolfenbüttel, Maximilian Alexand"_s);
    EXPECT_EQ(name.size(), TKontoList::MaxKontonameLength);
}

TEST(KontonameFix, ClearedSecondPartLeavesTheLastName)
{
    const QString name = buildName([](TfrmKontonameFix &dlg) {
        TypeInto(dlg.edtVorname, QString());
        dlg.btnOk->click();
    });
    EXPECT_EQ(name, u"Schmidt-Wolfenbüttel"_s);
}

TEST(KontonameFix, CancelLeavesTheShorteningToTheAccounts)
{
    const QString name = buildName([](TfrmKontonameFix &dlg) {
        // This text would fit, so its absence from the result shows that cancelling discards what
        // was typed. The name is still cut to the limit.
        TypeInto(dlg.edtVorname, u"Max"_s);
        dlg.btnCancel->click();
    });
    EXPECT_NE(name, u"Schmidt-Wolfenbüttel, Max"_s);
    EXPECT_LE(name.size(), TKontoList::MaxKontonameLength);
    EXPECT_TRUE(name.startsWith(u"Schmidt-Wolfenbüttel, Maximilian"_s)) << name.toStdString();
}
