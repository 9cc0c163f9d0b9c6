#include "text/TextFormat.h"

#include "codec/EncodingMemory.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <algorithm>

namespace text {

namespace {

// The pane keeps each CR LF line break as a paragraph and a lone LF as a line separator
// inside its paragraph, so both survive a round trip through the document.
constexpr char16_t kParagraph = 0x2029;
constexpr char16_t kLoneLf = 0x2028;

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

}  // namespace

bool readTextFile(const QString &path, QString &docForm, TextFileForm &form, QString &why,
                  std::optional<codec::Encoding> as)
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
    codec::Decoded d = as ? codec::decodeAs(bytes, *as) : codec::decodeFile(bytes, path);
    bytes = QByteArray();   // freed before the document takes its own copy of the text
    QString t = std::move(d.text);
    form.encoding = d.enc;
    form.roundTrips = d.roundTrips;
    form.sure = d.sure;
    // A line end at the very end is a CR, or a CR LF; a lone LF is a character of its line.
    form.finalBreak = t.endsWith(QLatin1Char('\r')) || t.endsWith(QLatin1String("\r\n"));
    docForm = toDocForm(std::move(t), true);
    return true;
}

// Sized once: one pass, no regrowth.
QString rawToPane(QStringView raw, bool finalBreak)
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

bool encodePaneText(QStringView raw, bool finalBreak, codec::Encoding enc,
                    const std::function<bool(QByteArrayView)> &out)
{
    const QByteArrayView mark = codec::byteOrderMark(enc);
    if (!mark.isEmpty() && !out(mark))
        return false;
    constexpr qsizetype kPiece = 32 * 1024;
    while (!raw.isEmpty()) {
        qsizetype n = std::min(kPiece, raw.size());
        if (n < raw.size() && raw.at(n - 1).isHighSurrogate())
            ++n;   // a pair stays in one piece
        const bool last = n == raw.size();
        if (!out(codec::encodeBody(rawToPane(raw.first(n), finalBreak && last), enc)))
            return false;
        raw = raw.sliced(n);
        if (last)
            return true;
    }
    return !finalBreak || out(codec::encodeBody(QStringLiteral("\r\n"), enc));
}

QString paneText(const QPlainTextEdit &box)
{
    return rawToPane(box.document()->toRawText(), false);
}

void setPaneText(QPlainTextEdit &box, const QString &t)
{
    box.setPlainText(toDocForm(t, false));
}

}  // namespace text
