// The text file reader on any bytes: decoding never fails, valid UTF-8 decodes to itself (a
// leading byte-order mark dropped), a decode that says it round-trips encodes back to the very
// bytes, and loadf fills the pane
// with the decoded lines, each followed by CR LF. A file that is only a byte-order mark is empty.
#include "FuzzSupport.h"
#include "TextModel.h"
#include "codec/TextCodec.h"
#include "text/TextFiles.h"

#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cstdio>

namespace {
QPlainTextEdit *box;
QTemporaryDir *dir;
QString file;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initQt();
    box = new QPlainTextEdit;
    dir = fuzz::scratchDir();
    file = dir->filePath(QStringLiteral("lesson.txt"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const codec::Decoded d = codec::decode(bytes);
    const QString &t = d.text;
    if (d.roundTrips)
        fuzz::check(codec::encode(t, d.enc) == bytes, "a round trip gives the same bytes",
                    QString::fromLatin1(bytes.toHex(' ')));

    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString asUtf8 = utf8.decode(bytes);
    const QByteArray bom("\xEF\xBB\xBF");
    // Any encoding a learner may choose tells the truth about writing the bytes back too.
    if (!bytes.isEmpty()) {
        const auto choices = codec::choosable();
        const codec::Encoding chosen = choices[std::size_t(static_cast<unsigned char>(bytes[0])) % choices.size()];
        const codec::Decoded as = codec::decodeAs(bytes, chosen);
        fuzz::check(codec::family(as.enc) == chosen, "a chosen encoding is the one read");
        if (as.roundTrips)
            fuzz::check(codec::encode(as.text, as.enc) == bytes, "a chosen encoding's round trip gives the same bytes",
                        codec::name(chosen) + QLatin1Char(' ') + QString::fromLatin1(bytes.toHex(' ')));
    }
    // UTF-16 without a mark is told by its zero bytes, which UTF-8 text never holds.
    if (!utf8.hasError() && !bytes.contains('\0')) {
        fuzz::check(t == asUtf8, "valid UTF-8 is taken as UTF-8", fuzz::dump(t));
        fuzz::check(d.roundTrips, "valid UTF-8 encodes back to its bytes", QString::fromLatin1(bytes.toHex(' ')));
    }
    const bool onlyMark = bytes == bom || bytes == QByteArray("\xFF\xFE") || bytes == QByteArray("\xFE\xFF");
    fuzz::check(t.isEmpty() == (bytes.isEmpty() || onlyMark), "only an empty file gives no text",
                QString::fromLatin1(bytes.toHex(' ')));

    std::FILE *f = std::fopen(file.toLocal8Bit().constData(), "wb");
    if (!f)
        fuzz::fail("temp file");
    if (size && std::fwrite(data, 1, size, f) != size)
        fuzz::fail("temp file write");
    std::fclose(f);

    text::setPaneText(*box, QStringLiteral("before"));
    fuzz::check(text::loadf(*box, file), "loadf reads an ordinary file");
    const QString got = text::paneText(*box);
    const QString want = fuzz::loadModel(t);
    fuzz::check(got == want, "loadf's lines",
                QStringLiteral("bytes: %1\ngot:  %2\nwant: %3")
                    .arg(QString::fromLatin1(bytes.toHex(' ')), fuzz::dump(got), fuzz::dump(want)));
    return 0;
}
