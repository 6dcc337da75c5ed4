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

} // namespace
