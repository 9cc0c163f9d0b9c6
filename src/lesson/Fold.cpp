/*
 * Splits text into written words, folds each into a comparison key, writes out contractions and
 * merges spelled-out numbers into digit keys. It also tells whether a typed key lies within a
 * small edit distance of a reference key. foldedWords runs the pipeline: tokens finds the spans,
 * foldKey folds each span, expand splits contractions by looking at the next key, and numberWords
 * merges a number phrase into one Word that covers the phrase's whole span. The spelling table is
 * built once, on first use. nearMiss compares keys that are already folded.
 */
#include "lesson/Fold.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <optional>

namespace lesson {

namespace {

// The grave and acute accents are included because they are typed in place of an apostrophe.
bool isApostrophe(char32_t c)
{
    return c == u'\'' || c == u'\u2019' || c == u'\u2018' || c == u'\uFF07' || c == u'\u02BC' || c == u'`'
           || c == u'\u00B4';
}

// Characters written without spaces between words: each is a word of its own.
bool standsAlone(char32_t c)
{
    // No Han or kana character lies below this point, so most Latin text skips the script lookup.
    if (c < 0x2E80)
        return false;
    const QChar::Script s = QChar::script(c);
    return s == QChar::Script_Han || s == QChar::Script_Hiragana || s == QChar::Script_Katakana;
}

bool inWord(char32_t c) { return QChar::isLetterOrNumber(c) || QChar::isMark(c); }

// A valid surrogate pair is read as one code point with len 2; a lone surrogate is read as itself
// with len 1.
char32_t codeAt(QStringView t, qsizetype i, int &len)
{
    if (QChar::isHighSurrogate(t[i].unicode()) && i + 1 < t.size() && QChar::isLowSurrogate(t[i + 1].unicode())) {
        len = 2;
        return QChar::surrogateToUcs4(t[i], t[i + 1]);
    }
    len = 1;
    return t[i].unicode();
}

struct Span {
    qsizetype from, to;
};

std::vector<Span> tokens(QStringView t)
{
    std::vector<Span> out;
    const qsizetype n = t.size();
    qsizetype i = 0;
    while (i < n) {
        int len = 0;
        const char32_t c = codeAt(t, i, len);
        if (standsAlone(c)) {
            out.push_back({i, i + len});
            i += len;
            continue;
        }
        if (!inWord(c)) {
            i += len;
            continue;
        }
        qsizetype j = i + len;
        while (j < n) {
            int l = 0;
            const char32_t d = codeAt(t, j, l);
            // A Han or kana character ends a Latin run, so "ab中" gives two spans.
            if (inWord(d) && !standsAlone(d)) {
                j += l;
                continue;
            }
            // An apostrophe inside a word (it's, o'clock), not a quote around it.
            if (isApostrophe(d) && j + 1 < n) {
                int l2 = 0;
                const char32_t e = codeAt(t, j + 1, l2);
                if (inWord(e) && !standsAlone(e)) {
                    // Only the apostrophe is stepped over; the following letter is taken on the
                    // next pass.
                    j += 1;
                    continue;
                }
            }
            // 1,000 and 3.5 are one number.
            if ((d == u',' || d == u'.') && t[j - 1].isDigit() && j + 1 < n && t[j + 1].isDigit()) {
                // A comma joins only when exactly three digits follow it: "1,000" stays one token,
                // while "1,00" and "1,0000" break at the comma. A point joins any digits: "3.5".
                if (d == u'.' || (j + 3 < n && t[j + 2].isDigit() && t[j + 3].isDigit()
                                  && (j + 4 >= n || !t[j + 4].isDigit()))) {
                    j += 1;
                    continue;
                }
            }
            break;
        }
        out.push_back({i, j});
        i = j;
    }
    return out;
}

const QHash<QString, QString> &spellings()
{
    // The function-local static is initialised once, on the first call, as the language
    // guarantees.
    static const QHash<QString, QString> table = [] {
        struct Pair {
            const char16_t *british, *american;
        };
        static constexpr Pair pairs[] = {
#include "lesson/FoldSpelling.inc"
        };
        QHash<QString, QString> h;
        h.reserve(int(std::size(pairs)));
        for (const Pair &p : pairs)
            h.insert(QString::fromUtf16(p.british), QString::fromUtf16(p.american));
        return h;
    }();
    return table;
}

bool allDigits(QStringView k)
{
    return !k.isEmpty() && std::all_of(k.begin(), k.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A written word's parts once its contraction is written out; one part for most words.
struct Parts {
    std::array<QString, 2> w;
    int n = 1;
};

Parts expand(const QString &k, const QString &next)
{
    static const QSet<QString> isHas = {"it", "he", "she", "that", "what", "there", "here", "who", "where",
                                        "how", "when", "why", "this", "everyone", "nobody", "someone"};
    static const QSet<QString> wouldHad = {"i", "you", "he", "she", "it", "we", "they", "that", "there", "who"};
    static const QHash<QString, std::pair<QString, QString>> whole = {
        {"won't", {"will", "not"}}, {"can't", {"can", "not"}}, {"cannot", {"can", "not"}},
        {"shan't", {"shall", "not"}}, {"let's", {"let", "us"}}, {"i'm", {"i", "am"}},
    };
    Parts p;
    p.w[0] = k;
    // Keys shorter than three characters cannot hold a listed contraction and stay whole.
    if (k.size() < 3)
        return p;
    // Whole forms are checked first, so "can't" gives "can not" rather than the n't rule's "ca
    // not".
    if (const auto it = whole.find(k); it != whole.end()) {
        p.w = {it->first, it->second};
        p.n = 2;
        return p;
    }
    auto split = [&](qsizetype tail, const QString &second) {
        // A lone n't is no contraction: nothing is left to stand before the not.
        if (k.size() <= tail)
            return;
        p.w = {k.chopped(tail), second};
        p.n = 2;
    };
    // "don't" gives "do not"; "it's been" gives "it has", while "it's cold" gives "it is";
    // "john's" stays whole because "john" is not in isHas.
    if (k.endsWith(u"n't"))
        split(3, "not");
    else if (k.endsWith(u"'re"))
        split(3, "are");
    else if (k.endsWith(u"'ve"))
        split(3, "have");
    else if (k.endsWith(u"'ll"))
        split(3, "will");
    else if (k.endsWith(u"'s") && isHas.contains(k.chopped(2)))
        split(2, next == u"been" || next == u"got" ? "has" : "is");
    else if (k.endsWith(u"'d") && wouldHad.contains(k.chopped(2)))
        split(2, next == u"better" || next == u"been" ? "had" : "would");
    return p;
}

std::optional<int> smallNumber(const QString &k)
{
    static const QHash<QString, int> words = {
        {"zero", 0}, {"one", 1}, {"two", 2}, {"three", 3}, {"four", 4}, {"five", 5}, {"six", 6},
        {"seven", 7}, {"eight", 8}, {"nine", 9}, {"ten", 10}, {"eleven", 11}, {"twelve", 12},
        {"thirteen", 13}, {"fourteen", 14}, {"fifteen", 15}, {"sixteen", 16}, {"seventeen", 17},
        {"eighteen", 18}, {"nineteen", 19}};
    const auto it = words.find(k);
    if (it == words.end())
        return std::nullopt;
    return *it;
}

std::optional<int> tens(const QString &k)
{
    static const QHash<QString, int> words = {{"twenty", 20}, {"thirty", 30}, {"forty", 40}, {"fifty", 50},
                                              {"sixty", 60},  {"seventy", 70}, {"eighty", 80}, {"ninety", 90}};
    const auto it = words.find(k);
    if (it == words.end())
        return std::nullopt;
    return *it;
}

// A number below a hundred in words at w[i]: its value and how many words it takes.
std::optional<std::pair<int, size_t>> belowHundred(const std::vector<Word> &w, size_t i)
{
    // Parts of a split contraction never start or extend a number.
    if (i >= w.size() || w[i].partOfToken)
        return std::nullopt;
    if (const auto v = smallNumber(w[i].key))
        return std::pair{*v, size_t(1)};
    if (const auto t = tens(w[i].key)) {
        // Only one to nine join a tens word: "twenty one" is 21, while "twenty ten" gives 20 and
        // leaves "ten" for the next step.
        if (i + 1 < w.size() && !w[i + 1].partOfToken)
            if (const auto u = smallNumber(w[i + 1].key); u && *u >= 1 && *u <= 9)
                return std::pair{*t + *u, size_t(2)};
        return std::pair{*t, size_t(1)};
    }
    return std::nullopt;
}

// A number from zero to a thousand in words at w[i] (twenty-one, a hundred, one hundred and five).
std::optional<std::pair<int, size_t>> numberWords(const std::vector<Word> &w, size_t i)
{
    auto is = [&](size_t j, const char16_t *s) { return j < w.size() && !w[j].partOfToken && w[j].key == s; };
    std::optional<std::pair<int, size_t>> lead;
    // "a hundred" gives 100 over two words, and "a thousand" gives 1000.
    if (is(i, u"a") && (is(i + 1, u"hundred") || is(i + 1, u"thousand")))
        lead = std::pair{1, size_t(1)};
    else
        lead = belowHundred(w, i);
    if (!lead)
        return std::nullopt;
    auto [v, n] = *lead;
    // Only one to nine take "hundred": "one hundred and five" gives 105 over four words, and "two
    // hundred three" gives 203. "one hundred and zero" stops at 100, leaving "and" unread.
    if (v >= 1 && v <= 9 && is(i + n, u"hundred")) {
        v *= 100;
        ++n;
        if (is(i + n, u"and")) {
            if (const auto rest = belowHundred(w, i + n + 1); rest && rest->first > 0) {
                v += rest->first;
                n += 1 + rest->second;
            }
        } else if (const auto rest = belowHundred(w, i + n); rest && rest->first > 0) {
            v += rest->first;
            n += rest->second;
        }
    } else if (v == 1 && is(i + n, u"thousand")) {
        v = 1000;
        ++n;
    }
    return std::pair{v, n};
}

// Full-width forms as half-width, and a Latin letter's accents dropped (café = cafe, naïve =
// naive: many learners have no key for them). Other scripts keep their marks: the kana's voicing
// marks, for one, make another sound.
QString withoutAccents(QStringView word)
{
    // Compatibility decomposition turns full-width forms into half-width ones and splits accents
    // into separate marks. Recomposition afterwards rejoins the marks that were kept.
    QString d = word.toString().normalized(QString::NormalizationForm_KD);
    qsizetype out = 0;
    QChar::Script base = QChar::Script_Unknown;
    for (qsizetype i = 0; i < d.size(); ++i) {
        const QChar c = d[i];
        if (c.isMark()) {
            // A mark is judged by the last non-mark character before it, so only marks on Latin
            // letters are dropped.
            if (base == QChar::Script_Latin)
                continue;
        } else {
            base = c.script();
        }
        d[out++] = c;
    }
    d.truncate(out);
    return d.normalized(QString::NormalizationForm_KC);
}

}  // namespace

QString foldKey(QStringView word)
{
    // Pure ASCII text only needs lower-casing, which skips normalisation.
    const bool ascii = std::all_of(word.begin(), word.end(), [](QChar c) { return c.unicode() < 0x80; });
    QString k = ascii ? word.toString().toLower() : withoutAccents(word).toCaseFolded();
    for (QChar &c : k)
        if (isApostrophe(c.unicode()))
            c = u'\'';
    // Dropping commas turns "1,000" into "1000" before the digit step.
    if (k.contains(u','))
        k.remove(u',');
    if (const auto it = spellings().find(k); it != spellings().end())
        k = *it;
    // Short digit keys are rewritten by value: "007" becomes "7" and "0100" becomes "100". "2000"
    // is over 1000 and is left as it is.
    if (allDigits(k) && k.size() <= 4) {
        const int v = k.toInt();
        if (v <= 1000)
            k = QString::number(v);
    }
    return k;
}

std::vector<Word> foldedWords(QStringView text)
{
    const std::vector<Span> spans = tokens(text);
    std::vector<QString> keys;
    keys.reserve(spans.size());
    for (const Span &s : spans)
        keys.push_back(foldKey(text.sliced(s.from, s.to - s.from)));

    std::vector<Word> words;
    words.reserve(spans.size() + spans.size() / 8);
    for (size_t i = 0; i < spans.size(); ++i) {
        // The next key lets 's and 'd choose has or had.
        const Parts p = expand(keys[i], i + 1 < keys.size() ? keys[i + 1] : QString());
        for (int j = 0; j < p.n; ++j)
            words.push_back({p.w[size_t(j)], spans[i].from, spans[i].to, int(i), p.n > 1});
    }

    // Number phrases become one word, written where the phrase was.
    std::vector<Word> out;
    out.reserve(words.size());
    for (size_t i = 0; i < words.size();) {
        if (const auto num = numberWords(words, i)) {
            const auto [v, n] = *num;
            Word merged = words[i];
            merged.key = QString::number(v);
            // The merged word takes its start and token from the first word and its end from the
            // last.
            merged.to = words[i + n - 1].to;
            out.push_back(std::move(merged));
            i += n;
        } else {
            out.push_back(std::move(words[i]));
            ++i;
        }
    }
    return out;
}

bool nearMiss(QStringView typedKey, QStringView refKey)
{
    // Equal keys are matches, not near misses, and any key of digits only is never near.
    if (typedKey == refKey || allDigits(typedKey) || allDigits(refKey))
        return false;
    if (typedKey.size() == 1 && refKey.size() == 1)
        return false;
    const qsizetype limit = refKey.size() > 9 ? 2 : 1;
    const qsizetype a = typedKey.size(), b = refKey.size();
    // A length gap beyond the limit already costs more edits than allowed. The cap of 64 keeps
    // each row within its 65 slots.
    if (std::abs(a - b) > limit || a > 64 || b > 64)
        return false;
    // Edit distance with swaps of neighbours, three rows of at most 65.
    std::array<std::array<qsizetype, 65>, 3> rows{};
    for (qsizetype j = 0; j <= b; ++j)
        rows[1][size_t(j)] = j;
    for (qsizetype i = 1; i <= a; ++i) {
        auto &cur = rows[size_t((i + 1) % 3)];
        const auto &prev = rows[size_t(i % 3)];
        const auto &prev2 = rows[size_t((i + 2) % 3)];
        cur[0] = i;
        qsizetype best = i;
        for (qsizetype j = 1; j <= b; ++j) {
            const qsizetype cost = typedKey[i - 1] == refKey[j - 1] ? 0 : 1;
            qsizetype d = std::min({prev[size_t(j)] + 1, cur[size_t(j - 1)] + 1, prev[size_t(j - 1)] + cost});
            // Swapping two neighbouring letters costs one edit, as in "form" and "from".
            if (i > 1 && j > 1 && typedKey[i - 1] == refKey[j - 2] && typedKey[i - 2] == refKey[j - 1])
                d = std::min(d, prev2[size_t(j - 2)] + 1);
            cur[size_t(j)] = d;
            best = std::min(best, d);
        }
        // A row's minimum never falls in later rows, so once it exceeds the limit the answer is
        // already false.
        if (best > limit)
            return false;
    }
    return rows[size_t((a + 1) % 3)][size_t(b)] <= limit;
}

}  // namespace lesson
