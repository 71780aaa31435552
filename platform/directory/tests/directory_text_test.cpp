// Typed text escaped for filters and distinguished names: characters with a meaning in the
// syntax come out as escapes, everything else as it was.
#include <gtest/gtest.h>

#include "platform/directory/directory_text.h"
#include "tools/organisation/testing/qt_printing.h"

// Escapes are hexadecimal in upper case, as OpenLDAP writes them; bytes outside ASCII are
// escaped too, which both syntaxes allow.
namespace directory {
namespace {

struct TextCase {
  const char* name;
  QString typed;
  QString expected;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class FilterValueTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(FilterValueTest, EscapesFilterSyntax) { EXPECT_EQ(FilterValue(GetParam().typed), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Typed, FilterValueTest,
    ::testing::Values(TextCase{"Plain", QStringLiteral("alice@demo.test"), QStringLiteral("alice@demo.test")},
                      TextCase{"Star", QStringLiteral("*"), QStringLiteral("\\2A")},
                      TextCase{"Parentheses", QStringLiteral("a)(uid=*"), QStringLiteral("a\\29\\28uid=\\2A")},
                      TextCase{"Backslash", QStringLiteral("a\\2a"), QStringLiteral("a\\5C2a")},
                      TextCase{"Nul", QStringLiteral("alice") + QChar(0), QStringLiteral("alice\\00")},
                      TextCase{"Accented", QStringLiteral("Zoë"), QStringLiteral("Zo\\C3\\AB")}),
    [](const auto& info) { return std::string(info.param.name); });

class RelativeNameTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(RelativeNameTest, EscapesNameSyntax) { EXPECT_EQ(RelativeName(QStringLiteral("cn"), GetParam().typed), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Typed, RelativeNameTest,
    ::testing::Values(TextCase{"Plain", QStringLiteral("Alice Archer"), QStringLiteral("cn=Alice Archer")},
                      TextCase{"Comma", QStringLiteral("Archer, Alice"), QStringLiteral("cn=Archer\\2C Alice")},
                      TextCase{"PlusAndEquals", QStringLiteral("a+b=c"), QStringLiteral("cn=a\\2Bb\\3Dc")},
                      TextCase{"LeadingHashAndSpace", QStringLiteral("#1 "), QStringLiteral("cn=\\231\\20")},
                      TextCase{"Backslash", QStringLiteral("a\\b"), QStringLiteral("cn=a\\5Cb")},
                      TextCase{"Nul", QStringLiteral("a") + QChar(0), QStringLiteral("cn=a\\00")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace directory
