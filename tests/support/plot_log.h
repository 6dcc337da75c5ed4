// A day's log for the tests of korvale-plot on both systems (tests/apps/korvale_plot_test.cpp,
// tests/windows/korvale_plot_test.cpp): three parameters with the default table, a Stop and
// Start between the fourth and fifth frames, and two minutes without frames before the last.
// Each test writes it into a folder of its own; tests/apps/plot_results/ keeps the chart and the
// table that both builds must make of it.
#pragma once

#include <string>

inline constexpr char PlotLogName[] = "KORVALE20261222.csv";

inline const std::string PlotLog =
    "KORVALE v1.1,20261222 01:24:10.000,UTC,Open   \r\n"
    "KORVALE v1.1,20261222 01:24:10.000,UTC,Start  \r\n"
    "KORVALE v1.1,20261222 01:24:15.605,UTC,Data   ,0A1D96,160,209,105,  0,  0,23.04,5.064,-102.5,0,0\r\n"
    "KORVALE v1.1,20261222 01:24:23.756,UTC,Data   ,D92D76,157,210,103,  0,  0,23.97,5.091,-103.3,0,0\r\n"
    "KORVALE v1.1,20261222 01:24:31.907,UTC,Data   ,A93D56,154,211,101,  0,  0,24.91,5.119,-104.1,0,0\r\n"
    "KORVALE v1.1,20261222 01:24:40.058,UTC,Data   ,791D36,151,209, 99,  0,  0,25.84,5.064,-104.8,0,0\r\n"
    "KORVALE v1.1,20261222 01:24:45.000,UTC,Stop  \r\n"
    "KORVALE v1.1,20261222 01:24:46.000,UTC,Start  \r\n"
    "KORVALE v1.1,20261222 01:24:48.209,UTC,Data   ,492D16,148,210, 97,  0,  0,26.77,5.091,-105.6,0,0\r\n"
    "KORVALE v1.1,20261222 01:26:50.000,UTC,Data   ,193DF5,145,211, 95,  0,  0,27.7,5.119,-106.4,0,0\r\n"
    "KORVALE v1.1,20261222 01:27:00.000,UTC,Close  \r\n";
