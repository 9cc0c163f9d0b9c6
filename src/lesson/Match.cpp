#include "lesson/Match.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace lesson {

namespace {

bool isVowel(QChar c)
{
    switch (c.toLower().unicode()) {
    case 'a': case 'e': case 'i': case 'o': case 'u': case 'y':
    case 0xe0: case 0xe1: case 0xe2: case 0xe4: case 0xe8: case 0xe9: case 0xea: case 0xeb:
    case 0xec: case 0xed: case 0xee: case 0xef: case 0xf2: case 0xf3: case 0xf4: case 0xf6:
    case 0xf9: case 0xfa: case 0xfb: case 0xfc:
        return true;
    default:
        return false;
    }
}

bool isCjk(char32_t u)
{
    return (u >= 0x3040 && u <= 0x30ff) || (u >= 0x3400 && u <= 0x9fff) || (u >= 0xac00 && u <= 0xd7af) ||
           (u >= 0xf900 && u <= 0xfaff) || (u >= 0x20000 && u <= 0x2fa1f);
}

// The cost of each way a step of the alignment can pair the two lists, as -log of how often it
// happens; and how far a sentence's length may stray from the expected before it costs as much.
constexpr double kCostOneForOne = 0;
constexpr double kCostPartedOrJoined = 3.0;   // one sentence heard as two, or two as one
constexpr double kCostUnmatched = 4.5;        // a sentence on one side only
constexpr double kSpreadLog = 0.25;           // the spread of log(heard / expected)
// A one-for-one match is sure while its length lies within this ratio of the expected.
constexpr double kSureRatio = 1.5;

}  // namespace

int syllables(const QString &sentence)
{
    int n = 0;
    int groups = 0;          // vowel groups of the word being read
    bool word = false, vowel = false;
    auto endWord = [&] {
        if (word)
            n += std::max(groups, 1);   // a word of consonants only ("Mr", "hmm") still takes a beat
        groups = 0;
        word = vowel = false;
    };
    for (const char32_t u : sentence.toUcs4()) {
        const QChar c = u < 0x10000 ? QChar(char16_t(u)) : QChar();
        if (isCjk(u) || (u < 0x10000 && c.isDigit())) {
            endWord();
            ++n;
        } else if (u < 0x10000 && c.isLetter()) {
            const bool v = isVowel(c);
            if (v && !vowel)
                ++groups;
            vowel = v;
            word = true;
        } else if (c != QLatin1Char('\'') && c != QChar(0x2019)) {
            endWord();
        }
    }
    endWord();
    return n;
}

std::vector<SoundMatch> matchToSound(const std::vector<int> &syl, const std::vector<double> &dur)
{
    const int n = int(syl.size()), m = int(dur.size());
    std::vector<SoundMatch> out(static_cast<std::size_t>(n));
    if (n == 0 || m == 0)
        return out;
    double totalSyl = 0, totalDur = 0;
    for (const int s : syl)
        totalSyl += std::max(s, 1);
    for (const double d : dur)
        totalDur += std::max(d, 0.01);
    const double rate = totalDur / totalSyl;   // seconds a syllable, in this recording
    auto lengthCost = [rate](double sylls, double seconds) {
        const double r = std::log(std::max(seconds, 0.01) / (std::max(sylls, 1.0) * rate)) / kSpreadLog;
        return r * r / 2;
    };

    // cost[i][j]: the best alignment of the first i text sentences with the first j found ones.
    enum Move : unsigned char { None, OneOne, OneTwo, TwoOne, TextOnly, SoundOnly };
    const double inf = std::numeric_limits<double>::infinity();
    const std::size_t w = std::size_t(m) + 1;
    std::vector<double> cost((std::size_t(n) + 1) * w, inf);
    std::vector<Move> how(cost.size(), None);
    auto at = [w](int i, int j) { return std::size_t(i) * w + std::size_t(j); };
    cost[0] = 0;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= m; ++j) {
            const double here = cost[at(i, j)];
            if (here == inf)
                continue;
            auto relax = [&](int i2, int j2, double c, Move mv) {
                if (i2 <= n && j2 <= m && here + c < cost[at(i2, j2)]) {
                    cost[at(i2, j2)] = here + c;
                    how[at(i2, j2)] = mv;
                }
            };
            if (i < n && j < m)
                relax(i + 1, j + 1, kCostOneForOne + lengthCost(syl[std::size_t(i)], dur[std::size_t(j)]), OneOne);
            if (i < n && j + 1 < m)
                relax(i + 1, j + 2,
                      kCostPartedOrJoined + lengthCost(syl[std::size_t(i)], dur[std::size_t(j)] + dur[std::size_t(j) + 1]),
                      OneTwo);
            if (i + 1 < n && j < m)
                relax(i + 2, j + 1,
                      kCostPartedOrJoined +
                          lengthCost(syl[std::size_t(i)] + syl[std::size_t(i) + 1], dur[std::size_t(j)]),
                      TwoOne);
            relax(i + 1, j, kCostUnmatched, TextOnly);
            relax(i, j + 1, kCostUnmatched, SoundOnly);
        }

    for (int i = n, j = m; i > 0 || j > 0;) {
        switch (how[at(i, j)]) {
        case OneOne: {
            const double ratio = dur[std::size_t(j) - 1] / (std::max(syl[std::size_t(i) - 1], 1) * rate);
            out[std::size_t(i) - 1] = {j - 1, 1, ratio < kSureRatio && ratio > 1 / kSureRatio};
            --i, --j;
            break;
        }
        case OneTwo:
            out[std::size_t(i) - 1] = {j - 2, 2, false};
            --i, j -= 2;
            break;
        case TwoOne:
            out[std::size_t(i) - 1] = out[std::size_t(i) - 2] = {j - 1, 1, false};
            i -= 2, --j;
            break;
        case TextOnly:
            out[std::size_t(i) - 1] = {};
            --i;
            break;
        case SoundOnly:
            --j;
            break;
        case None:
            return out;   // cannot happen: every cell is reachable
        }
    }
    return out;
}

}  // namespace lesson
