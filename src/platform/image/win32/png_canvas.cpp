#include "platform/image/win32/png_canvas.h"

#include "platform/core/win32/wide_text.h"

#include <cstring>
#include <cwchar>
#include <optional>

// The system's headers last, after every header of ours.
#include <windows.h>
#include <gdiplus.h>
#include <objbase.h>

namespace platform::win32 {

namespace {

// The faces tried for texts, in order; GDI+'s generic sans-serif family after them, and last
// the face that the system's font mapper gives for the dialogs' own (a Wine without its fonts
// has none of the others).
constexpr const wchar_t* FontFaces[] = {L"Tahoma", L"Arial", L"Microsoft Sans Serif"};
constexpr wchar_t DialogFace[] = L"MS Shell Dlg 2";

Gdiplus::Color ToColor(Rgb colour) { return Gdiplus::Color(255, colour.red, colour.green, colour.blue); }

Gdiplus::REAL Real(double value) { return static_cast<Gdiplus::REAL>(value); }

INT FontStyleOf(const TextStyle& style, const Gdiplus::FontFamily& family)
{
    return style.bold && family.IsStyleAvailable(Gdiplus::FontStyleBold) ? Gdiplus::FontStyleBold
                                                                         : Gdiplus::FontStyleRegular;
}

std::unique_ptr<Gdiplus::FontFamily> FamilyNamed(const wchar_t* face)
{
    auto family = std::make_unique<Gdiplus::FontFamily>(face);
    return family->IsAvailable() ? std::move(family) : nullptr;
}

std::unique_ptr<Gdiplus::FontFamily> MappedDialogFamily()
{
    HDC screen = ::CreateCompatibleDC(nullptr);
    if (screen == nullptr)
        return nullptr;
    LOGFONTW wanted{};
    wanted.lfHeight = -12;
    wanted.lfCharSet = DEFAULT_CHARSET;
    wanted.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::wcscpy(wanted.lfFaceName, DialogFace);
    auto family = std::make_unique<Gdiplus::FontFamily>();
    const Gdiplus::Font font(screen, &wanted);
    const bool found = font.IsAvailable() && font.GetFamily(family.get()) == Gdiplus::Ok && family->IsAvailable();
    ::DeleteDC(screen);
    return found ? std::move(family) : nullptr;
}

// The family texts are drawn in; nullptr when the system has none that GDI+ can use.
const Gdiplus::FontFamily* TextFamily(std::unique_ptr<Gdiplus::FontFamily>& owned)
{
    for (const wchar_t* face : FontFaces)
        if ((owned = FamilyNamed(face)))
            return owned.get();
    if (const Gdiplus::FontFamily* generic = Gdiplus::FontFamily::GenericSansSerif();
        generic != nullptr && generic->IsAvailable())
        return generic;
    owned = MappedDialogFamily();
    return owned.get();
}

std::optional<CLSID> PngEncoder()
{
    UINT count = 0;
    UINT bytes = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0)
        return std::nullopt;
    // The list is followed by the strings its entries point to, in the same buffer.
    std::vector<Gdiplus::ImageCodecInfo> codecs(bytes / sizeof(Gdiplus::ImageCodecInfo) + 1);
    if (Gdiplus::GetImageEncoders(count, bytes, codecs.data()) != Gdiplus::Ok)
        return std::nullopt;
    for (UINT i = 0; i < count; ++i)
        if (codecs[i].MimeType != nullptr && std::wcscmp(codecs[i].MimeType, L"image/png") == 0)
            return codecs[i].Clsid;
    return std::nullopt;
}

struct StreamRelease {
    void operator()(IStream* stream) const { stream->Release(); }
};
using Stream = std::unique_ptr<IStream, StreamRelease>;

// What the stream, one on global memory, holds.
std::string StreamBytes(IStream& stream)
{
    STATSTG stat{};
    HGLOBAL memory = nullptr;
    if (stream.Stat(&stat, STATFLAG_NONAME) != S_OK || ::GetHGlobalFromStream(&stream, &memory) != S_OK
        || stat.cbSize.QuadPart > ::GlobalSize(memory))
        return {};
    const void* data = ::GlobalLock(memory);
    if (data == nullptr)
        return {};
    std::string bytes(static_cast<const char*>(data), static_cast<std::size_t>(stat.cbSize.QuadPart));
    ::GlobalUnlock(memory);
    return bytes;
}

} // namespace

PngCanvas::PngCanvas(int width, int height)
    : bitmap_(std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppRGB))
{
    if (bitmap_->GetLastStatus() != Gdiplus::Ok)
        return;
    graphics_ = std::make_unique<Gdiplus::Graphics>(bitmap_.get());
    if (graphics_->GetLastStatus() != Gdiplus::Ok) {
        graphics_.reset();
        return;
    }
    graphics_->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    graphics_->SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf); // pixel (x, y) covers x to x + 1, as in Qt
    graphics_->SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    graphics_->Clear(Gdiplus::Color(255, 255, 255, 255));

    family_ = TextFamily(ownFamily_);
    if (const Gdiplus::StringFormat* typographic = Gdiplus::StringFormat::GenericTypographic()) {
        format_.reset(typographic->Clone());
        // Advances as drawn, trailing spaces included, on one line.
        if (format_)
            format_->SetFormatFlags(format_->GetFormatFlags() | Gdiplus::StringFormatFlagsMeasureTrailingSpaces
                                    | Gdiplus::StringFormatFlagsNoWrap);
    }
}

PngCanvas::~PngCanvas() = default;

void PngCanvas::fillRect(const RectF& rect, Rgb colour)
{
    if (!graphics_)
        return;
    const Gdiplus::SolidBrush brush(ToColor(colour));
    graphics_->FillRectangle(&brush, Real(rect.left), Real(rect.top), Real(rect.width), Real(rect.height));
}

void PngCanvas::polyline(const std::vector<PointF>& points, Rgb colour, double width)
{
    if (!graphics_ || points.size() < 2)
        return;
    std::vector<Gdiplus::PointF> line;
    for (const PointF& point : points)
        line.emplace_back(Real(point.x), Real(point.y));
    Gdiplus::Pen pen(ToColor(colour), Real(width));
    pen.SetLineJoin(Gdiplus::LineJoinRound);
    pen.SetStartCap(Gdiplus::LineCapRound);
    pen.SetEndCap(Gdiplus::LineCapRound);
    graphics_->DrawLines(&pen, line.data(), static_cast<INT>(line.size()));
}

void PngCanvas::dot(PointF centre, double radius, Rgb colour)
{
    if (!graphics_)
        return;
    const Gdiplus::SolidBrush brush(ToColor(colour));
    graphics_->FillEllipse(&brush, Real(centre.x - radius), Real(centre.y - radius), Real(2.0 * radius),
                           Real(2.0 * radius));
}

void PngCanvas::text(PointF at, std::string_view utf8, const TextStyle& style)
{
    if (!graphics_ || !family_ || !format_ || utf8.empty())
        return;
    const std::wstring wide = WideFromUtf8(utf8);
    const INT fontStyle = FontStyleOf(style, *family_);
    const Gdiplus::Font font(family_, Real(style.pixelSize), fontStyle, Gdiplus::UnitPixel);
    // GDI+ places a text by the top of its line; the baseline is the family's ascent below it.
    const double ascent =
        style.pixelSize * family_->GetCellAscent(fontStyle) / std::max<double>(1.0, family_->GetEmHeight(fontStyle));
    const Gdiplus::SolidBrush brush(ToColor(style.colour));
    const Gdiplus::GraphicsState saved = graphics_->Save();
    graphics_->TranslateTransform(Real(at.x), Real(at.y));
    if (style.upright)
        graphics_->RotateTransform(-90.0f);
    const Gdiplus::PointF origin(Real(AnchorShift(style.anchor, textWidth(utf8, style))), Real(-ascent));
    graphics_->DrawString(wide.c_str(), static_cast<INT>(wide.size()), &font, origin, format_.get(), &brush);
    graphics_->Restore(saved);
}

double PngCanvas::textWidth(std::string_view utf8, const TextStyle& style) const
{
    if (!graphics_ || !family_ || !format_ || utf8.empty())
        return 0.0;
    const std::wstring wide = WideFromUtf8(utf8);
    const Gdiplus::Font font(family_, Real(style.pixelSize), FontStyleOf(style, *family_), Gdiplus::UnitPixel);
    Gdiplus::RectF bounds;
    if (graphics_->MeasureString(wide.c_str(), static_cast<INT>(wide.size()), &font, Gdiplus::PointF(0.0f, 0.0f),
                                 format_.get(), &bounds)
        != Gdiplus::Ok)
        return 0.0;
    return bounds.Width;
}

std::string PngCanvas::encode()
{
    if (!graphics_)
        return {};
    graphics_->Flush(Gdiplus::FlushIntentionSync);
    const std::optional<CLSID> encoder = PngEncoder();
    IStream* made = nullptr;
    if (!encoder || ::CreateStreamOnHGlobal(nullptr, TRUE, &made) != S_OK)
        return {};
    const Stream stream(made);
    if (bitmap_->Save(stream.get(), &*encoder, nullptr) != Gdiplus::Ok)
        return {};
    return StreamBytes(*stream);
}

} // namespace platform::win32
