// The 24 x 24 menu pictures: the desktop theme's icon where it has a fitting one, and our own
// drawing otherwise, so that every entry shows a picture on any desktop.
#include "app/Menus.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

const QColor kInk(43, 74, 122);
const QColor kPaper(252, 252, 255);
const QColor kStart(30, 160, 60);    // start point: green, as the region marker
const QColor kEnd(205, 60, 50);      // end point
const QColor kFolder(232, 184, 62);
const QColor kBlue(47, 109, 181);
const QColor kTeal(38, 166, 170);

// Round caps and joins keep the short strokes of a 24-pixel picture from ending square; the
// default width of 1.6 pixels suits most outlines.
QPen pen(const QColor &c, double w = 1.6) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// Draws a sheet whose top-right corner is cut 5 pixels in each direction; the two lines after the
// outline draw the fold. For r = (4.5, 2.5, 15, 19), the cut runs from x 14.5 to 19.5 at the top.
void page(QPainter &p, const QRectF &r)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 5, r.top());
    path.lineTo(r.right(), r.top() + 5);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(pen(kInk, 1.2));
    p.setBrush(kPaper);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - 5, r.top()), QPointF(r.right() - 5, r.top() + 5));
    p.drawLine(QPointF(r.right() - 5, r.top() + 5), QPointF(r.right(), r.top() + 5));
}

// A note whose head is centred just left of at and whose stem rises 9 pixels from 1.8 right of it;
// y grows downward, so -9 is upward, and the flag ends at (5, -7), slanting down to the right.
void note(QPainter &p, QPointF at, const QColor &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QRectF(at.x() - 3, at.y() - 2.2, 5, 4.4));
    p.setPen(pen(c, 1.4));
    p.drawLine(at + QPointF(1.8, 0), at + QPointF(1.8, -9));
    p.drawLine(at + QPointF(1.8, -9), at + QPointF(5, -7));
}

// The back tab and body take the darker shade; the front flap is drawn last so it lies over them.
// Its top runs from 4.5 to 22.5 and its bottom from 2.5 to 20.5, so it leans like an opened cover.
void folder(QPainter &p)
{
    p.setPen(pen(QColor(150, 110, 20), 1.2));
    p.setBrush(kFolder.darker(110));
    p.drawRoundedRect(QRectF(2.5, 5.5, 8, 4), 1, 1);
    p.drawRoundedRect(QRectF(2.5, 7.5, 19, 13), 1.5, 1.5);
    p.setBrush(kFolder);
    QPainterPath front;
    front.moveTo(4.5, 10.5);
    front.lineTo(22.5, 10.5);
    front.lineTo(20.5, 20.5);
    front.lineTo(2.5, 20.5);
    front.closeSubpath();
    p.drawPath(front);
}

// A shutter across the top and a label across the bottom each take 38% of r's height. For the
// 17-pixel save picture, each is about 6.5 pixels high.
void disk(QPainter &p, const QRectF &r)
{
    p.setPen(pen(kInk.darker(120), 1.2));
    p.setBrush(QColor(66, 120, 196));
    p.drawRoundedRect(r, 2, 2);
    p.setBrush(kPaper);
    p.drawRect(QRectF(r.left() + 3.5, r.top() + 0.5, r.width() - 7, r.height() * 0.38));
    p.setBrush(QColor(210, 220, 235));
    p.drawRect(QRectF(r.left() + 4, r.bottom() - r.height() * 0.38, r.width() - 8, r.height() * 0.38 - 0.5));
}

// The base lies w pixels from the tip: to its left when right is true, so the triangle points
// right. For tip (13, 12), w 10 and right, the base stands at x 3, from y 5.5 to 18.5.
void triangle(QPainter &p, QPointF tip, double w, double h, bool right, const QColor &c)
{
    QPainterPath t;
    t.moveTo(tip);
    t.lineTo(tip.x() + (right ? -w : w), tip.y() - h / 2);
    t.lineTo(tip.x() + (right ? -w : w), tip.y() + h / 2);
    t.closeSubpath();
    p.setPen(pen(c.darker(130), 1));
    p.setBrush(c);
    p.drawPath(t);
}

// The head sits at to, and d points its two strokes back toward from. From 12 to 2 gives d = 4, so
// the head's strokes end at (6, 8.5) and (6, 15.5).
void arrow(QPainter &p, double y, double from, double to, const QColor &c)
{
    p.setPen(pen(c, 2));
    p.drawLine(QPointF(from, y), QPointF(to, y));
    const double d = to > from ? -4 : 4;
    p.drawLine(QPointF(to, y), QPointF(to + d, y - 3.5));
    p.drawLine(QPointF(to, y), QPointF(to + d, y + 3.5));
}

// A region "[ ]" on a time line.
void bracket(QPainter &p, double x, bool open, const QColor &c, double top = 4, double bottom = 20)
{
    // An open bracket turns its arms right (+3.5) and a closing one left, so a pair faces inward
    // around a region.
    p.setPen(pen(c, 2.2));
    const double d = open ? 3.5 : -3.5;
    p.drawLine(QPointF(x + d, top), QPointF(x, top));
    p.drawLine(QPointF(x, top), QPointF(x, bottom));
    p.drawLine(QPointF(x, bottom), QPointF(x + d, bottom));
}

void timeline(QPainter &p, double y = 12)
{
    p.setPen(pen(QColor(140, 155, 180), 1.2));
    p.drawLine(QPointF(1.5, y), QPointF(22.5, y));
}

// The region's start (or end) point on the time line, its bracket at x: a dot where it is set
// "here", otherwise an arrow from the middle outwards, the start moving earlier and the end later.
void regionPoint(QPainter &p, double x, bool start, bool here)
{
    // A start point takes the green of the region marker and an opening bracket; an end point
    // takes red and a closing bracket.
    const QColor &c = start ? kStart : kEnd;
    timeline(p);
    bracket(p, x, start, c);
    if (here) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QRectF(x - 2, 10, 4, 4));
    } else {
        // The arrow starts at the middle, x 12, and ends near the edge: x 2 for a start moved
        // earlier, x 22 for an end moved later.
        arrow(p, 12, 12, start ? 2 : 22, c);
    }
}

void region(QPainter &p, double l, double r)
{
    p.setPen(Qt::NoPen);
    // An alpha of 70 lets the time line and brackets show through the green fill.
    p.setBrush(QColor(40, 230, 60, 70));
    p.drawRect(QRectF(l, 7, r - l, 10));
    bracket(p, l, true, kStart, 6, 18);
    bracket(p, r, false, kEnd, 6, 18);
}

void textLines(QPainter &p)
{
    page(p, QRectF(4.5, 2.5, 15, 19));
    p.setPen(pen(QColor(120, 130, 150), 1.2));
    // The fourth line ends at 12.5 instead of 16.5, like the short last line of a paragraph.
    for (double y : {9.0, 12.0, 15.0, 18.0})
        p.drawLine(QPointF(7.5, y), QPointF(y == 18.0 ? 12.5 : 16.5, y));
}

void diskAndPencil(QPainter &p)
{
    disk(p, QRectF(2.5, 2.5, 15, 15));
    p.setPen(pen(QColor(90, 60, 20), 1));
    p.setBrush(QColor(240, 190, 70));
    // The pencil runs from the upper right down to its point at (12, 22.5), over the disk's
    // lower-right corner.
    QPainterPath pencil;
    pencil.moveTo(21.5, 11.5);
    pencil.lineTo(23, 13);
    pencil.lineTo(14.5, 21.5);
    pencil.lineTo(12, 22.5);
    pencil.lineTo(13, 20);
    pencil.closeSubpath();
    p.drawPath(pencil);
}

void printer(QPainter &p)
{
    p.setPen(pen(kInk, 1.2));
    p.setBrush(kPaper);
    p.drawRect(QRectF(6.5, 2.5, 11, 7));
    p.setBrush(QColor(150, 160, 178));
    p.drawRoundedRect(QRectF(2.5, 8.5, 19, 9), 2, 2);
    p.setBrush(kPaper);
    // The sheet coming out is drawn after the body so it covers the body's lower edge; the green
    // dot is a status light.
    p.drawRect(QRectF(6.5, 14.5, 11, 7));
    p.setPen(pen(QColor(120, 130, 150), 1));
    p.drawLine(QPointF(8.5, 17.5), QPointF(15.5, 17.5));
    p.setPen(Qt::NoPen);
    p.setBrush(kStart);
    p.drawEllipse(QRectF(17, 10.5, 2.4, 2.4));
}

void letters(QPainter &p)
{
    // QFont substitutes another family where DejaVu Serif is absent, so the letters still appear,
    // perhaps with other shapes.
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPixelSize(19);
    f.setBold(true);
    p.setFont(f);
    p.setPen(kInk);
    p.drawText(QRectF(0, 0, 16, 22), Qt::AlignCenter, QStringLiteral("A"));
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(kTeal);
    // The small a overlaps the right edge of the large A's 16-pixel box.
    p.drawText(QRectF(12, 8, 12, 15), Qt::AlignCenter, QStringLiteral("a"));
}

// A door and an arrow out of it.
void door(QPainter &p)
{
    p.setPen(pen(kInk, 1.2));
    p.setBrush(QColor(186, 140, 92));
    p.drawRect(QRectF(3.5, 2.5, 11, 19));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(QRectF(11, 11, 2, 2));
    // The arrow starts at the knob's height and leaves through the door's right edge, in the end
    // point's red.
    arrow(p, 12, 10, 22, kEnd);
}

void pauseBars(QPainter &p)
{
    p.setPen(pen(kInk.darker(120), 1));
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(5.5, 4.5, 4.5, 15), 1.2, 1.2);
    p.drawRoundedRect(QRectF(14, 4.5, 4.5, 15), 1.2, 1.2);
}

void stopSquare(QPainter &p)
{
    p.setPen(pen(kEnd.darker(130), 1));
    p.setBrush(kEnd);
    p.drawRoundedRect(QRectF(5.5, 5.5, 13, 13), 2, 2);
}

void regionCrossed(QPainter &p)
{
    // Two 2.4-pixel strokes cross the region inside its brackets.
    region(p, 3.5, 20.5);
    p.setPen(pen(kEnd, 2.4));
    p.drawLine(QPointF(8, 7), QPointF(16, 17));
    p.drawLine(QPointF(16, 7), QPointF(8, 17));
}

void draw(QPainter &p, int n)
{
    // The case order does not matter: 19, the later end point, belongs with 9 to 11. Every number
    // from 1 to 20 has a drawing; any other draws nothing.
    switch (n) {
    case 1: page(p, QRectF(4.5, 2.5, 15, 19)); note(p, QPointF(10.5, 17), kBlue); break;   // open an audio file
    case 2: folder(p); note(p, QPointF(11, 18), kInk); break;                              // open a folder of audio files
    case 3: textLines(p); break;                                                          // load a text file
    case 4: disk(p, QRectF(3.5, 3.5, 17, 17)); break;                                     // save
    case 5: diskAndPencil(p); break;                                                      // save as
    case 6: printer(p); break;                                                            // print
    case 7: letters(p); break;                                                            // font
    case 8: door(p); break;                                                               // exit
    case 9: regionPoint(p, 9, true, true); break;                                         // start point here
    case 10: regionPoint(p, 15, true, false); break;                                      // start point earlier
    case 11: regionPoint(p, 15, false, true); break;                                      // end point here
    case 19: regionPoint(p, 9, false, false); break;                                      // end point later
    case 12: pauseBars(p); break;                                                         // pause / continue
    case 13: stopSquare(p); break;                                                        // stop
    case 14: bracket(p, 5, true, kStart, 5, 19); triangle(p, QPointF(7, 12), 13, 14, false, kBlue); break;   // back to the start point
    case 15: triangle(p, QPointF(2, 12), 10, 13, false, kBlue); triangle(p, QPointF(11, 12), 10, 13, false, kBlue); break;   // jump back
    case 16: triangle(p, QPointF(13, 12), 10, 13, true, kBlue); triangle(p, QPointF(22, 12), 10, 13, true, kBlue); break;    // jump forward
    case 17: region(p, 2.5, 11.5); arrow(p, 12, 13, 22.5, kInk); break;                    // region later by its length
    case 18: region(p, 12.5, 21.5); arrow(p, 12, 11, 1.5, kInk); break;                    // region earlier by its length
    case 20: regionCrossed(p); break;                                                     // clear the region
    default: break;
    }
}

// Freedesktop names; none for the region entries, which no theme has.
const char *themeName(int n)
{
    // Numbers 9, 11, 17 and 18 get no name, so menuPicture returns the drawing for them on every
    // desktop.
    switch (n) {
    case 1: return "document-open";
    case 2: return "folder-open";
    case 3: return "text-x-generic";
    case 4: return "document-save";
    case 5: return "document-save-as";
    case 6: return "document-print";
    case 7: return "preferences-desktop-font";
    case 8: return "application-exit";
    case 10: return "go-previous";
    case 19: return "go-next";
    case 12: return "media-playback-pause";
    case 13: return "media-playback-stop";
    case 14: return "media-skip-backward";
    case 15: return "media-seek-backward";
    case 16: return "media-seek-forward";
    case 20: return "edit-clear";
    default: return nullptr;
    }
}

}  // namespace

QPixmap drawnMenuPicture(int n)
{
    // A null pixmap for a number outside 1 to 20 leads menuPicture to return an empty icon, with
    // no theme lookup.
    if (n < 1 || n > 20)
        return {};
    // The transparent fill leaves every pixel the drawing does not touch showing the menu
    // background.
    QImage img(24, 24, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    draw(p, n);
    // Ending the painter before fromImage makes sure every stroke is in the image that gets
    // converted.
    p.end();
    return QPixmap::fromImage(img);
}

QIcon menuPicture(int n)
{
    // The drawing comes first: only a number that has one can have an icon, whether from the theme
    // or drawn.
    const QPixmap own = drawnMenuPicture(n);
    if (own.isNull())
        return {};
    QIcon fallback(own);
    // QIcon::fromTheme returns the fallback when the current theme has no icon of that name, so
    // each entry shows a picture either way.
    if (const char *name = themeName(n))
        return QIcon::fromTheme(QString::fromLatin1(name), fallback);
    return fallback;
}
