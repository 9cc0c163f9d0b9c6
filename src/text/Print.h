#pragma once
// Printing the text pane, page after page, and choosing its font.
#include "core/AppCtx.h"
#include "core/Dialogs.h"
#include <QByteArray>
#include <QString>

class QFont;
class QPrinter;
class QPlainTextEdit;

namespace text {

void PrintCommand(AppCtx &c);   // Ctrl+P
// Prints box's text on printer inside the margins (twips from the sheet's edges).
// False when a step failed; the job is then aborted, not left half done.
bool PrintText(QPlainTextEdit &box, QPrinter &printer, int left, int top, int right, int bottom);

void FontCommand(AppCtx &c);    // Ctrl+F
bool ChooseBoxFont(Dialogs &dlg, QPlainTextEdit &box);
QString BytesToStr(const QByteArray &bytes);

// --- pieces of the above, open for tests ---

// Nearest whole number, a half going to the even neighbour.
int roundHalfEven(double v);

struct TwipsRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const TwipsRect &) const = default;
};

// Where the text goes on a sheet, relative to the printable area: the margins are measured from
// the sheet's edges, the printer draws from its physical offsets on.
TwipsRect formatRect(int sheetWidth, int sheetHeight, int offX, int offY,
                     int left, int top, int right, int bottom);

// The printer's sheet size and physical offsets, in whole twips.
struct SheetTwips {
    int width = 0, height = 0, offX = 0, offY = 0;
};
SheetTwips sheetOf(const QPrinter &printer);

// What the font dialog is given for a font, and that font with the dialog's answer applied.
FontRecord fontRecordFor(const QFont &f);
QFont applyFontRecord(QFont f, const FontRecord &r);

}  // namespace text
