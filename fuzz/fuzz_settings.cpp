// The settings file: any bytes split into at most nine lines by the CR / CR LF rule, the same
// whether read whole or from a device in small pieces; every number read back from what the
// writer writes is the float written, to seven significant digits; a whole file written by
// compose() reads back as the values it was made of.
#include "FuzzSupport.h"
#include "app/Settings.h"

#include <QBuffer>
#include <QStringDecoder>

#include <bit>
#include <cmath>
#include <cstring>

namespace {

// A device that hands out its bytes a few at a time, as a slow file system might.
class Trickle : public QIODevice {
public:
    Trickle(QByteArray bytes, QByteArray sizes) : bytes_(std::move(bytes)), sizes_(std::move(sizes))
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (pos_ >= bytes_.size())
            return 0;
        qint64 n = sizes_.isEmpty() ? 3 : 1 + quint8(sizes_.at(step_++ % sizes_.size())) % 7;
        n = std::min({n, maxSize, qint64(bytes_.size() - pos_)});
        std::memcpy(data, bytes_.constData() + pos_, size_t(n));
        pos_ += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray bytes_, sizes_;
    qsizetype pos_ = 0;
    qsizetype step_ = 0;
};

// The line rule written out plainly.
QStringList modelLines(const QByteArray &b)
{
    QList<QByteArray> raw;
    QByteArray cur;
    bool open = false;
    for (qsizetype i = 0; i < b.size(); ++i) {
        if (b.at(i) == '\r') {
            raw << cur;
            cur.clear();
            open = false;
            if (i + 1 < b.size() && b.at(i + 1) == '\n')
                ++i;
        } else {
            cur += b.at(i);
            open = true;
        }
    }
    if (open)
        raw << cur;
    QStringList out;
    for (qsizetype i = 0; i < raw.size() && i < settings::kKeptLines; ++i) {
        QStringDecoder dec(QStringConverter::System);
        out << dec.decode(raw.at(i).left(settings::kMaxLineBytes));
    }
    return out;
}

QStringList keptLines(const settings::Lines &l)
{
    QStringList out;
    for (int i = 0; i < l.count; ++i)
        out << l.entries[size_t(i)];
    return out;
}

// Seven significant digits: within half a unit of the seventh.
bool sevenDigits(double got, float want)
{
    const double w = want;
    if (w == 0)
        return got == 0;
    const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(w))) - 6);
    // The slack covers the double nearest to the decimal written, never a digit.
    return std::fabs(got - w) <= 0.5 * unit * (1 + 1e-6);
}

void checkNumber(float x)
{
    const QString s = settings::formatNumber(x);
    const QString detail = QStringLiteral("x=%1 bits=%2 text=\"%3\"")
                               .arg(double(x), 0, 'g', 9)
                               .arg(std::bit_cast<quint32>(x), 8, 16, QLatin1Char('0'))
                               .arg(s);
    fuzz::check(s.startsWith(QLatin1Char(' ')) || s.startsWith(QLatin1Char('-')), "a blank or a sign first", detail);
    for (const QChar c : s)
        fuzz::check(c.isDigit() || QStringLiteral(" -.E+").contains(c), "only digits, '.', sign, exponent", detail);
    if (!std::isfinite(x)) {
        fuzz::check(s == QLatin1String(" 0"), "not-a-number and infinities as 0", detail);
        return;
    }
    const double y = settings::readNumber(s);
    fuzz::check(sevenDigits(y, x), "read back to seven significant digits", detail + QStringLiteral(" read=%1").arg(y, 0, 'g', 17));
}

float floatAt(const uint8_t *p)
{
    quint32 bits;
    std::memcpy(&bits, p, 4);
    return std::bit_cast<float>(bits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // Any file.
    const settings::Lines whole = settings::splitLines(bytes);
    fuzz::check(whole.count >= 0 && whole.count <= settings::kKeptLines, "at most nine lines kept");
    const QStringList want = modelLines(bytes);
    fuzz::check(keptLines(whole) == want, "the CR / CR LF line rule",
                QString::fromLatin1(bytes.toHex(' ')));
    Trickle dev(bytes, bytes.right(5));
    fuzz::check(keptLines(settings::readLines(dev)) == want, "read in pieces as read whole",
                QString::fromLatin1(bytes.toHex(' ')));
    for (int i = 0; i < whole.count; ++i) {
        const QString &line = whole.entries[size_t(i)];
        (void)settings::readNumber(line);
        const int st = settings::readState(line);
        fuzz::check(st >= -1 && st <= 2, "a window state is 0, 1, 2 or refused");
    }

    // Numbers as the writer writes them.
    for (size_t i = 0; i + 4 <= size && i < 24; i += 4)
        checkNumber(floatAt(data + i));

    // A whole file written and read back.
    if (size >= 20) {
        settings::Values v;
        v.width = floatAt(data);
        v.height = floatAt(data + 4);
        v.fontSize = floatAt(data + 8);
        v.left = floatAt(data + 12);
        v.top = floatAt(data + 16);
        v.state = qint16(data[0] % 3);
        // A face name as a font dialog gives it: no line break, no broken surrogate.
        QString name = QString::fromUtf8(bytes.mid(20, 40));
        name.remove(QLatin1Char('\r'));
        name.remove(QLatin1Char('\n'));
        v.fontName = name;
        const settings::Lines l = settings::splitLines(settings::compose(v));
        const QString detail = QString::fromLatin1(bytes.left(60).toHex(' '));
        fuzz::check(l.count == 7, "seven lines", detail);
        fuzz::check(l.entries[2] == name, "the face name", detail);
        const float nums[] = {v.width, v.height, 0, v.fontSize, float(v.state), v.left, v.top};
        for (int k : {0, 1, 3, 4, 5, 6}) {
            const float x = nums[k];
            const double y = settings::readNumber(l.entries[size_t(k)]);
            fuzz::check(std::isfinite(x) ? sevenDigits(y, x) : y == 0, "each number", detail);
        }
        fuzz::check(settings::readState(l.entries[4]) == v.state, "the window state", detail);
    }
    return 0;
}
