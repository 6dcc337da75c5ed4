// A missing component is a failure under CI (elsewhere gtest's own skip).
#include "support/environment_variable.h"
#include "support/required_component.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

void NeedAComponentThatIsMissing() { KORVALE_REQUIRE_COMPONENT(false, "the frobnicator is not installed"); }

TEST(RequiredComponent, IsAFailureUnderCi)
{
    const EnvironmentVariable ci("CI", "true");
    EXPECT_FATAL_FAILURE(NeedAComponentThatIsMissing(), "the frobnicator is not installed (CI=true");
}

TEST(RequiredComponent, OnlyCiEqualToTrueIsCi)
{
    for (const char* value : {"true", "false", "1", ""}) {
        const EnvironmentVariable ci("CI", value);
        EXPECT_EQ(RunsUnderCi(), std::string_view(value) == "true") << value;
    }
    const EnvironmentVariable unset("CI", nullptr);
    EXPECT_FALSE(RunsUnderCi());
}

} // namespace
