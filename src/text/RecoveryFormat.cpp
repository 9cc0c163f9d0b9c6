/*
 * Writes and reads the recovery copy file: a fixed first line, a percent-encoded "file=" line, a
 * "length=" line, an empty line, then the pane's text in UTF-8. writeCopy streams the pieces to a
 * sink, composeCopy gathers them into one array, and parseCopy checks each header line in that
 * order before taking the body.
 */
#include "text/RecoveryFormat.h"

#include "text/TextFormat.h"

#include <QStringDecoder>

namespace text {

namespace {

const QByteArray kMagic = QByteArrayLiteral("Velmora recovery copy 1\n");

}  // namespace

bool writeCopy(QStringView raw, const QString &boundPath, const std::function<bool(QByteArrayView)> &out)
{
    // The header gives the body's length, known only once it is encoded: counted in a first
    // pass, so the text is never held twice.
    qint64 length = 0;
    // First pass only counts bytes; this sink never fails.
    encodePaneText(raw, false, codec::Encoding::Utf8, [&length](QByteArrayView b) {
        length += b.size();
        return true;
    });
    // Percent-encoding keeps a newline in the path from ending the header line early.
    const QByteArray head = kMagic + "file=" + boundPath.toUtf8().toPercentEncoding("/ ") + "\nlength="
                            + QByteArray::number(length) + "\n\n";
    // A failed header write skips the second encoding.
    return out(head) && encodePaneText(raw, false, codec::Encoding::Utf8, out);
}

QByteArray composeCopy(const RecoveryCopy &copy)
{
    QByteArray out;
    writeCopy(copy.text, copy.boundPath, [&out](QByteArrayView b) {
        out.append(b);
        return true;
    });
    return out;
}

std::optional<RecoveryCopy> parseCopy(const QByteArray &bytes, QString &why)
{
    // The default reason, replaced when a later check fails otherwise.
    why = QStringLiteral("不是恢复副本");
    if (!bytes.startsWith(kMagic))
        return std::nullopt;
    qsizetype at = kMagic.size();
    auto line = [&](QByteArrayView key, QByteArray &value) {
        const qsizetype end = bytes.indexOf('\n', at);
        if (end < 0 || !QByteArrayView(bytes).sliced(at, end - at).startsWith(key))
            return false;
        value = bytes.mid(at + key.size(), end - at - key.size());
        at = end + 1;
        return true;
    };
    QByteArray file, length;
    if (!line("file=", file) || !line("length=", length) || bytes.mid(at, 1) != "\n")
        return std::nullopt;
    ++at;
    bool ok = false;
    const qint64 n = length.toLongLong(&ok);
    // The body must be exactly that long: with length=10 and 8 bytes left, the copy is refused as
    // cut short.
    if (!ok || n < 0 || n != bytes.size() - at) {
        why = QStringLiteral("副本不完整");
        return std::nullopt;
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    RecoveryCopy copy;
    copy.text = utf8.decode(QByteArrayView(bytes).sliced(at));
    QStringDecoder pathUtf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    copy.boundPath = pathUtf8.decode(QByteArray::fromPercentEncoding(file));
    // Invalid UTF-8 in either the body or the path refuses the whole copy.
    if (utf8.hasError() || pathUtf8.hasError()) {
        why = QStringLiteral("不是文本");
        return std::nullopt;
    }
    return copy;
}

}  // namespace text
