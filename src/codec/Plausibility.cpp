#include "codec/Plausibility.h"

#include <cstdint>

namespace codec {

namespace {

enum class Script : std::uint8_t { None, Ascii, Latin, Cyrillic, Greek, Han, Kana, Hangul };

Script scriptOf(char32_t c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return Script::Ascii;
    if ((c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x1E00 && c <= 0x1EFF))
        return Script::Latin;
    if (c >= 0x400 && c <= 0x4FF)
        return Script::Cyrillic;
    if (c >= 0x370 && c <= 0x3FF)
        return Script::Greek;
    if ((c >= 0x4E00 && c <= 0x9FFF) || c == 0x3007)
        return Script::Han;
    if (c >= 0x3041 && c <= 0x30FF)
        return Script::Kana;
    if (c >= 0xAC00 && c <= 0xD7A3)
        return Script::Hangul;
    return Script::None;
}

bool isCjk(Script s) { return s == Script::Han || s == Script::Kana || s == Script::Hangul; }
bool isAlphabet(Script s) { return s == Script::Ascii || s == Script::Latin || s == Script::Cyrillic || s == Script::Greek; }

constexpr int kLongestWord = 20;

// A sign no writer puts between two letters of a word ("Za¿ó³æ", "kŕ¤i"); ASCII's own ("don't",
// "e-mail") and the apostrophe's and middle dot's look-alikes are at home there.
bool strayInWord(char32_t c)
{
    if (c < 0x80 || c == 0x2019 || c == 0x2018 || c == 0xB7 || c == 0x2010 || c == 0x2011 || c == 0x02BC)
        return false;
    const QChar::Category cat = QChar::category(c);
    return cat == QChar::Symbol_Other || cat == QChar::Symbol_Math || cat == QChar::Symbol_Currency
           || cat == QChar::Symbol_Modifier || cat == QChar::Punctuation_Other || cat == QChar::Punctuation_InitialQuote
           || cat == QChar::Punctuation_FinalQuote || cat == QChar::Number_Other || cat == QChar::Punctuation_Open
           || cat == QChar::Punctuation_Close || cat == QChar::Other_Format;
}

// What a character says on its own, leaving letters to the word they stand in.
double charScore(char32_t c)
{
    if (c == 0xFFFD || (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') || (c >= 0x7F && c < 0xA0))
        return -8;
    if ((c >= 0xE000 && c <= 0xF8FF) || (c >= 0xD800 && c <= 0xDFFF) || c >= 0xF0000 || (c & 0xFFFE) == 0xFFFE)
        return -10;
    if ((c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c < 0x30000)
        || (c >= 0xFF61 && c <= 0xFF9F) || (c >= 0x2500 && c <= 0x25FF) || (c >= 0x3100 && c <= 0x318F)
        || (c >= 0xA000 && c <= 0xA4CF) || (c >= 0xE00 && c <= 0xDFF))
        return -2;   // rare ideographs, half-width kana, box drawing, bopomofo, jamo, Yi, Thai, Lao
    return 0;
}

// A run of letters: its script mix and its case changes say whether it is a word.
double wordScore(QStringView text, qsizetype from, qsizetype to)
{
    int ascii = 0, latin = 0, cyrillic = 0, greek = 0, cjk = 0, letters = 0, caseFlips = 0, hanHangul = 0, cjkBesideAlphabet = 0;
    Script prev = Script::None;
    bool prevLower = false;
    for (qsizetype i = from; i < to; ++i) {
        const QChar ch = text[i];
        const Script s = scriptOf(ch.unicode());
        ++letters;
        switch (s) {
        case Script::Ascii: ++ascii; break;
        case Script::Latin: ++latin; break;
        case Script::Cyrillic: ++cyrillic; break;
        case Script::Greek: ++greek; break;
        case Script::Han: case Script::Kana: case Script::Hangul: ++cjk; break;
        case Script::None: break;
        }
        if (i > from) {
            if ((isCjk(s) && isAlphabet(prev)) || (isAlphabet(s) && isCjk(prev)))
                ++cjkBesideAlphabet;
            if ((s == Script::Han && prev == Script::Hangul) || (s == Script::Hangul && prev == Script::Han))
                ++hanHangul;
            if (isAlphabet(s) && isAlphabet(prev) && prevLower && ch.isUpper())
                ++caseFlips;
        }
        prev = s;
        prevLower = ch.isLower();
    }
    // A Chinese, Japanese or Korean letter takes two bytes where an alphabet's takes one: each
    // counts as two, so that readings of the same bytes compare fairly.
    double score = letters + cjk;
    score -= 4.0 * cjkBesideAlphabet + 3.0 * hanHangul + 3.0 * caseFlips;
    // A Latin word that is mostly accented letters is another alphabet read as Latin.
    if (latin > 0 && letters >= 3 && latin * 2 > letters)
        score -= 3.0 * latin;
    // No alphabet's words run this long: a script without spaces read as an alphabet.
    if (cjk == 0 && letters > kLongestWord)
        score -= 2.0 * (letters - kLongestWord);
    // Alphabets do not mix inside a word; the smaller part is the stray one.
    const int alphabets[] = {ascii + latin, cyrillic, greek};
    int most = 0, all = 0;
    for (const int n : alphabets) {
        most = std::max(most, n);
        all += n;
    }
    score -= 3.0 * (all - most);
    return score;
}

}  // namespace

double plausibility(QStringView text)
{
    double sum = 0;
    qsizetype counted = 0, word = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool letter = i < text.size() && text[i].isLetter() && scriptOf(text[i].unicode()) != Script::None;
        if (letter) {
            if (word < 0)
                word = i;
            ++counted;
            continue;
        }
        if (word >= 0) {
            sum += wordScore(text, word, i);
            word = -1;
        }
        if (i == text.size())
            break;
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        sum += charScore(c);
        if (strayInWord(c) && i > 0 && i + 1 < text.size() && text[i - 1].isLetter() && text[i + 1].isLetter()
            && scriptOf(text[i - 1].unicode()) != Script::Han && scriptOf(text[i + 1].unicode()) != Script::Han)
            sum -= 4;
        ++counted;
    }
    return counted == 0 ? 0 : sum / double(counted);
}

}  // namespace codec
