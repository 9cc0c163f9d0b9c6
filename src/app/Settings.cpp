/*
 * Reads and writes the settings file's text without depending on the locale. formatNumber and
 * readNumber turn floats into text and back, readState rounds and checks the window state, and
 * compose joins the seven values with CR LF. LineSplitter cuts raw bytes, whole or in chunks, into
 * at most kKeptLines decoded lines. chooseDir, with a writability test passed in, decides which
 * folder holds the file.
 */
#include "app/Settings.h"
#include "core/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <charconv>
#include <cmath>
#include <string>

namespace settings {

QString formatNumber(float v)
{
    const double d = v;
    if (!std::isfinite(d) || d == 0)
        return QStringLiteral(" 0");
    char buf[48];
    // Locale-free, shortest form with seven significant digits at most, trailing zeros dropped.
    const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 7);
    QString s = QString::fromLatin1(buf, res.ptr - buf);
    s.replace(QLatin1Char('e'), QLatin1Char('E'));
    return d < 0 ? s : QLatin1Char(' ') + s;
}

// A small state machine gathers the integer, fraction and exponent digits separately and stops at
// the first character that cannot continue. "1,5" stops at the comma.
double readNumber(QStringView text)
{
    std::string intDigits, fracDigits, expDigits;
    bool negative = false, expNegative = false;
    enum { Sign, Int, Frac, ExpSign, Exp } at = Sign;
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == u' ' || c == u'\t')
            continue;
        const bool digit = c >= u'0' && c <= u'9';
        if (at == Sign && (c == u'+' || c == u'-')) {
            negative = c == u'-';
            at = Int;
        } else if ((at == Sign || at == Int) && digit) {
            at = Int;
            // Leading zeros carry nothing; keep the text short for the conversion.
            if (!(intDigits.empty() && c == u'0'))
                intDigits += char(c);
        } else if ((at == Sign || at == Int) && c == u'.') {
            at = Frac;
        } else if (at == Frac && digit) {
            fracDigits += char(c);
        } else if ((at == Int || at == Frac) && (c == u'e' || c == u'E')) {
            at = ExpSign;
        } else if (at == ExpSign && (c == u'+' || c == u'-')) {
            expNegative = c == u'-';
            at = Exp;
        } else if ((at == ExpSign || at == Exp) && digit) {
            at = Exp;
            // An exponent longer than 12 digits becomes all nines, which the magnitude test below
            // turns into an infinity or a zero.
            if (!(expDigits.empty() && c == u'0') && expDigits.size() < 12)
                expDigits += char(c);
            else if (expDigits.size() >= 12)
                expDigits = "999999999999";   // far beyond any double
        } else {
            break;
        }
    }
    // Trailing zeros of the fraction carry nothing either.
    while (!fracDigits.empty() && fracDigits.back() == '0')
        fracDigits.pop_back();
    // A sign with no digits gives a signed zero.
    if (intDigits.empty() && fracDigits.empty())
        return negative ? -0.0 : 0.0;

    long long exp10 = expDigits.empty() ? 0 : std::stoll(expDigits);
    if (expNegative)
        exp10 = -exp10;
    // Decimal magnitude of the leading digit, to tell an overflow from an underflow.
    long long lead = intDigits.empty() ? 0 : (long long)intDigits.size();
    if (intDigits.empty()) {
        const auto nz = fracDigits.find_first_not_of('0');
        // With no integer digits, the place of the first non-zero fraction digit sets the
        // magnitude: "0.005" gives -2. Trailing zeros are gone and the fraction is not empty here,
        // so such a digit exists.
        lead = -(long long)nz;
    }
    const long long magnitude = lead + exp10;
    // 400 decimal places lie beyond a double's range either way, so these cases are settled
    // without conversion.
    if (magnitude > 400)
        return negative ? -HUGE_VAL : HUGE_VAL;
    if (magnitude < -400)
        return negative ? -0.0 : 0.0;

    std::string s = (intDigits.empty() ? std::string("0") : intDigits);
    if (!fracDigits.empty())
        s += '.' + fracDigits;
    if (exp10 != 0)
        s += 'e' + std::to_string(exp10);
    double v = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    // On out-of-range, from_chars leaves v as it was. Numbers near the limits become an infinity
    // or zero by the magnitude's sign.
    if (res.ec == std::errc::result_out_of_range)
        v = magnitude > 0 ? HUGE_VAL : 0.0;
    return negative ? -v : v;
}

int readState(QStringView text)
{
    const double v = readNumber(text);
    // Values outside qint16's range, or not finite, are rejected before rounding.
    if (!std::isfinite(v) || std::abs(v) > 32767)
        return -1;
    // Half to the even neighbour.
    const double f = std::floor(v);
    const double frac = v - f;
    // Ties go to the even neighbour: 0.5 gives 0, 1.5 gives 2, 2.5 gives 2.
    double r = frac > 0.5 ? f + 1 : frac < 0.5 ? f : (std::fmod(f, 2.0) == 0 ? f : f + 1);
    if (r == 0 || r == 1 || r == 2)
        return int(r);
    return -1;
}

namespace {

// Splits bytes into lines as they come; a CR at the end of one chunk and an LF at the start of
// the next make one line break.
class LineSplitter {
public:
    // False once nine lines have ended: nothing more is needed.
    bool feed(QByteArrayView chunk)
    {
        for (const char ch : chunk) {
            // afterCr_ outlives the chunk, so a CR ending one chunk swallows an LF that starts the
            // next.
            if (afterCr_) {
                afterCr_ = false;
                if (ch == '\n')
                    continue;
            }
            if (ch == '\r') {
                endLine();
                afterCr_ = true;
                // Once enough lines have ended, the caller is told to stop feeding.
                if (out_.count >= kKeptLines)
                    return false;
                continue;
            }
            // inLine_ makes finish keep a last line with no break but add none after a trailing
            // break. Empty lines between two CRs still count.
            inLine_ = true;
            // Bytes past kMaxLineBytes are dropped, but the line goes on until its break.
            if (cur_.size() < kMaxLineBytes)
                cur_ += ch;
        }
        return true;
    }
    Lines finish()
    {
        if (inLine_ && out_.count < kKeptLines)
            endLine();
        return std::move(out_);
    }

private:
    void endLine()
    {
        if (out_.count < kKeptLines) {
            QStringDecoder dec(QStringConverter::System);
            out_.entries[out_.count] = dec.decode(cur_);
            ++out_.count;
        }
        cur_.clear();
        inLine_ = false;
    }
    Lines out_;
    QByteArray cur_;
    bool inLine_ = false;
    bool afterCr_ = false;
};

}  // namespace

Lines splitLines(QByteArrayView bytes)
{
    LineSplitter s;
    s.feed(bytes);
    return s.finish();
}

Lines readLines(QIODevice &dev)
{
    LineSplitter s;
    QByteArray buf(64 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    // Reads 64 KiB chunks until end or error, until the splitter has its lines, or until the byte
    // limit is reached.
    while (total < kMaxReadBytes) {
        const qint64 n = dev.read(buf.data(), buf.size());
        if (n <= 0)
            break;
        total += n;
        if (!s.feed(QByteArrayView(buf.constData(), n)))
            break;
    }
    return s.finish();
}

QByteArray compose(const Values &v)
{
    const QString crlf = QStringLiteral("\r\n");
    // The state goes through formatNumber as a float, like the other numbers.
    const QString text = formatNumber(v.width) + crlf + formatNumber(v.height) + crlf + v.fontName
        + crlf + formatNumber(v.fontSize) + crlf + formatNumber(float(v.state)) + crlf
        + formatNumber(v.left) + crlf
        + formatNumber(v.top) + crlf;
    QStringEncoder enc(QStringConverter::System);
    return enc.encode(text);
}

bool writeFile(const QString &path, const QByteArray &bytes) { return core::writeWholeFile(path, bytes); }

QString chooseDir(const QString &programDir, const QString &configDir,
                  const std::function<bool(const QString &)> &writable)
{
    // A Settings.set already in the program's folder keeps it there, whether or not the folder is
    // writable.
    if (QFileInfo(programDir + QStringLiteral("/Settings.set")).isFile())
        return programDir;
    if (writable(programDir))
        return programDir;
    return configDir;
}

bool folderWritable(const QString &dir)
{
    const QFileInfo fi(dir);
    // The owner's write bit is checked as well, so a folder whose owner has removed write
    // permission is refused even when isWritable says yes.
    return fi.isDir() && fi.isWritable() && (fi.permissions() & QFileDevice::WriteOwner);
}

bool programFolderWritable(const QString &dir)
{
    // A share folder for the program beside the program's parent folder marks an installed layout,
    // which never gets the file.
    if (QFileInfo(dir + QStringLiteral("/../share/velmora")).isDir())
        return false;
    return folderWritable(dir);
}

}  // namespace settings
