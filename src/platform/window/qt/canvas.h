// A control's device context on Qt: drawing goes into an image that a transparent overlay shows
// over the control on its next paint, clipped to the control. Texts are drawn with the dialog's
// font in its palette's text colour, made legible on the window background.
#pragma once

#include "platform/window/window.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QWidget>

namespace platform::qt {

class CanvasOverlay : public QWidget {
public:
    explicit CanvasOverlay(QWidget* control);
    QImage& image() { return image_; }
    // Keeps the overlay over the whole control and the image at its size (cleared on a change).
    void fitControl();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

class Canvas : public DeviceContext {
public:
    Canvas(CanvasOverlay& overlay, QColor windowBackground, QColor text, QFont font);

    void fillRect(const Rect& rect, SystemColour colour) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void drawText(const Rect& box, std::string_view text, TextAlign align) override;
    // Schedules the paint that shows what was drawn.
    void release();

private:
    QRgb* row(int y);
    Size size() const;

    CanvasOverlay& overlay_;
    QRgb windowBackground_;
    QColor text_;
    QFont font_;
    int x_ = 0;
    int y_ = 0;
};

} // namespace platform::qt
