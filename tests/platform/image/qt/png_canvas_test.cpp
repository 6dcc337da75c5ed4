// The PNG canvas conformance suite on Qt's canvas, read back with QImage.
#include "platform/image/qt/png_canvas.h"

#include "platform/image/png_canvas_conformance.h"

#include <QImage>

namespace {

struct QtPng {
    using Canvas = platform::qt::PngCanvas;

    static DecodedImage Decode(const std::string& png)
    {
        const QImage read =
            QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG");
        DecodedImage image{read.width(), read.height(), {}};
        for (int y = 0; y < read.height(); ++y)
            for (int x = 0; x < read.width(); ++x) {
                const QRgb pixel = read.pixel(x, y);
                image.pixels.push_back({static_cast<std::uint8_t>(qRed(pixel)),
                                        static_cast<std::uint8_t>(qGreen(pixel)),
                                        static_cast<std::uint8_t>(qBlue(pixel))});
            }
        return image;
    }
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Qt, PngCanvasConformance, QtPng);
