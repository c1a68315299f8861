#include "GuiTestSupport.h"

#include "Platform/Widgets/PublishedProperties.h"

// Dates are published as TDateTime, an alias of double that Qt reports as "double": the
// declared name tells a date from a number.
TEST(PublishedProperties, TheDeclaredTypeNameIsTheOneWritten)
{
    const struct
    {
        const char *property;
        const char *declared;
    } cases[] = {
        { "Geburtsdatum", "TDateTime" }, { "Rabatt", "double" }, { "Guthaben", "Currency" },
        { "Name", "QString" }, { "Anzahl", "int" }, { "OIDAsString", "QString" }, // declared in a base class
    };
    TTestKunde kunde;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.property);
        const QMetaProperty prop = FindPublishedProperty(&kunde, QString::fromLatin1(c.property));
        ASSERT_TRUE(prop.isValid());
        EXPECT_EQ(DeclaredTypeName(prop), QByteArray(c.declared));
    }
}
