#include "codec/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

namespace codec {

namespace {

// Windows-1252's bytes 80 to 9F; its five unassigned bytes stand for the Latin-1 control codes
// of the same value, so every byte has a character and back.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString decode1252(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *o = out.data();
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        *o++ = QChar(u >= 0x80 && u < 0xA0 ? kCp1252High[u - 0x80] : char16_t(u));
    }
    return out;
}

// The byte for ch, or -1 when Windows-1252 lacks it.
int byte1252(char16_t ch)
{
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return ch;
    const auto *at = std::find(std::begin(kCp1252High), std::end(kCp1252High), ch);
    return at == std::end(kCp1252High) ? -1 : int(0x80 + (at - std::begin(kCp1252High)));
}

QByteArray encode1252(QStringView text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    char *o = out.data();
    for (const QChar ch : text) {
        const int b = byte1252(ch.unicode());
        *o++ = b < 0 ? '?' : char(b);
    }
    return out;
}

constexpr QByteArrayView kUtf8Bom("\xEF\xBB\xBF");
constexpr QByteArrayView kUtf16LeBom("\xFF\xFE");
constexpr QByteArrayView kUtf16BeBom("\xFE\xFF");

QByteArrayView bomOf(Encoding enc)
{
    switch (enc) {
    case Encoding::Utf8Bom: return kUtf8Bom;
    case Encoding::Utf16Le: return kUtf16LeBom;
    case Encoding::Utf16Be: return kUtf16BeBom;
    default: return {};
    }
}

// Decodes the whole of bytes; an incomplete sequence at the very end counts as an error and
// shows as U+FFFD (a stateful decoder is told the input ended by a line feed, never part of a
// sequence, which is taken off again). No copy of the bytes is made.
QString decodeAll(QStringDecoder &dec, QByteArrayView bytes, bool &error)
{
    QString t = dec.decode(bytes);
    t += dec.decode(QByteArrayView("\n"));
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    error = dec.hasError();
    return t;
}

// Whether encoding text gives exactly bytes, encoded a piece at a time so that no second copy
// of the whole file is made.
bool encodesBackTo(QStringView text, QStringEncoder &enc, QByteArrayView bytes)
{
    constexpr qsizetype kPiece = 16 * 1024;
    qsizetype at = 0;
    while (!text.isEmpty()) {
        qsizetype n = std::min(kPiece, text.size());
        if (n < text.size() && text.at(n - 1).isHighSurrogate())
            ++n;   // a pair stays in one piece
        const QByteArray piece = enc.encode(text.first(n));
        if (bytes.size() - at < piece.size() || bytes.sliced(at, piece.size()) != QByteArrayView(piece))
            return false;
        at += piece.size();
        text = text.sliced(n);
    }
    return at == bytes.size() && !enc.hasError();
}

}  // namespace

Decoded decode(QByteArrayView bytes)
{
    // A byte-order mark settles it. Neither UTF-16 mark can begin valid UTF-8 or GB18030 text,
    // so no other file is taken for one.
    if (bytes.startsWith(kUtf8Bom)) {
        const QByteArrayView body = bytes.sliced(kUtf8Bom.size());
        // The mark is taken off here; a second one after it is text (U+FEFF) and stays.
        QStringDecoder dec(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        bool error = false;
        QString t = decodeAll(dec, body, error);
        return {std::move(t), Encoding::Utf8Bom, !error};
    }
    for (const Encoding enc : {Encoding::Utf16Le, Encoding::Utf16Be}) {
        const QByteArrayView bom = bomOf(enc);
        if (!bytes.startsWith(bom))
            continue;
        const QByteArrayView body = bytes.sliced(bom.size());
        QStringDecoder dec(enc == Encoding::Utf16Le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        QString t = dec.decode(body.first(body.size() & ~qsizetype(1)));
        // Cut in the middle of a unit: the odd last byte shows as a replacement character.
        const bool odd = body.size() % 2 != 0;
        if (odd)
            t += QChar(QChar::ReplacementCharacter);
        return {std::move(t), enc, !odd && !dec.hasError()};
    }

    {
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString t = utf8.decode(bytes);
        if (!utf8.hasError())
            return {std::move(t), Encoding::Utf8, true};
    }
    QStringDecoder gb("GB18030");
    if (gb.isValid()) {
        bool error = false;
        QString t = decodeAll(gb, bytes, error);
        if (!error) {
            QStringEncoder back("GB18030");
            const bool same = encodesBackTo(t, back, bytes);
            return {std::move(t), Encoding::Gb18030, same};
        }
    }
    return {decode1252(bytes), Encoding::Windows1252, true};
}

QByteArrayView byteOrderMark(Encoding enc)
{
    return bomOf(enc);
}

QByteArray encodeBody(QStringView text, Encoding enc)
{
    switch (enc) {
    case Encoding::Windows1252:
        return encode1252(text);
    case Encoding::Gb18030: {
        QStringEncoder gb("GB18030", QStringConverter::Flag::Stateless);
        if (gb.isValid())
            return gb.encode(text);
        break;   // no such converter here: UTF-8 rather than nothing
    }
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: {
        QStringEncoder u16(enc == Encoding::Utf16Le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                           QStringConverter::Flag::Stateless);
        return u16.encode(text);
    }
    case Encoding::Utf8:
    case Encoding::Utf8Bom:
        break;
    }
    QStringEncoder u8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    return u8.encode(text);
}

QByteArray encode(QStringView text, Encoding enc)
{
    const QByteArrayView mark = bomOf(enc);
    if (mark.isEmpty())
        return encodeBody(text, enc);
    return mark.toByteArray() + encodeBody(text, enc);
}

bool encodable(QStringView text, Encoding enc)
{
    if (enc != Encoding::Windows1252)
        return true;
    return std::all_of(text.begin(), text.end(), [](QChar ch) { return byte1252(ch.unicode()) >= 0; });
}

QString name(Encoding enc)
{
    switch (enc) {
    case Encoding::Utf8: return QStringLiteral("UTF-8");
    case Encoding::Utf8Bom: return QStringLiteral("UTF-8 (BOM)");
    case Encoding::Utf16Le: return QStringLiteral("UTF-16 LE");
    case Encoding::Utf16Be: return QStringLiteral("UTF-16 BE");
    case Encoding::Gb18030: return QStringLiteral("GB18030");
    case Encoding::Windows1252: return QStringLiteral("Windows-1252");
    }
    return {};
}

}  // namespace codec
