#pragma once
// Bytes of a text file to text and back, whatever encoding the file was written in. Qt's core
// only; everything that reads a text file a learner brings (transcripts, dictations) decodes
// through here, so they all read the same bytes the same way.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstdint>

namespace codec {

enum class Encoding : std::uint8_t {
    Utf8,          // no byte-order mark
    Utf8Bom,       // UTF-8 after a byte-order mark
    Utf16Le,       // UTF-16 after a byte-order mark, either byte order
    Utf16Be,
    Gb18030,       // transcripts from Simplified-Chinese Windows
    Windows1252,   // Western Windows; its five unassigned bytes as Latin-1
};

struct Decoded {
    QString text;
    Encoding enc = Encoding::Utf8;
    // encode(text, enc) gives back exactly the bytes decoded. When false, writing the text
    // over its file would change bytes nobody edited.
    bool roundTrips = true;
};

// A byte-order mark names the encoding; without one, UTF-8 when the bytes are valid UTF-8, else
// GB18030 when they decode without a single invalid sequence, else Windows-1252 (which takes
// any bytes). Bytes that cannot be decoded show as U+FFFD.
Decoded decode(QByteArrayView bytes);

// The text's bytes in that encoding, its byte-order mark included (even before an empty text).
// A character the encoding lacks is written as '?': check encodable() first where that matters.
QByteArray encode(QStringView text, Encoding enc);
inline QByteArray encode(const QString &text, Encoding enc) { return encode(QStringView(text), enc); }

// The pieces of encode(), for writing a long text a piece at a time: the encoding's byte-order
// mark (empty for none), then each piece's bytes without it. A piece must not end between the two
// halves of a surrogate pair.
QByteArrayView byteOrderMark(Encoding enc);
QByteArray encodeBody(QStringView text, Encoding enc);

// Whether every character of the text has a form in the encoding.
bool encodable(QStringView text, Encoding enc);

// A short name for the learner ("UTF-8", "GB18030", "Windows-1252" …).
QString name(Encoding enc);

}  // namespace codec
