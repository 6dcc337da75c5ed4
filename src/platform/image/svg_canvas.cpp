#include "platform/image/svg_canvas.h"

#include "platform/core/crt.h"

#include <charconv>

namespace platform {

namespace {

// Pixel coordinates to a hundredth, without trailing zeros: "12.5", "40", "-3.25".
std::string Number(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    std::string text(buffer, result.ptr);
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text == "-0" ? "0" : text;
}

std::string Colour(Rgb colour)
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::string text = "#";
    for (const std::uint8_t part : {colour.red, colour.green, colour.blue}) {
        text += Hex[part >> 4];
        text += Hex[part & 15];
    }
    return text;
}

// Character data and attribute values: markup escaped, and the control characters that
// XML 1.0 does not allow replaced by U+FFFD.
std::string Escaped(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r')
            out += "\xEF\xBF\xBD";
        else
            out += c;
    }
    return out;
}

const char* AnchorName(TextAnchor anchor)
{
    switch (anchor) {
    case TextAnchor::Start:
        break;
    case TextAnchor::Middle:
        return "middle";
    case TextAnchor::End:
        return "end";
    }
    return "start";
}

// The advances of DejaVu Sans Bold's characters from the space to the tilde, in hundredths of
// an em rounded up; its regular characters are no wider. Any other character counts as an em,
// as wide as the widest beyond ASCII (CJK) and the U+FFFD that stands for a control character.
constexpr unsigned char AsciiHundredths[] = {
    35, 46, 53, 84, 70, 101, 88, 31,  46,  46, 53, 84, 38, 42, 38, 37, 70, 70, 70, 70, 70, 70,  70, 70,
    70, 70, 40, 40, 84, 84,  84, 59,  100, 78, 77, 74, 84, 69, 69, 83, 84, 38, 38, 78, 64, 100, 84, 86,
    74, 86, 78, 73, 69, 82,  78, 111, 78,  73, 73, 46, 37, 46, 84, 50, 50, 68, 72, 60, 72, 68,  44, 72,
    72, 35, 35, 67, 35, 105, 72, 69,  72,  72, 50, 60, 48, 72, 66, 93, 65, 66, 59, 72, 37, 72,  84,
};
constexpr double OtherCharacterEms = 1.0;

} // namespace

SvgCanvas::SvgCanvas(int width, int height) : width_(width), height_(height) {}

void SvgCanvas::fillRect(const RectF& rect, Rgb colour)
{
    body_ += "<rect x=\"" + Number(rect.left) + "\" y=\"" + Number(rect.top) + "\" width=\"" + Number(rect.width)
        + "\" height=\"" + Number(rect.height) + "\" fill=\"" + Colour(colour) + "\"/>\n";
}

void SvgCanvas::polyline(const std::vector<PointF>& points, Rgb colour, double width)
{
    std::string list;
    for (const PointF& point : points)
        list += (list.empty() ? "" : " ") + Number(point.x) + "," + Number(point.y);
    body_ += "<polyline points=\"" + list + "\" fill=\"none\" stroke=\"" + Colour(colour) + "\" stroke-width=\""
        + Number(width) + "\" stroke-linejoin=\"round\" stroke-linecap=\"round\"/>\n";
}

void SvgCanvas::dot(PointF centre, double radius, Rgb colour)
{
    body_ += "<circle cx=\"" + Number(centre.x) + "\" cy=\"" + Number(centre.y) + "\" r=\"" + Number(radius)
        + "\" fill=\"" + Colour(colour) + "\"/>\n";
}

void SvgCanvas::text(PointF at, std::string_view utf8, const TextStyle& style)
{
    body_ += "<text x=\"" + Number(at.x) + "\" y=\"" + Number(at.y) + "\" font-size=\"" + Number(style.pixelSize)
        + "\" fill=\"" + Colour(style.colour) + "\" text-anchor=\"" + AnchorName(style.anchor) + "\"";
    if (style.bold)
        body_ += " font-weight=\"bold\"";
    if (style.upright)
        body_ += " transform=\"rotate(-90 " + Number(at.x) + " " + Number(at.y) + ")\"";
    body_ += ">" + Escaped(utf8) + "</text>\n";
}

double SvgCanvas::textWidth(std::string_view utf8, const TextStyle& style) const
{
    double ems = 0.0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F)
            ems += AsciiHundredths[byte - 0x20] / 100.0;
        else if ((byte & 0xC0) != 0x80) // not a continuation byte of UTF-8
            ems += OtherCharacterEms;
    }
    return style.pixelSize * ems;
}

void SvgCanvas::beginGroup(std::string_view kind)
{
    endGroup();
    body_ += "<g class=\"" + Escaped(kind) + "\">\n";
    inGroup_ = true;
}

void SvgCanvas::endGroup()
{
    if (inGroup_)
        body_ += "</g>\n";
    inGroup_ = false;
}

std::string SvgCanvas::encode()
{
    endGroup();
    const std::string width = FormatInt(width_);
    const std::string height = FormatInt(height_);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\""
        + width + "\" height=\"" + height + "\" viewBox=\"0 0 " + width + " " + height
        + "\" font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\">\n" + body_ + "</svg>\n";
}

} // namespace platform
