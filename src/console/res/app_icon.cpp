// The application icon: a pale card with rounded corners, a dark magnetic
// stripe across its upper part and a few lines of embossed text below. The
// card is described once as a list of filled rectangles; the painter and the
// SVG writer both draw that list.
#include "console/res/app_icon.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

namespace res {

namespace {

struct Rgb {
    int r, g, b;
};

// One part of the drawing: a rectangle (rounded when radius > 0) filled with
// fill and outlined with stroke when strokeWidth > 0.
struct IconPart {
    double x, y, w, h;
    double radius;
    Rgb fill;
    Rgb stroke;
    double strokeWidth;
};

// The parts for an icon of size s, back to front.
std::vector<IconPart> CardParts(double s)
{
    // The card: 1.58:1 like a bank card, centred.
    const double cx = s * 0.04, cy = s * 0.20, cw = s * 0.92, ch = s * 0.60;
    const double lineH = std::max(1.0, s / 24.0);
    return {
        {cx, cy, cw, ch, s * 0.08, {225, 235, 250}, {40, 60, 110}, std::max(1.0, s / 32.0)},
        // The magnetic stripe.
        {cx, cy + ch * 0.18, cw, ch * 0.24, 0, {30, 30, 30}, {}, 0},
        // Text lines below the stripe.
        {cx + s * 0.08, cy + ch * 0.58, cw * 0.55, lineH, 0, {90, 110, 150}, {}, 0},
        {cx + s * 0.08, cy + ch * 0.75, cw * 0.35, lineH, 0, {90, 110, 150}, {}, 0},
    };
}

void Paint(QPainter& p, int size)
{
    p.setRenderHint(QPainter::Antialiasing);
    for (const IconPart& part : CardParts(size)) {
        if (part.strokeWidth > 0)
            p.setPen(QPen(QColor(part.stroke.r, part.stroke.g, part.stroke.b), part.strokeWidth));
        else
            p.setPen(Qt::NoPen);
        p.setBrush(QColor(part.fill.r, part.fill.g, part.fill.b));
        const QRectF rect(part.x, part.y, part.w, part.h);
        if (part.radius > 0)
            p.drawRoundedRect(rect, part.radius, part.radius);
        else
            p.drawRect(rect);
    }
}

// Two decimals at most, with a point whatever the process locale is.
std::string Number(double v)
{
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2).ptr;
    std::string s(buf, end);
    // 12.50 -> 12.5, 8.00 -> 8
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

std::string Colour(Rgb c)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
    return buf;
}

}  // namespace

QImage AppIconImage(int size)
{
    if (size < 1 || size > 1024) return QImage();
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    Paint(p, size);
    return image;
}

QIcon AppIcon()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return QIcon();
    QIcon icon;
    for (int size : {16, 32, 48}) icon.addPixmap(QPixmap::fromImage(AppIconImage(size)));
    return icon;
}

std::string AppIconSvg()
{
    constexpr int kSize = 256;
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
                      "viewBox=\"0 0 256 256\">\n";
    for (const IconPart& part : CardParts(kSize)) {
        svg += "  <rect x=\"" + Number(part.x) + "\" y=\"" + Number(part.y) + "\" width=\"" + Number(part.w) +
               "\" height=\"" + Number(part.h) + "\"";
        if (part.radius > 0) svg += " rx=\"" + Number(part.radius) + "\"";
        svg += " fill=\"" + Colour(part.fill) + "\"";
        if (part.strokeWidth > 0)
            svg += " stroke=\"" + Colour(part.stroke) + "\" stroke-width=\"" + Number(part.strokeWidth) + "\"";
        svg += "/>\n";
    }
    svg += "</svg>\n";
    return svg;
}

}  // namespace res
