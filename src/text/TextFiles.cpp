#include "text/TextFiles.h"

#include "core/CommonDialog.h"
#include "core/Dialogs.h"
#include "player/Player.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextCursor>
#include <QTextDocument>

namespace text {

namespace {

// The pane keeps each CR LF line break as a paragraph and a lone LF as a line separator
// inside its paragraph, so both survive a round trip through the document.
constexpr char16_t kParagraph = 0x2029;
constexpr char16_t kLoneLf = 0x2028;

// A dictation text this large is a mistake (a wrong file chosen); reading it would freeze
// the window and could exhaust memory.
constexpr qint64 kMaxTextBytes = qint64(256) * 1024 * 1024;

// Turns text with CR LF (or lone CR) line ends and lone LFs into the form setPlainText
// takes: '\n' starts a paragraph, U+2028 stands for a lone LF. In place, one pass.
// With endLastLine, a last line without its line end gets one, as a loaded file's lines do.
QString toDocForm(QString t, bool endLastLine)
{
    if (t.isEmpty())
        return t;
    QChar *const begin = t.data();
    const QChar *in = begin;
    const QChar *const end = begin + t.size();
    QChar *out = begin;
    bool lineOpen = false;
    while (in != end) {
        const char16_t ch = in->unicode();
        ++in;
        if (ch == u'\r') {
            if (in != end && in->unicode() == u'\n')
                ++in;
            *out++ = QChar(u'\n');
            lineOpen = false;
        } else {
            *out++ = ch == u'\n' ? QChar(kLoneLf) : QChar(ch);
            lineOpen = true;
        }
    }
    t.truncate(out - begin);
    if (endLastLine && lineOpen)
        t.append(QChar(u'\n'));
    return t;
}

void fillBox(QPlainTextEdit &box, const QString &docForm)
{
    box.setPlainText(docForm);
}

// The saved copy takes the pane's text exactly; the raw text keeps both kinds of break.
void copyPane(const QPlainTextEdit &from, QPlainTextEdit &to)
{
    to.setPlainText(from.document()->toRawText());
}

// The name savf writes to.
QString txtName(QString fln)
{
    if (fln.right(4).compare(QLatin1String(".txt"), Qt::CaseInsensitive) != 0)
        fln += QLatin1String(".txt");
    return fln;
}

bool isOrdinaryFile(const QString &path)
{
    const QFileInfo fi(path);
    return fi.isFile() && !fi.isHidden();
}

// Reads a whole text file into the document form (every line followed by a paragraph
// break). Nothing is touched on failure; why tells the reason.
bool readTextFile(const QString &path, QString &docForm, QString &why)
{
    const QFileInfo fi(path);
    if (fi.isDir()) {
        why = QStringLiteral("这是一个文件夹");
        return false;
    }
    if (fi.exists() && !fi.isFile()) {
        why = QStringLiteral("不是普通文件");
        return false;
    }
    if (fi.size() > kMaxTextBytes) {
        why = QStringLiteral("文件太大（超过 %1 MB）").arg(kMaxTextBytes / (1024 * 1024));
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        why = f.errorString();
        return false;
    }
    // Read to the end but never past the limit: the size above may not hold (a file still
    // growing, a kernel file that reports 0).
    QByteArray bytes;
    bytes.reserve(fi.size());
    char chunk[64 * 1024];
    for (;;) {
        const qint64 n = f.read(chunk, sizeof chunk);
        if (n < 0) {
            why = f.errorString();
            return false;
        }
        if (n == 0)
            break;
        if (bytes.size() + n > kMaxTextBytes) {
            why = QStringLiteral("文件太大（超过 %1 MB）").arg(kMaxTextBytes / (1024 * 1024));
            return false;
        }
        bytes.append(chunk, n);
    }
    f.close();
    QString t = decodeText(bytes);
    bytes = QByteArray();   // freed before the document takes its own copy of the text
    docForm = toDocForm(std::move(t), true);
    return true;
}

// The document's raw text (U+2029 between paragraphs, U+2028 for a lone LF) in the pane's
// form, optionally with the CR LF a saved file ends with. Sized once: one pass, no regrowth.
QString rawToPane(const QString &raw, bool finalBreak)
{
    // Each paragraph break grows by one character (CR LF); the final break adds two.
    const qsizetype size = raw.size() + raw.count(QChar(kParagraph)) + (finalBreak ? 2 : 0);
    QString out(size, Qt::Uninitialized);
    QChar *o = out.data();
    for (const QChar ch : raw) {
        switch (ch.unicode()) {
        case kParagraph:
            *o++ = QChar(u'\r');
            *o++ = QChar(u'\n');
            break;
        case kLoneLf:
            *o++ = QChar(u'\n');
            break;
        default:
            *o++ = ch;
        }
    }
    if (finalBreak) {
        *o++ = QChar(u'\r');
        *o++ = QChar(u'\n');
    }
    Q_ASSERT(o == out.data() + size);
    return out;
}

}  // namespace

QString paneText(const QPlainTextEdit &box)
{
    return rawToPane(box.document()->toRawText(), false);
}

void setPaneText(QPlainTextEdit &box, const QString &t)
{
    fillBox(box, toDocForm(t, false));
}

bool hasUnsavedChanges(const AppCtx &c)
{
    // paneText maps the raw text one to one, so the raw texts compare the same way.
    const QTextDocument *a = c.Rtb.document();
    const QTextDocument *b = c.rtb2.document();
    if (a->characterCount() != b->characterCount())
        return true;
    return a->toRawText() != b->toRawText();
}

QString decodeText(const QByteArray &bytes)
{
    QStringDecoder local(QStringConverter::System, QStringConverter::Flag::Stateless);
    QString t = local.decode(bytes);
    if (!local.hasError())
        return t;
    // Transcripts made on Simplified-Chinese Windows.
    QStringDecoder gb("GB18030", QStringConverter::Flag::Stateless);
    if (!gb.isValid())
        return t;
    // This decoder drops an incomplete sequence at the very end without a trace; a line feed
    // after it (never part of a sequence) makes it come out as U+FFFD, and is taken off again.
    QByteArray ended;
    ended.reserve(bytes.size() + 1);
    ended.append(bytes).append('\n');
    t = gb.decode(ended);
    ended = QByteArray();
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    return t;
}

QByteArray encodeText(const QString &t)
{
    QStringEncoder local(QStringConverter::System, QStringConverter::Flag::Stateless);
    return local.encode(t);
}

bool loadf(QPlainTextEdit &tx, const QString &ftn)
{
    if (ftn.isEmpty())
        return true;
    QString docForm, why;
    if (!readTextFile(ftn, docForm, why))
        return false;
    fillBox(tx, docForm);
    return true;
}

bool bindTextFile(AppCtx &c, const QString &path, QString &why)
{
    // Read before binding: a file that cannot be read leaves everything as it was.
    QString docForm;
    if (!readTextFile(path, docForm, why))
        return false;
    c.st.HasTxt = true;
    c.st.TxtPath = path;
    fillBox(c.Rtb, docForm);
    fillBox(c.rtb2, docForm);
    return true;
}

bool savf(AppCtx &c, QString fln)
{
    if (fln.isEmpty())
        return false;
    fln = txtName(fln);

    QString t = rawToPane(c.Rtb.document()->toRawText(), true);
    const QByteArray bytes = encodeText(t);
    t = QString();

    // The old file stays whole until the new one is complete.
    QSaveFile f(fln);
    QString why;
    if (!f.open(QIODevice::WriteOnly)) {
        why = QFileInfo(fln).isDir() ? QStringLiteral("这是一个文件夹") : f.errorString();
    } else if (f.write(bytes) != bytes.size()) {
        why = f.errorString();
        f.cancelWriting();
    } else if (!f.commit()) {
        why = f.errorString();
    }
    if (why.isNull())
        return true;
    c.dlg.error(QStringLiteral("无法保存文件 %1：%2").arg(fln, why));
    return false;
}

QString Ls(const QString &fn)
{
    const qsizetype nameStart = fn.lastIndexOf(QLatin1Char('/')) + 1;
    qsizetype stem = nameStart;   // dots leading a file name belong to the name
    while (stem < fn.size() && fn.at(stem) == QLatin1Char('.'))
        ++stem;
    const qsizetype dot = fn.lastIndexOf(QLatin1Char('.'));
    if (dot < stem)
        return fn;
    return fn.left(dot);
}

QString proposedTextName(AppCtx &c)
{
    QString src = c.Mp.URL().value_or(QString());
    const QLatin1String prefix("file://");
    if (src.startsWith(prefix, Qt::CaseInsensitive))
        src.remove(0, prefix.size());
    return Ls(src) + QLatin1String(".txt");
}

AskResult AskSave(AppCtx &c, const QString &filter)
{
    const MsgAnswer a = c.dlg.question(QStringLiteral("是否保存更改？"), MsgButtons::YesNoCancel);
    if (a == MsgAnswer::Cancel)
        return AskResult::Cancel;
    if (a == MsgAnswer::No)
        return AskResult::Discard;
    // A save that failed leaves the text unsaved: the caller must not abandon it.
    if (c.st.HasTxt)
        return savf(c, c.st.TxtPath) ? AskResult::Saved : AskResult::Cancel;
    c.Cd.Filter = filter;
    c.Cd.FileName = proposedTextName(c);
    if (!c.Cd.ShowSave() || c.Cd.FileName.isEmpty())
        return AskResult::SaveDialogEmpty;
    return savf(c, c.Cd.FileName) ? AskResult::Saved : AskResult::Cancel;
}

void LoadTxt(AppCtx &c)
{
    c.Cd.FileName.clear();
    c.Cd.Filter = QStringLiteral("支持的文本类型(*.txt)|*.txt");
    if (!c.Cd.ShowOpen() || c.Cd.FileName.isEmpty())
        return;
    const QString name = c.Cd.FileName;
    QString why;
    if (!bindTextFile(c, name, why))
        c.dlg.error(QStringLiteral("无法读取文件 %1：%2").arg(name, why));
}

void Save(AppCtx &c)
{
    if (savf(c, Ls(c.st.TxtPath) + QLatin1String(".txt")))
        copyPane(c.Rtb, c.rtb2);
}

void SaveAs(AppCtx &c)
{
    QString chosen;
    for (;;) {
        c.Cd.Filter = QStringLiteral("*.txt");
        c.Cd.FileName = proposedTextName(c);
        c.Cd.CancelError = true;
        if (!c.Cd.ShowSave())
            return;
        chosen = c.Cd.FileName;
        if (chosen.isEmpty())
            return;
        // Ask about the file that will actually be replaced.
        if (!isOrdinaryFile(txtName(chosen)))
            break;
        if (c.dlg.question(QStringLiteral("文件已存在，是否覆盖?"), MsgButtons::YesNo) == MsgAnswer::Yes)
            break;
    }
    if (!savf(c, chosen))
        return;
    copyPane(c.Rtb, c.rtb2);
    c.st.HasTxt = true;
    c.st.TxtPath = chosen;
}

void RtbKeyDown(AppCtx &c, int keyCode)
{
    if (keyCode == 17)
        c.st.CtrlDown = true;
    if (keyCode == 65 && c.st.CtrlDown) {
        QTextCursor cur(c.Rtb.document());
        cur.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        c.Rtb.setTextCursor(cur);
    }
}

void RtbKeyUp(AppCtx &c, int)
{
    c.st.CtrlDown = false;
}

}  // namespace text
