#include "codec/TextCodec.h"

#include "codec/EncodingMemory.h"
#include "codec/Plausibility.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <uchardet/uchardet.h>

namespace codec {

namespace {

struct Info {
    Encoding enc;
    const char *name;       // the learner's name for it, and the remembered one
    const char *icu;        // what Qt's converters call it
    const char *description;
    Encoding family;
    // Decoding never maps two byte sequences to one character, so a clean decode always encodes
    // back to the same bytes. Big5 and Shift_JIS have such pairs (Big5 A2A4 and F9F9 both give
    // U+2550; Shift_JIS ED40 and FA5C both U+7E8A): their files are checked by encoding back.
    bool oneToOne;
};

constexpr Info kInfo[] = {
    {Encoding::Utf8, "UTF-8", "UTF-8", "Unicode", Encoding::Utf8, true},
    {Encoding::Utf8Bom, "UTF-8 (BOM)", "UTF-8", "Unicode", Encoding::Utf8, true},
    {Encoding::Utf16Le, "UTF-16 LE", "UTF-16LE", "Unicode", Encoding::Utf16Le, true},
    {Encoding::Utf16Be, "UTF-16 BE", "UTF-16BE", "Unicode", Encoding::Utf16Be, true},
    {Encoding::Utf16LeBare, "UTF-16 LE (无 BOM)", "UTF-16LE", "Unicode", Encoding::Utf16Le, true},
    {Encoding::Utf16BeBare, "UTF-16 BE (无 BOM)", "UTF-16BE", "Unicode", Encoding::Utf16Be, true},
    // Checked over every valid two- and four-byte sequence: each encodes back to itself.
    {Encoding::Gb18030, "GB18030", "GB18030", "简体中文", Encoding::Gb18030, true},
    {Encoding::Big5, "Big5", "Big5", "繁体中文", Encoding::Big5, false},
    {Encoding::ShiftJis, "Shift_JIS", "Shift_JIS", "日文", Encoding::ShiftJis, false},
    {Encoding::EucJp, "EUC-JP", "EUC-JP", "日文", Encoding::EucJp, false},
    // Code page 949 holds EUC-KR whole and the Hangul that Windows added.
    {Encoding::EucKr, "EUC-KR", "windows-949", "韩文", Encoding::EucKr, false},
    {Encoding::Windows1250, "Windows-1250", "windows-1250", "中欧", Encoding::Windows1250, false},
    {Encoding::Windows1251, "Windows-1251", "windows-1251", "西里尔文", Encoding::Windows1251, false},
    {Encoding::Windows1252, "Windows-1252", nullptr, "西欧", Encoding::Windows1252, true},
    {Encoding::Windows1253, "Windows-1253", "windows-1253", "希腊文", Encoding::Windows1253, false},
    {Encoding::Koi8R, "KOI8-R", "KOI8-R", "俄文", Encoding::Koi8R, false},
    {Encoding::Iso8859_2, "ISO-8859-2", "ISO-8859-2", "中欧", Encoding::Iso8859_2, false},
    {Encoding::Iso8859_5, "ISO-8859-5", "ISO-8859-5", "西里尔文", Encoding::Iso8859_5, false},
    {Encoding::Iso8859_7, "ISO-8859-7", "ISO-8859-7", "希腊文", Encoding::Iso8859_7, false},
    {Encoding::Iso8859_15, "ISO-8859-15", "ISO-8859-15", "西欧", Encoding::Iso8859_15, false},
};

constexpr bool inEnumOrder()
{
    for (std::size_t i = 0; i < std::size(kInfo); ++i)
        if (std::size_t(kInfo[i].enc) != i)
            return false;
    return true;
}
static_assert(inEnumOrder() && std::size(kInfo) == std::size_t(Encoding::Iso8859_15) + 1);

const Info &info(Encoding enc) { return kInfo[std::size_t(enc)]; }

constexpr Encoding kChoosable[] = {
    Encoding::Utf8, Encoding::Utf16Le, Encoding::Utf16Be, Encoding::Gb18030, Encoding::Big5,
    Encoding::ShiftJis, Encoding::EucJp, Encoding::EucKr, Encoding::Windows1252, Encoding::Iso8859_15,
    Encoding::Windows1250, Encoding::Iso8859_2, Encoding::Windows1251, Encoding::Koi8R, Encoding::Iso8859_5,
    Encoding::Windows1253, Encoding::Iso8859_7,
};

// The legacy encodings a file without a mark may be in, in the order a tie goes.
constexpr Encoding kLegacy[] = {
    Encoding::Gb18030, Encoding::Windows1252, Encoding::Windows1251, Encoding::Big5, Encoding::ShiftJis,
    Encoding::EucKr, Encoding::EucJp, Encoding::Windows1250, Encoding::Koi8R, Encoding::Iso8859_2,
    Encoding::Iso8859_5, Encoding::Windows1253, Encoding::Iso8859_7, Encoding::Iso8859_15,
};

// What uchardet calls the encodings (it names the family; ASCII and UTF-8 are settled before it).
struct DetectorName {
    const char *name;
    Encoding enc;
};
constexpr DetectorName kDetectorNames[] = {
    {"GB18030", Encoding::Gb18030},        {"GB2312", Encoding::Gb18030},        {"GBK", Encoding::Gb18030},
    {"BIG5", Encoding::Big5},              {"SHIFT_JIS", Encoding::ShiftJis},    {"EUC-JP", Encoding::EucJp},
    {"EUC-KR", Encoding::EucKr},           {"UHC", Encoding::EucKr},             {"WINDOWS-1250", Encoding::Windows1250},
    {"WINDOWS-1251", Encoding::Windows1251}, {"WINDOWS-1252", Encoding::Windows1252},
    {"ISO-8859-1", Encoding::Windows1252}, {"WINDOWS-1253", Encoding::Windows1253}, {"KOI8-R", Encoding::Koi8R},
    {"ISO-8859-2", Encoding::Iso8859_2},   {"ISO-8859-5", Encoding::Iso8859_5},  {"ISO-8859-7", Encoding::Iso8859_7},
    {"ISO-8859-15", Encoding::Iso8859_15},
};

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

bool isUtf16(Encoding enc) { return info(enc).family == Encoding::Utf16Le || info(enc).family == Encoding::Utf16Be; }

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

Decoded decodeUtf16(QByteArrayView body, Encoding enc)
{
    QStringDecoder dec(info(enc).family == Encoding::Utf16Le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                       QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString t = dec.decode(body.first(body.size() & ~qsizetype(1)));
    // Cut in the middle of a unit: the odd last byte shows as a replacement character.
    const bool odd = body.size() % 2 != 0;
    if (odd)
        t += QChar(QChar::ReplacementCharacter);
    return {std::move(t), enc, !odd && !dec.hasError()};
}

// The bytes as a legacy (markless, non-Unicode) encoding, with the truth about writing them back.
Decoded decodeLegacy(QByteArrayView bytes, Encoding enc)
{
    if (enc == Encoding::Windows1252)
        return {decode1252(bytes), enc, true};
    QStringDecoder dec(info(enc).icu);
    if (!dec.isValid())
        return {decode1252(bytes), Encoding::Windows1252, true};   // no such converter here
    bool error = false;
    QString t = decodeAll(dec, bytes, error);
    bool same = !error;
    if (same && !info(enc).oneToOne) {
        QStringEncoder back(info(enc).icu);
        same = encodesBackTo(t, back, bytes);
    }
    return {std::move(t), enc, same};
}

// The start of a long file is enough to judge its encoding: the first 64 KB, cut back to a line
// end so that no character is cut.
QByteArrayView sampleOf(QByteArrayView bytes, qsizetype size = 64 * 1024)
{
    if (bytes.size() <= size)
        return bytes;
    const QByteArrayView head = bytes.first(size);
    const qsizetype nl = head.lastIndexOf('\n');
    return nl > 0 ? head.first(nl + 1) : head;
}

// UTF-16 without a mark: the text of a lesson is full of ASCII (times, digits, spaces, line
// ends), whose high byte is zero; in the other byte order's place zeros hardly ever fall.
std::optional<Encoding> bareUtf16(QByteArrayView sample)
{
    // A handful of bytes pairs up any way: a text this short tells nothing by its zeros.
    constexpr qsizetype kFewestUnits = 8;
    if (sample.size() < 2 * kFewestUnits || !sample.contains('\0'))
        return std::nullopt;
    qsizetype even = 0, odd = 0;
    const qsizetype units = sample.size() / 2;
    for (qsizetype i = 0; i + 1 < sample.size(); i += 2) {
        even += sample[i] == '\0';
        odd += sample[i + 1] == '\0';
    }
    auto pattern = [units](qsizetype zeros, qsizetype other) { return zeros * 10 >= units && other * 20 <= zeros; };
    if (pattern(odd, even))
        return Encoding::Utf16LeBare;
    if (pattern(even, odd))
        return Encoding::Utf16BeBare;
    return std::nullopt;
}

// A few bytes with zeros among them (binary, or NULs in ASCII) can pair up as UTF-16 too; read so
// they give characters no one writes: unassigned code points and control codes.
bool likeText(QStringView text)
{
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        const QChar::Category cat = c.category();
        return cat == QChar::Other_NotAssigned || (cat == QChar::Other_Control && c != QLatin1Char('\t')
                                                   && c != QLatin1Char('\n') && c != QLatin1Char('\r') && c != QLatin1Char('\f'));
    });
}

std::optional<Encoding> detectorGuess(QByteArrayView sample)
{
    uchardet_t ud = uchardet_new();
    std::optional<Encoding> out;
    if (uchardet_handle_data(ud, sample.data(), std::size_t(sample.size())) == 0) {
        uchardet_data_end(ud);
        const QByteArrayView said(uchardet_get_charset(ud));
        for (const DetectorName &d : kDetectorNames)
            if (said.compare(QByteArrayView(d.name), Qt::CaseInsensitive) == 0)
                out = d.enc;
    }
    uchardet_delete(ud);
    return out;
}

// Fewer bytes beyond ASCII than this, and the evidence is thin whatever the detector says.
constexpr int kSureBytes = 24;
// With enough evidence, the detector's guess keeps its place unless another reading is this much
// more plausible (per character, see plausibility()).
constexpr double kGuessMargin = 0.25;

Encoding judgeLegacy(QByteArrayView sample, bool &sure)
{
    const std::optional<Encoding> guess = detectorGuess(sample);
    // Each reading is judged on the first 16 KB: enough text to tell, little to decode again.
    sample = sampleOf(sample, 16 * 1024);
    const auto highBytes = std::count_if(sample.begin(), sample.end(), [](char b) { return (b & 0x80) != 0; });

    Encoding best = Encoding::Windows1252;
    double bestScore = -1e300, secondScore = -1e300, guessScore = -1e300;
    for (const Encoding enc : kLegacy) {
        const Decoded d = decodeLegacy(sample, enc);
        if (d.enc != enc)
            continue;
        const double s = plausibility(d.text);
        if (guess == enc)
            guessScore = s;
        if (s > bestScore) {
            secondScore = bestScore;
            bestScore = s;
            best = enc;
        } else if (s > secondScore) {
            secondScore = s;
        }
    }
    // With little to go on the detector is often wrong: its guess then keeps a smaller lead.
    const double margin = highBytes >= kSureBytes ? kGuessMargin : kGuessMargin / 2.5;
    if (guess && guessScore + margin >= bestScore) {
        sure = highBytes >= kSureBytes;
        return *guess;
    }
    sure = highBytes >= kSureBytes && guess && bestScore - secondScore > kGuessMargin;
    return best;
}

}  // namespace

Decoded decodeAs(QByteArrayView bytes, Encoding enc)
{
    switch (info(enc).family) {
    case Encoding::Utf8: {
        const bool marked = bytes.startsWith(kUtf8Bom);
        // The mark is taken off here; a second one after it is text (U+FEFF) and stays.
        QStringDecoder dec(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        bool error = false;
        QString t = decodeAll(dec, marked ? bytes.sliced(kUtf8Bom.size()) : bytes, error);
        return {std::move(t), marked ? Encoding::Utf8Bom : Encoding::Utf8, !error};
    }
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: {
        const bool le = info(enc).family == Encoding::Utf16Le;
        const QByteArrayView bom = le ? kUtf16LeBom : kUtf16BeBom;
        if (bytes.startsWith(bom))
            return decodeUtf16(bytes.sliced(bom.size()), le ? Encoding::Utf16Le : Encoding::Utf16Be);
        return decodeUtf16(bytes, le ? Encoding::Utf16LeBare : Encoding::Utf16BeBare);
    }
    default:
        return decodeLegacy(bytes, enc);
    }
}

Decoded decode(QByteArrayView bytes)
{
    // A byte-order mark settles it. Neither UTF-16 mark can begin valid UTF-8 or GB18030 text,
    // so no other file is taken for one.
    if (bytes.startsWith(kUtf8Bom))
        return decodeAs(bytes, Encoding::Utf8);
    if (bytes.startsWith(kUtf16LeBom))
        return decodeAs(bytes, Encoding::Utf16Le);
    if (bytes.startsWith(kUtf16BeBom))
        return decodeAs(bytes, Encoding::Utf16Be);

    const QByteArrayView sample = sampleOf(bytes);
    // Before UTF-8: ASCII in UTF-16 is valid UTF-8 too, NULs and all.
    if (const auto u16 = bareUtf16(sample)) {
        Decoded d = decodeUtf16(bytes, *u16);
        if (d.roundTrips && likeText(QStringView(d.text).first(std::min(d.text.size(), sample.size() / 2))))
            return d;
    }
    {
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString t = utf8.decode(bytes);
        if (!utf8.hasError())
            return {std::move(t), Encoding::Utf8, true};
    }
    bool sure = true;
    const Encoding enc = judgeLegacy(sample, sure);
    Decoded d = decodeLegacy(bytes, enc);
    d.sure = sure;
    return d;
}

Decoded decodeFile(QByteArrayView bytes, const QString &path)
{
    if (const auto chosen = rememberedEncoding(path))
        return decodeAs(bytes, *chosen);
    return decode(bytes);
}

QByteArrayView byteOrderMark(Encoding enc)
{
    return bomOf(enc);
}

QByteArray encodeBody(QStringView text, Encoding enc)
{
    if (enc == Encoding::Windows1252)
        return encode1252(text);
    if (info(enc).family != Encoding::Utf8) {
        QStringEncoder e(info(enc).icu, QStringConverter::Flag::Stateless);
        if (e.isValid())
            return e.encode(text);
        // no such converter here: UTF-8 rather than nothing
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

bool holdsEverything(Encoding enc)
{
    return info(enc).family == Encoding::Utf8 || isUtf16(enc) || enc == Encoding::Gb18030;
}

bool encodable(QStringView text, Encoding enc)
{
    if (holdsEverything(enc))
        return true;
    if (enc == Encoding::Windows1252)
        return std::all_of(text.begin(), text.end(), [](QChar ch) { return byte1252(ch.unicode()) >= 0; });
    QStringEncoder e(info(enc).icu, QStringConverter::Flag::Stateless);
    if (!e.isValid())
        return false;
    const QByteArray b = e.encode(text);
    return !e.hasError();
}

QString name(Encoding enc)
{
    return QString::fromUtf8(info(enc).name);
}

QString description(Encoding enc)
{
    return QString::fromUtf8(info(enc).description);
}

std::span<const Encoding> choosable()
{
    return kChoosable;
}

Encoding family(Encoding enc)
{
    return info(enc).family;
}

std::optional<Encoding> fromName(QStringView n)
{
    for (const Info &i : kInfo)
        if (n.compare(QString::fromUtf8(i.name), Qt::CaseInsensitive) == 0)
            return i.enc;
    return std::nullopt;
}

}  // namespace codec
