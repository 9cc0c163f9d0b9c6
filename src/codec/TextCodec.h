#pragma once
// Bytes of a text file to text and back, whatever encoding the file was written in. Qt's core
// and uchardet only; everything that reads a text file a learner brings (transcripts, dictations,
// timed transcripts) decodes through here, so they all read the same bytes the same way.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <span>

namespace codec {

enum class Encoding : std::uint8_t {
    Utf8,          // no byte-order mark
    Utf8Bom,       // UTF-8 after a byte-order mark
    Utf16Le,       // UTF-16 after a byte-order mark, either byte order
    Utf16Be,
    Utf16LeBare,   // UTF-16 without a mark, told by where its zero bytes fall
    Utf16BeBare,
    Gb18030,       // Simplified Chinese (GB2312 and GBK are parts of it)
    Big5,          // Traditional Chinese
    ShiftJis,      // Japanese, as Windows writes it
    EucJp,         // Japanese, as Unix mail and old web pages wrote it
    EucKr,         // Korean (with the Windows additions, code page 949)
    Windows1250,   // Central European
    Windows1251,   // Cyrillic
    Windows1252,   // Western Windows; its five unassigned bytes as Latin-1 (so ISO-8859-1 too)
    Windows1253,   // Greek
    Koi8R,         // Russian on Unix
    Iso8859_2,     // Central European
    Iso8859_5,     // Cyrillic
    Iso8859_7,     // Greek
    Iso8859_15,    // Western with the euro sign
};

struct Decoded {
    QString text;
    Encoding enc = Encoding::Utf8;
    // encode(text, enc) gives back exactly the bytes decoded. When false, writing the text
    // over its file would change bytes nobody edited.
    bool roundTrips = true;
    // The encoding was judged from too little or too uncertain evidence (a short text, a
    // detector that named nothing, a near tie): the learner should be told which was assumed.
    bool sure = true;
};

// A byte-order mark names the encoding; without one, UTF-8 when the bytes are valid UTF-8, UTF-16
// when its zero bytes fall as UTF-16's do; otherwise the detector's guess, checked by how
// plausible the text it gives is against the other legacy encodings. Bytes that cannot be decoded
// show as U+FFFD.
Decoded decode(QByteArrayView bytes);
// The bytes read as the given encoding, as the learner chose it: a byte-order mark of the same
// family is taken off and kept (UTF-8 with a mark stays Utf8Bom, UTF-16 with one stays marked).
Decoded decodeAs(QByteArrayView bytes, Encoding enc);
// decode(), or decodeAs() with the encoding remembered for that file (see EncodingMemory.h).
Decoded decodeFile(QByteArrayView bytes, const QString &path);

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
// Whether the encoding has a form for every character (Unicode's own, and GB18030).
bool holdsEverything(Encoding enc);

// A short name for the learner ("UTF-8", "GB18030", "Windows-1252" …).
QString name(Encoding enc);
// What the encoding is for, in the learner's words ("简体中文", "西欧" …).
QString description(Encoding enc);
// The encodings a learner can choose, one per family (UTF-8 stands for UTF-8 with a mark too,
// UTF-16 LE for both of its forms), in the order a menu lists them.
std::span<const Encoding> choosable();
// The choosable encoding enc belongs to.
Encoding family(Encoding enc);
// The encoding a short name stands for (name() gives it, any letter case), nullopt for none.
std::optional<Encoding> fromName(QStringView name);

}  // namespace codec
