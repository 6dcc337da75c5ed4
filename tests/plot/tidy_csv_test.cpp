#include "plot/tidy_csv.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

settings::TelemetryParameter Parameter(const char* name, const char* units, double offset, double multiplier)
{
    settings::TelemetryParameter p;
    std::strncpy(p.name, name, sizeof p.name - 1);
    std::strncpy(p.units, units, sizeof p.units - 1);
    p.offset = offset;
    p.multiplier = multiplier;
    return p;
}

plot::DataRecord Record(const char* line) { return plot::ParseLogLine(line).data; }

class TidyCsv : public testing::Test {
protected:
    settings::TelemetryParameter table[5] = {
        Parameter("PA Temp",
                  "\xB0"
                  "C",
                  72.7329, -0.31056),
        Parameter("PA Power", "W", -0.69, 0.02753), Parameter("RSSI", "dBm", -143.667, 0.392157),
        Parameter("Parameter 4", "Units 4", 0, 1), Parameter("Parameter 5", "Units 5", 0, 1)};
    std::vector<plot::DataRecord> records = {
        Record("KORVALE v1.1,20261222 01:24:15.605,UTC,Data   ,0A1D96,160,209,105,  0,  0,23.04,5.064,-102.5,0,0"),
        Record(
            "KORVALE v1.1,20261222 01:24:23.756,UTC,Data   ,D92D76,157,210,103,  0,  0,2.55E+004,-0.00175,-103.3,0,0"),
        Record("KORVALE v1.1,20261222 01:24:30.000,UTC,Data   ,D9,157,  0,  0,  0,  0,23.97,0,0,0,0"),
    };
};

TEST_F(TidyCsv, IsAHeaderAndOneRowPerRecordToTheByte)
{
    EXPECT_EQ(plot::TidyCsv(records, plot::ParameterColumns(table, 3), plot::ValueSource::Logged),
              "utc,frame,PA Temp (\xC2\xB0"
              "C),PA Power (W),RSSI (dBm)\n"
              "2026-12-22T01:24:15.605Z,0A1D96,23.04,5.064,-102.5\n"
              "2026-12-22T01:24:23.756Z,D92D76,25500,-0.00175,-103.3\n"
              "2026-12-22T01:24:30.000Z,D9,23.97,,\n");
}

TEST_F(TidyCsv, RescaledValuesComeFromTheRawBytesAndThePresentTable)
{
    table[0].offset = 70.0;
    EXPECT_EQ(plot::TidyCsv(records, plot::ParameterColumns(table, 1), plot::ValueSource::Rescaled),
              "utc,frame,PA Temp (\xC2\xB0"
              "C)\n"
              "2026-12-22T01:24:15.605Z,0A1D96,20.31\n" // 160 * -0.31056 + 70 = 20.3104
              "2026-12-22T01:24:23.756Z,D92D76,21.24\n" // 157 * -0.31056 + 70 = 21.24208
              "2026-12-22T01:24:30.000Z,D9,21.24\n");
}

TEST_F(TidyCsv, QuotesHeadersThatNeedIt)
{
    table[0] = Parameter("Temp, \"PA\"", "", 0, 1);
    table[1] = Parameter("Power", "W", 0, 1);
    const std::string table0 = plot::TidyCsv({}, plot::ParameterColumns(table, 2), plot::ValueSource::Logged);
    EXPECT_EQ(table0, "utc,frame,\"Temp, \"\"PA\"\"\",Power (W)\n");
}

TEST(ParameterColumns, BringsTheCountIntoOneToFive)
{
    settings::TelemetryParameter table[5];
    EXPECT_EQ(plot::ParameterColumns(table, 0).size(), 1u);
    EXPECT_EQ(plot::ParameterColumns(table, 4).size(), 4u);
    EXPECT_EQ(plot::ParameterColumns(table, 9).size(), 5u);
}

} // namespace
