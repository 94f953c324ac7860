// Numbers in the game's files whatever the user's locale: under a locale
// with a decimal comma the scenario file still reads and writes points.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "globals.h"
#include "options.h"
#include "platform/window.h"
#include "test_cfg_support.h"
#include "test_support.h"
#include "utils.h"

namespace {

// scripts/install-deps generates it; a machine without it skips these tests.
constexpr const char* COMMA_LOCALE = "de_DE.UTF-8";

// While it lives the whole C library runs in the comma locale, as it does
// once Qt has taken the user's locale; afterwards the old one is back.
class CommaLocale {
public:
    CommaLocale() {
        Old = std::setlocale(LC_ALL, nullptr);
        Active = std::setlocale(LC_ALL, COMMA_LOCALE) != nullptr;
    }
    ~CommaLocale() { std::setlocale(LC_ALL, Old.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;
    bool Active = false;

private:
    std::string Old;
};

#define SKIP_WITHOUT_COMMA_LOCALE(Locale)                                                         \
    if (!(Locale).Active)                                                                         \
    GTEST_SKIP() << "the locale " << COMMA_LOCALE                                                  \
                 << " is not installed here (scripts/install-deps generates it)"

std::string Formatted(const char* Format, double Value) {
    char Text[64];
    std::snprintf(Text, sizeof Text, Format, Value);
    return Text;
}

using LocaleTest = GameTest;

TEST_F(LocaleTest, AScenarioRoundTripKeepsItsPointsUnderACommaLocale) {
    CommaLocale Locale;
    SKIP_WITHOUT_COMMA_LOCALE(Locale);
    ASSERT_EQ(Formatted("%g", 0.8), "0,8") << "the locale writes decimal commas";

    std::snprintf(CfgFileName, sizeof CfgFileName, "%s", "tyrvane.cfg");
    ASSERT_EQ(WriteCfgFile(), 1);
    const std::string Text = ReadText("tyrvane.cfg");
    EXPECT_NE(Text.find("explosion life=0.8\n"), std::string::npos) << Text;
    EXPECT_NE(Text.find("asteroid generation delay=2.5\n"), std::string::npos) << Text;
    EXPECT_NE(Text.find("thrust acceleration=0.6\n"), std::string::npos) << Text;

    // Read back (Open, Revert, the next start) it gives the same values.
    ExplosionLifeS = 0.0f;
    AsteroidGenerationDelayS = 0.0f;
    ASSERT_EQ(ReadCfgFile(), 1);
    EXPECT_EQ(ExplosionLifeS, 0.8f);
    EXPECT_EQ(AsteroidGenerationDelayS, 2.5f);
    EXPECT_EQ(ThrustAccelerationPPSS, 0.6f);
    EXPECT_EQ(ReadText("tyrvane.cfg"), Text);
    EXPECT_TRUE(RecordedBoxes.empty());
}

TEST(Locale, TheScannersAndTheFormatterIgnoreTheLocale) {
    CommaLocale Locale;
    SKIP_WITHOUT_COMMA_LOCALE(Locale);
    const struct {
        const char* Text;
        std::optional<float> Value;
        const char* Rest;
    } Floats[] = {
        {"2.5", 2.5f, ""},
        {" 0.8 ", 0.8f, " "},
        {"2,5", 2.0f, ",5"},   // a comma ends the number, as in the C locale
        {"1e30", 1e30f, ""},
        {"lots", std::nullopt, nullptr},
    };
    for (const auto& Case : Floats) {
        float Value = -1.0f;
        const char* End = ScanFloat(Case.Text, &Value);
        EXPECT_EQ(End != nullptr, Case.Value.has_value()) << Case.Text;
        if (End == nullptr) continue;
        EXPECT_EQ(Value, *Case.Value) << Case.Text;
        EXPECT_STREQ(End, Case.Rest) << Case.Text;
    }
    // "%g" of the C locale, digit for digit.
    for (const double Value : {0.8, 2.5, 1.0 / 3.0, 1.5e-7, 1e30, -0.5, 36000.0, 123456789.0}) {
        char Text[FORMAT_FLOAT_SIZE];
        std::string Expected = Formatted("%g", Value);
        for (char& C : Expected)
            if (C == ',') C = '.';
        EXPECT_EQ(FormatFloat(Value, Text, sizeof Text), Expected);
    }
}

// Qt takes the user's locale when the application is made; the platform
// must then give numbers back to the C locale. The check runs in a fresh
// process whose environment names the comma locale, the way a German
// desktop starts the game.
TEST(Locale, TheApplicationLeavesNumbersInTheCLocale) {
    {
        CommaLocale Locale;
        SKIP_WITHOUT_COMMA_LOCALE(Locale);
    }
    const char* OldAll = std::getenv("LC_ALL");
    const std::string Saved = OldAll != nullptr ? OldAll : "";
    setenv("LC_ALL", COMMA_LOCALE, 1);
    EXPECT_EXIT(
        {
            // This process made its application in main() under LC_ALL.
            const bool Made = PlatformInitialized() != 0;
            const char* Messages = std::setlocale(LC_MESSAGES, nullptr);
            const bool UserLocale = Messages != nullptr && std::strcmp(Messages, COMMA_LOCALE) == 0;
            const bool Point = Formatted("%g", 0.8) == "0.8";
            std::_Exit(Made && UserLocale && Point ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    if (OldAll != nullptr) setenv("LC_ALL", Saved.c_str(), 1);
    else unsetenv("LC_ALL");
}

}  // namespace
