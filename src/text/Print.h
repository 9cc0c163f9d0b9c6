#pragma once
// Printing the text pane, page after page, and choosing its font.
#include "app/AppCtx.h"
#include <QByteArray>
#include <QString>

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

}  // namespace text
