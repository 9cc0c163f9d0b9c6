#include "text/Print.h"

namespace text {
void PrintCommand(AppCtx &) {}
bool PrintText(QPlainTextEdit &, QPrinter &, int, int, int, int) { return false; }
void FontCommand(AppCtx &) {}
bool ChooseBoxFont(Dialogs &, QPlainTextEdit &) { return false; }
QString BytesToStr(const QByteArray &) { return {}; }
}  // namespace text
