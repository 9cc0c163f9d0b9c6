// The window's pictures, drawn once in code so that they stay sharp and need no files.
#include "pictures/Pictures.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace {

const QColor kNavy(28, 52, 94);
const QColor kBlue(47, 109, 181);
const QColor kTeal(38, 166, 170);

QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// An opaque picture shaded from top to bottom through the given colour stops.
QImage shaded(int w, int h, const QGradientStops &stops)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    QLinearGradient g(0, 0, 0, h);
    g.setStops(stops);
    QPainter(&img).fillRect(img.rect(), g);
    return img;
}

// The banner's waveform, a sentence of speech in kBars bars. Bar i's height: `quiet` at the ends,
// up to `quiet + loud` in the middle, times a fixed ripple between 0.55 and 1.
constexpr int kBars = 44;
double speech(int i, double quiet, double loud)
{
    const double env = std::sin(M_PI * (i + 0.5) / kBars);
    return (quiet + loud * env) * (0.55 + 0.45 * std::fabs(std::sin(i * 1.7) * std::cos(i * 0.6)));
}

double barLeft(int i) { return 112 + i * 5.4; }

QFont sansFont(double px, bool bold)
{
    QFont f;
    f.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                   QStringLiteral("Noto Sans"), QStringLiteral("Sans Serif")});
    f.setPixelSize(std::max(1, int(px)));
    f.setBold(bold);
    return f;
}

// The program's mark: a round badge holding a short waveform, circled by a repeat arrow.
void drawMark(QPainter &p, const QRectF &r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, kTeal);
    g.setColorAt(1, kBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(r);

    const double s = r.width();
    const QPointF c = r.center();
    // Repeat arrow: most of a circle, with a head at its end.
    QPen ring(QColor(255, 255, 255, 230), std::max(1.0, s * 0.07), Qt::SolidLine, Qt::RoundCap);
    p.setPen(ring);
    p.setBrush(Qt::NoBrush);
    const QRectF arc(c.x() - s * 0.33, c.y() - s * 0.33, s * 0.66, s * 0.66);
    p.drawArc(arc, 100 * 16, 300 * 16);
    const double a = 100 * M_PI / 180;
    const QPointF tip(c.x() + std::cos(a) * s * 0.33, c.y() - std::sin(a) * s * 0.33);
    QPainterPath head;
    head.moveTo(tip + QPointF(s * 0.13, -s * 0.02));
    head.lineTo(tip + QPointF(-s * 0.03, -s * 0.12));
    head.lineTo(tip + QPointF(-s * 0.02, s * 0.11));
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawPath(head);

    // Waveform bars inside the ring.
    const double heights[] = {0.18, 0.34, 0.24, 0.40, 0.20};
    const double bw = s * 0.06, gap = s * 0.045;
    double x = c.x() - (5 * bw + 4 * gap) / 2;
    p.setBrush(Qt::white);
    for (double h : heights) {
        p.drawRoundedRect(QRectF(x, c.y() - h * s / 2, bw, h * s), bw / 2, bw / 2);
        x += bw + gap;
    }
    p.restore();
}

}  // namespace

QPixmap logoPicture()
{
    QImage img = canvas(153, 38);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawMark(p, QRectF(2, 3, 32, 32));
    // The name, as large as fits beside the mark.
    const QString name = QStringLiteral("Velmora");
    double px = 24;
    QFont f = sansFont(px, true);
    while (px > 8 && QFontMetricsF(f).horizontalAdvance(name) > 153 - 42) {
        px -= 1;
        f = sansFont(px, true);
    }
    p.setFont(f);
    p.setPen(kNavy);
    p.drawText(QRectF(40, 0, 113, 30), Qt::AlignLeft | Qt::AlignVCenter, name);
    // A thin underline in the mark's colours.
    QLinearGradient g(40, 0, 150, 0);
    g.setColorAt(0, kTeal);
    g.setColorAt(1, QColor(kBlue.red(), kBlue.green(), kBlue.blue(), 40));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(41, 30, 108, 2.5), 1.2, 1.2);
    p.end();
    return QPixmap::fromImage(img);
}

QPixmap bannerPicture()
{
    const int W = 358, H = 209;
    QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Soft sky: pale blue to lavender.
    QLinearGradient sky(0, 0, W, H);
    sky.setColorAt(0, QColor(214, 230, 250));
    sky.setColorAt(0.6, QColor(232, 236, 252));
    sky.setColorAt(1, QColor(243, 236, 250));
    p.fillRect(img.rect(), sky);
    QRadialGradient glow(QPointF(70, 40), 120);
    glow.setColorAt(0, QColor(255, 255, 255, 170));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(img.rect(), glow);

    // Waveform across the banner: a sentence of speech, louder in the middle.
    const double mid = 62;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < kBars; ++i) {
        const double amp = speech(i, 6, 30);
        QLinearGradient bar(0, mid - amp, 0, mid + amp);
        bar.setColorAt(0, QColor(47, 109, 181, 220));
        bar.setColorAt(0.5, QColor(38, 166, 170, 230));
        bar.setColorAt(1, QColor(47, 109, 181, 220));
        p.setBrush(bar);
        p.drawRoundedRect(QRectF(barLeft(i), mid - amp, 3.2, 2 * amp), 1.6, 1.6);
    }
    // The repeated stretch, marked as on the program's region bar.
    p.setBrush(QColor(34, 200, 60, 45));
    p.drawRoundedRect(QRectF(178, 18, 92, 88), 6, 6);
    p.setPen(QPen(QColor(24, 150, 48, 200), 2));
    p.drawLine(QPointF(178, 18), QPointF(178, 106));
    p.drawLine(QPointF(270, 18), QPointF(270, 106));

    // Headphones on the left.
    const QPointF hc(58, 66);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kNavy, 7, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(hc.x() - 38, hc.y() - 44, 76, 80), 10 * 16, 160 * 16);
    p.setPen(QPen(QColor(120, 150, 200), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(hc.x() - 30, hc.y() - 37, 60, 66), 25 * 16, 130 * 16);
    for (int side : {-1, 1}) {
        const QRectF cup(hc.x() + side * 36 - 10, hc.y() - 4, 20, 34);
        QLinearGradient cg(cup.topLeft(), cup.bottomRight());
        cg.setColorAt(0, kBlue);
        cg.setColorAt(1, kNavy);
        p.setPen(Qt::NoPen);
        p.setBrush(cg);
        p.drawRoundedRect(cup, 8, 8);
        p.setBrush(QColor(255, 255, 255, 90));
        p.drawRoundedRect(cup.adjusted(4, 4, -10, -16), 3, 3);
    }
    // Sound rings between the cups.
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(QColor(38, 166, 170, 200 - i * 55), 2, Qt::SolidLine, Qt::RoundCap));
        const double rr = 7 + i * 6;
        p.drawArc(QRectF(hc.x() - rr, hc.y() + 13 - rr, 2 * rr, 2 * rr), -50 * 16, 100 * 16);
    }

    // Lower part: a quiet reflection of the waveform and ruled lines, like a dictation page.
    p.setPen(QPen(QColor(47, 109, 181, 40), 1));
    for (int y = 130; y < H; y += 16)
        p.drawLine(QPointF(16, y), QPointF(W - 16, y));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(38, 166, 170, 45));
    for (int i = 0; i < kBars; ++i)
        p.drawRoundedRect(QRectF(barLeft(i), 112, 3.2, speech(i, 3, 12)), 1.6, 1.6);
    p.end();
    return QPixmap::fromImage(img);
}

QPixmap barPicture()
{
    // A groove: pale grey-blue, a touch lighter in its middle, a dark line along top and bottom.
    const int W = 64, H = 16;
    QImage img = shaded(W, H, {{0, QColor(176, 190, 212)}, {0.45, QColor(214, 223, 238)}, {1, QColor(188, 201, 222)}});
    QPainter p(&img);
    p.setPen(QColor(44, 58, 84));
    p.drawLine(0, 0, W - 1, 0);
    p.drawLine(0, H - 1, W - 1, H - 1);
    p.setPen(QColor(150, 165, 190));
    p.drawLine(0, 1, W - 1, 1);
    p.end();
    return QPixmap::fromImage(img);
}

QPixmap markerPicture()
{
    // Bright green, lighter towards its top and bottom edges; see-through enough that the
    // waveform drawn on the bar under it stays in sight.
    const QColor edge(150, 245, 150, 200), green(40, 230, 60, 150);
    QImage img = canvas(16, 11);
    QLinearGradient g(0, 0, 0, 11);
    g.setStops({{0, edge}, {0.35, green}, {0.65, green}, {1, edge}});
    QPainter(&img).fillRect(img.rect(), g);
    return QPixmap::fromImage(img);
}

QIcon appIcon()
{
    QIcon icon;
    for (int s : {16, 24, 32, 48, 64, 128, 256}) {
        QImage img = canvas(s, s);
        QPainter p(&img);
        drawMark(p, QRectF(s * 0.03, s * 0.03, s * 0.94, s * 0.94));
        p.end();
        icon.addPixmap(QPixmap::fromImage(img));
    }
    return icon;
}
