#include "platform/image/svg_canvas.h"

#include <gtest/gtest.h>

namespace {

using platform::TextAnchor;

TEST(SvgCanvas, WritesEachDrawingAsAnElementToTheByte)
{
    platform::SvgCanvas canvas(320, 200);
    canvas.fillRect({0, 0, 320, 200}, {255, 255, 255});
    canvas.beginGroup("panel");
    canvas.polyline({{10.5, 20.25}, {30.126, -4}}, {0, 114, 178}, 2.0);
    canvas.dot({5, 6}, 3, {213, 94, 0});
    canvas.endGroup();
    canvas.text({160, 30}, "Title", {18, {34, 34, 34}, TextAnchor::Middle, true, false});
    canvas.text({20, 100}, "RSSI (dBm)", {14, {0, 0, 0}, TextAnchor::End, false, true});
    EXPECT_EQ(canvas.encode(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"320\" height=\"200\" "
              "viewBox=\"0 0 320 200\" font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\">\n"
              "<rect x=\"0\" y=\"0\" width=\"320\" height=\"200\" fill=\"#ffffff\"/>\n"
              "<g class=\"panel\">\n"
              "<polyline points=\"10.5,20.25 30.13,-4\" fill=\"none\" stroke=\"#0072b2\" stroke-width=\"2\" "
              "stroke-linejoin=\"round\" stroke-linecap=\"round\"/>\n"
              "<circle cx=\"5\" cy=\"6\" r=\"3\" fill=\"#d55e00\"/>\n"
              "</g>\n"
              "<text x=\"160\" y=\"30\" font-size=\"18\" fill=\"#222222\" text-anchor=\"middle\" "
              "font-weight=\"bold\">Title</text>\n"
              "<text x=\"20\" y=\"100\" font-size=\"14\" fill=\"#000000\" text-anchor=\"end\" "
              "transform=\"rotate(-90 20 100)\">RSSI (dBm)</text>\n"
              "</svg>\n");
}

TEST(SvgCanvas, EscapesMarkupAndControlCharactersInText)
{
    platform::SvgCanvas canvas(10, 10);
    canvas.text({0, 0},
                "a<b & \"c\" > d\x01"
                "e \xC2\xB0"
                "C",
                {});
    const std::string svg = canvas.encode();
    EXPECT_NE(svg.find(">a&lt;b &amp; &quot;c&quot; &gt; d\xEF\xBF\xBD"
                       "e \xC2\xB0"
                       "C</text>"),
              std::string::npos)
        << svg;
}

TEST(SvgCanvas, ClosesAGroupLeftOpen)
{
    platform::SvgCanvas canvas(10, 10);
    canvas.beginGroup("panel");
    canvas.beginGroup("panel");
    canvas.fillRect({0, 0, 1, 1}, {});
    const std::string svg = canvas.encode();
    EXPECT_NE(svg.find("<g class=\"panel\">\n</g>\n<g class=\"panel\">\n<rect"), std::string::npos) << svg;
    EXPECT_NE(svg.find("</g>\n</svg>\n"), std::string::npos) << svg;
}

// Each text's width in DejaVu Sans, the first family the SVG names: its advances at 14 px bold
// and 13 px regular, added up from the font's own tables.
TEST(SvgCanvas, EstimatesTextAtLeastAsWideAsDejaVuSansDrawsIt)
{
    const struct {
        const char* text;
        double bold14;
        double regular13;
    } cases[] = {
        {"PA Temp (\xC2\xB0"
         "C)",
         104.57, 87.57},
        {"RSSI (dBm)", 89.11, 73.48},
        {"MWmw%@", 84.92, 72.72},
        {"il.,:;|", 36.54, 28.63},
        {"-102.5", 50.09, 41.91},
        {"Time (UTC), 2026-12-22", 187.04, 156.84},
        {"Transmitter temperature\xE2\x80\xA6", 211.95, 175.21},
    };
    const platform::SvgCanvas canvas(10, 10);
    for (const auto& c : cases) {
        const double bold = canvas.textWidth(c.text, {14, {}, TextAnchor::Middle, true, true});
        EXPECT_GE(bold, c.bold14) << c.text;
        EXPECT_LE(bold, c.bold14 * 1.1) << c.text;
        const double regular = canvas.textWidth(c.text, {13, {}, TextAnchor::Start, false, false});
        EXPECT_GE(regular, c.regular13) << c.text;
        EXPECT_LE(regular, c.regular13 * 1.3) << c.text;
    }
    EXPECT_EQ(canvas.textWidth("", {}), 0.0);
    // A control character is drawn as U+FFFD, a character beyond ASCII as wide as an em.
    EXPECT_EQ(canvas.textWidth("\x01", {10, {}, TextAnchor::Start, false, false}), 10.0);
    EXPECT_EQ(canvas.textWidth("\xE6\xB8\xA9", {10, {}, TextAnchor::Start, true, false}), 10.0);
}

} // namespace
