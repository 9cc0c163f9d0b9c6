#include "text/Print.h"
#include "text/PageFormatter.h"

#include <QFont>
#include <QFontInfo>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QStringDecoder>
#include <cfenv>
#include <cmath>

namespace text {

int roundHalfEven(double v)
{
    // nearbyint follows the current rounding mode; ask for ties-to-even explicitly.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    std::fesetround(saved);
    return static_cast<int>(r);
}

TwipsRect formatRect(int sheetWidth, int sheetHeight, int offX, int offY,
                     int left, int top, int right, int bottom)
{
    return {left - offX, top - offY, sheetWidth - right - offX, sheetHeight - bottom - offY};
}

SheetTwips sheetOf(const QPrinter &printer)
{
    const double res = printer.resolution();
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const auto tw = [res](double px) { return px * 1440.0 / res; };
    // The sheet in points is exact for the standard sizes; 20 twips make a point.
    const QRectF sheetPt = printer.pageLayout().fullRect(QPageLayout::Point);
    SheetTwips s;
    s.width = roundHalfEven(sheetPt.width() * 20.0);
    s.height = roundHalfEven(sheetPt.height() * 20.0);
    s.offX = roundHalfEven(tw(page.left() - paper.left()));
    s.offY = roundHalfEven(tw(page.top() - paper.top()));
    return s;
}

void PrintCommand(AppCtx &c)
{
    // With no printer there is nothing to confirm: say so before asking anything.
    std::unique_ptr<QPrinter> printer = c.dlg.defaultPrinter();
    if (!printer) {
        c.dlg.error(QStringLiteral("没有可用的打印机"));
        return;
    }
    if (c.dlg.question(QStringLiteral("确认打印?"), MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    // A job the printer would not start or finish is said, never passed over as printed.
    if (!PrintText(c.Rtb, *printer, 1200, 1200, 1200, 1200))
        c.dlg.error(QStringLiteral("打印失败"));
}

bool PrintText(QPlainTextEdit &box, QPrinter &printer, int left, int top, int right, int bottom)
{
    // Opening the painter opens the job and gives us the printer's page to draw on.
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const auto fail = [&] {
        printer.abort();
        painter.end();
        return false;
    };

    const SheetTwips sheet = sheetOf(printer);
    const TwipsRect rc = formatRect(sheet.width, sheet.height, sheet.offX, sheet.offY,
                                    left, top, right, bottom);
    // Twips relative to the printable area are the painter's own coordinates, scaled.
    const double px = printer.resolution() / 1440.0;
    const QRectF rect(QPointF(rc.left * px, rc.top * px), QPointF(rc.right * px, rc.bottom * px));

    PageFormatter fmt(box, &printer);
    const int len = fmt.length();
    int cpMin = 0;
    for (;;) {
        const int next = fmt.formatRange(&painter, rect, cpMin);
        if (next >= len)
            break;
        // A page that placed nothing would be followed by the same page for ever: stop here.
        if (next <= cpMin)
            break;
        cpMin = next;
        if (!printer.newPage() || printer.printerState() == QPrinter::Error)
            return fail();
    }
    if (printer.printerState() == QPrinter::Error)
        return fail();
    return painter.end() && printer.printerState() != QPrinter::Error;
}

void FontCommand(AppCtx &c)
{
    ChooseBoxFont(c.dlg, c.Rtb);
}

FontRecord fontRecordFor(const QFont &f)
{
    FontRecord r;
    r.lfWeight = f.bold() ? 700 : 0;
    r.lfItalic = f.italic() ? 1 : 0;
    r.lfUnderline = f.underline() ? 1 : 0;
    // The dialog opens on the pane's face, so a change of size alone keeps it.
    r.faceName = f.family();
    // A font sized in pixels has no point size of its own; take the one it resolves to.
    const double pt = f.pointSizeF() > 0 ? f.pointSizeF() : QFontInfo(f).pointSizeF();
    r.iPointSize = roundHalfEven(pt * 10.0);
    return r;
}

QFont applyFontRecord(QFont f, const FontRecord &r)
{
    f.setBold(r.lfWeight >= 700);
    f.setItalic(r.lfItalic == 1);
    f.setUnderline(r.lfUnderline == 1);
    f.setFamily(r.faceName);
    // Whole points; a size below one point is not a size the pane can take.
    const int pt = roundHalfEven(r.iPointSize / 10.0);
    if (pt > 0)
        f.setPointSize(pt);
    // Strikethrough and colour stay as they were.
    return f;
}

bool ChooseBoxFont(Dialogs &dlg, QPlainTextEdit &box)
{
    const FontRecord given = fontRecordFor(box.font());
    const std::optional<FontRecord> chosen = dlg.chooseFont(given);
    if (!chosen)
        return false;
    // Confirmed without a change: the pane keeps its font, even a size the dialog cannot hold
    // (10.5 points would become 10).
    if (*chosen != given)
        box.setFont(applyFontRecord(box.font(), *chosen));
    return true;
}

QString BytesToStr(const QByteArray &bytes)
{
    QString s;
    s.reserve(bytes.size());
    QStringDecoder dec(QStringConverter::System, QStringConverter::Flag::Stateless);
    for (const char ch : bytes) {
        if (ch == 0)
            break;
        const auto b = static_cast<unsigned char>(ch);
        // Each byte by itself in the locale's code page. A byte that is no character on its own
        // (any byte from 0x80 in UTF-8) is taken as Latin-1, so every byte gives one character.
        dec.resetState();   // an error is the one byte's alone
        const QString one = dec(QByteArrayView(&ch, 1));
        if (!dec.hasError() && one.size() == 1 && one.at(0) != QChar::ReplacementCharacter)
            s += one;
        else
            s += QChar(b);
    }
    return s;
}

}  // namespace text
