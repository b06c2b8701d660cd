// The game's environment variables: whole numbers and seconds in range, blanks at either end
// alike; anything else refused with a log line naming the variable, the default standing.
#include "base/PEnvironment.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

const char kName[] = "KORSAVIA_ENVIRONMENT_PROBE";

template <typename T>
struct SPReading {
    const char* value;
    T           read;                            // -1: refused, the default -1 standing
};

// Sets the variable to each value in turn and expects read to give what the case says, and the
// log line of a refusal ("... not <what>: the default -1 stands") exactly when it refuses.
template <typename T, size_t N>
void ExpectReadings(const SPReading<T> (&cases)[N], const std::function<T()>& read, const std::string& what)
{
    for (const auto& c : cases) {
        CPLogCapture log;
        setenv(kName, c.value, 1);
        EXPECT_EQ(read(), c.read) << '"' << c.value << '"';
        const std::string refusal = std::string(kName) + " is \"" + c.value + "\", not " + what + ": the default -1 stands";
        EXPECT_EQ(log.Contains(refusal, EPLogLevel::Error), c.read < 0) << '"' << c.value << '"';
    }
    unsetenv(kName);
}

TEST(Environment, WholeNumbersInRangeAreTakenAndAnythingElseIsRefused)
{
    const SPReading<int64_t> cases[] = {
        {"5", 5}, {" 5", 5}, {"5 ", 5}, {"\t5\r\n", 5}, {"+5", 5}, {"0", 0}, {"100", 100},
        {"101", -1}, {"-5", -1}, {"1e3", -1}, {"0x10", -1}, {"abc", -1}, {"5x", -1}, {"5 5", -1},
        {"4294967301", -1}, {"99999999999999999999", -1}, {"", -1}, {"  ", -1}, {"+", -1}, {"\v5", -1},
    };
    ExpectReadings<int64_t>(cases, [] { return WholeNumberFromEnvironment(kName, -1, 0, 100, EPLogTag::App); },
                            "a whole number from 0 to 100");

    CPLogCapture log;
    EXPECT_EQ(WholeNumberFromEnvironment(kName, 7, 0, 100, EPLogTag::App), 7);
    EXPECT_TRUE(log.Lines().empty()) << "unset: the default, silently";
}

TEST(Environment, SecondsInRangeAreTakenAndAnythingElseIsRefused)
{
    const SPReading<double> cases[] = {
        {"0.05", 0.05}, {" 0.05", 0.05}, {"0.05 ", 0.05}, {"5e-2", 0.05}, {"1", 1.0}, {"0.001", 0.001},
        {"1e-300", -1}, {"0.0005", -1}, {"0", -1}, {"1.5", -1}, {"-0.05", -1}, {"inf", -1}, {"nan", -1},
        {"0x1p-4", -1}, {"0.05s", -1}, {"0.0.5", -1}, {"0.05.5", -1}, {"5e-2.5", -1}, {"0.05 .5", -1}, {"", -1},
        {"abc", -1},
    };
    ExpectReadings<double>(cases, [] { return SecondsFromEnvironment(kName, -1.0, 0.001, 1.0, EPLogTag::App); },
                           "a number of seconds from 0.001 to 1");
}

} // namespace
