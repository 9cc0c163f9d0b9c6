#include "text/TextFiles.h"

#include <QPlainTextEdit>

namespace text {

QString paneText(const QPlainTextEdit &box) { return box.toPlainText(); }
void setPaneText(QPlainTextEdit &box, const QString &t) { box.setPlainText(t); }
bool hasUnsavedChanges(const AppCtx &c) { return paneText(c.Rtb) != paneText(c.rtb2); }
QString decodeText(const QByteArray &b) { return QString::fromLocal8Bit(b); }
QByteArray encodeText(const QString &t) { return t.toLocal8Bit(); }
bool loadf(QPlainTextEdit &, const QString &) { return true; }
bool savf(AppCtx &, QString) { return false; }
QString Ls(const QString &fn) { return fn; }
QString proposedTextName(AppCtx &) { return QStringLiteral(".txt"); }
AskResult AskSave(AppCtx &, const QString &) { return AskResult::Cancel; }
void LoadTxt(AppCtx &) {}
void Save(AppCtx &) {}
void SaveAs(AppCtx &) {}
void RtbKeyDown(AppCtx &, int) {}
void RtbKeyUp(AppCtx &, int) {}

}  // namespace text
