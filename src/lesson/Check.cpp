#include "lesson/Check.h"

#include "lesson/Fold.h"

#include <QHash>

#include <algorithm>
#include <climits>

namespace lesson {

int accuracy(int correct, int near, int words)
{
    if (words <= 0)
        return 0;
    // (2c + n) / 2w as a percent, rounded half up, in whole numbers.
    const long long num = (2LL * correct + near) * 100, den = 2LL * words;
    return int((2 * num + den) / (2 * den));
}

namespace {

// Myers' O(ND) search for the longest common subsequence, in linear space: the middle snake
// splits each part in two (the way GNU diff does it). A part whose edit distance grows past
// kTooExpensive is split at its furthest reaching diagonal instead, and once the whole search has
// cost kBudget steps the parts left are given no common words: the alignment stays quick for any
// two texts and is exact for any dictation near its reference.
class Lcs {
public:
    static constexpr int kTooExpensive = 2048;
    static constexpr long long kBudget = 150'000'000;

    Lcs(const std::vector<int> &a, const std::vector<int> &b, std::vector<std::pair<int, int>> &out)
        : A(a), B(b), out_(out), fdv_(a.size() + b.size() + 3), bdv_(a.size() + b.size() + 3),
          fd_(fdv_.data() + b.size() + 1), bd_(bdv_.data() + b.size() + 1)
    {
    }

    void compare(int xoff, int xlim, int yoff, int ylim)
    {
        while (xoff < xlim && yoff < ylim && A[size_t(xoff)] == B[size_t(yoff)])
            out_.emplace_back(xoff++, yoff++);
        while (xoff < xlim && yoff < ylim && A[size_t(xlim - 1)] == B[size_t(ylim - 1)])
            out_.emplace_back(--xlim, --ylim);
        if (xoff == xlim || yoff == ylim || spent_ > kBudget)
            return;
        const auto [xmid, ymid] = split(xoff, xlim, yoff, ylim);
        compare(xoff, xmid, yoff, ymid);
        compare(xmid, xlim, ymid, ylim);
    }

private:
    std::pair<int, int> split(int xoff, int xlim, int yoff, int ylim)
    {
        int *const fd = fd_, *const bd = bd_;
        const int dmin = xoff - ylim, dmax = xlim - yoff;
        const int fmid = xoff - yoff, bmid = xlim - ylim;
        int fmin = fmid, fmax = fmid, bmin = bmid, bmax = bmid;
        const bool odd = ((fmid - bmid) & 1) != 0;
        fd[fmid] = xoff;
        bd[bmid] = xlim;
        for (int c = 1;; ++c) {
            if (fmin > dmin)
                fd[--fmin - 1] = -1;
            else
                ++fmin;
            if (fmax < dmax)
                fd[++fmax + 1] = -1;
            else
                --fmax;
            for (int d = fmax; d >= fmin; d -= 2) {
                const int tlo = fd[d - 1], thi = fd[d + 1];
                int x = tlo >= thi ? tlo + 1 : thi;
                int y = x - d;
                const int x0 = x;
                while (x < xlim && y < ylim && A[size_t(x)] == B[size_t(y)])
                    ++x, ++y;
                spent_ += 1 + (x - x0);
                fd[d] = x;
                if (odd && bmin <= d && d <= bmax && bd[d] <= x)
                    return {x, y};
            }
            if (bmin > dmin)
                bd[--bmin - 1] = INT_MAX;
            else
                ++bmin;
            if (bmax < dmax)
                bd[++bmax + 1] = INT_MAX;
            else
                --bmax;
            for (int d = bmax; d >= bmin; d -= 2) {
                const int tlo = bd[d - 1], thi = bd[d + 1];
                int x = tlo < thi ? tlo : thi - 1;
                int y = x - d;
                const int x0 = x;
                while (xoff < x && yoff < y && A[size_t(x - 1)] == B[size_t(y - 1)])
                    --x, --y;
                spent_ += 1 + (x0 - x);
                bd[d] = x;
                if (!odd && fmin <= d && d <= fmax && x <= fd[d])
                    return {x, y};
            }
            if (c >= kTooExpensive || spent_ > kBudget)
                return furthest(xoff, xlim, yoff, ylim, fmin, fmax, bmin, bmax);
        }
    }

    // The split reached furthest from either end so far.
    std::pair<int, int> furthest(int xoff, int xlim, int yoff, int ylim, int fmin, int fmax, int bmin, int bmax) const
    {
        int fxybest = -1, fxbest = xoff;
        for (int d = fmax; d >= fmin; d -= 2) {
            int x = std::min(fd_[d], xlim), y = x - d;
            if (ylim < y)
                x = ylim + d, y = ylim;
            if (fxybest < x + y)
                fxybest = x + y, fxbest = x;
        }
        int bxybest = INT_MAX, bxbest = xlim;
        for (int d = bmax; d >= bmin; d -= 2) {
            int x = std::max(xoff, bd_[d]), y = x - d;
            if (y < yoff)
                x = yoff + d, y = yoff;
            if (x + y < bxybest)
                bxybest = x + y, bxbest = x;
        }
        if ((xlim + ylim) - bxybest < fxybest - (xoff + yoff))
            return {fxbest, fxybest - fxbest};
        return {bxbest, bxybest - bxbest};
    }

    const std::vector<int> &A, &B;
    std::vector<std::pair<int, int>> &out_;
    std::vector<int> fdv_, bdv_;
    int *fd_, *bd_;
    long long spent_ = 0;
};

}  // namespace

std::vector<std::pair<int, int>> commonWords(const std::vector<int> &a, const std::vector<int> &b)
{
    // A word one side never has cannot be common: left out first, which makes texts in different
    // scripts, or with whole passages of their own, cost nothing.
    const int top = std::max(a.empty() ? 0 : *std::max_element(a.begin(), a.end()),
                             b.empty() ? 0 : *std::max_element(b.begin(), b.end()));
    std::vector<char> inA(size_t(top) + 1), inB(size_t(top) + 1);
    for (int v : a)
        inA[size_t(v)] = 1;
    for (int v : b)
        inB[size_t(v)] = 1;
    std::vector<int> ka, kb, ia, ib;
    for (size_t i = 0; i < a.size(); ++i)
        if (inB[size_t(a[i])])
            ka.push_back(a[i]), ia.push_back(int(i));
    for (size_t j = 0; j < b.size(); ++j)
        if (inA[size_t(b[j])])
            kb.push_back(b[j]), ib.push_back(int(j));

    std::vector<std::pair<int, int>> kept;
    Lcs(ka, kb, kept).compare(0, int(ka.size()), 0, int(kb.size()));
    std::sort(kept.begin(), kept.end());
    for (auto &[i, j] : kept)
        i = ia[size_t(i)], j = ib[size_t(j)];
    return kept;
}

namespace {

struct Op {
    Mark mark;
    int r = -1, t = -1;   // reference and typed word, -1 for none
};

// Between two common words: the reference's words and the typed ones paired up at the least cost,
// a near miss cheaper than a wrong word, and a wrong word cheaper than a missing plus an extra one.
// A gap too large for that (a passage typed of something else) is paired in order.
void fillGap(const std::vector<Word> &ref, int r0, int r1, const std::vector<Word> &typed, int t0, int t1,
             std::vector<Op> &ops)
{
    const int nr = r1 - r0, nt = t1 - t0;
    auto pairMark = [&](int r, int t) {
        if (ref[size_t(r)].key == typed[size_t(t)].key)
            return Mark::Correct;
        return nearMiss(typed[size_t(t)].key, ref[size_t(r)].key) ? Mark::Near : Mark::Wrong;
    };
    if (nr == 0 || nt == 0 || qint64(nr) * nt > 40000) {
        const int both = std::min(nr, nt);
        for (int k = 0; k < both; ++k)
            ops.push_back({pairMark(r0 + k, t0 + k), r0 + k, t0 + k});
        for (int k = both; k < nr; ++k)
            ops.push_back({Mark::Missing, r0 + k, -1});
        for (int k = both; k < nt; ++k)
            ops.push_back({Mark::Extra, -1, t0 + k});
        return;
    }
    constexpr int kIndel = 2;
    auto pairCost = [](Mark m) { return m == Mark::Correct ? 0 : m == Mark::Near ? 2 : 3; };
    const int w = nt + 1;
    std::vector<int> cost(size_t((nr + 1) * w));
    std::vector<Mark> marks(size_t(nr * nt));
    for (int j = 0; j <= nt; ++j)
        cost[size_t(j)] = j * kIndel;
    for (int i = 1; i <= nr; ++i) {
        cost[size_t(i * w)] = i * kIndel;
        for (int j = 1; j <= nt; ++j) {
            const Mark m = pairMark(r0 + i - 1, t0 + j - 1);
            marks[size_t((i - 1) * nt + j - 1)] = m;
            cost[size_t(i * w + j)] = std::min({cost[size_t((i - 1) * w + j - 1)] + pairCost(m),
                                                cost[size_t((i - 1) * w + j)] + kIndel,
                                                cost[size_t(i * w + j - 1)] + kIndel});
        }
    }
    std::vector<Op> back;
    int i = nr, j = nt;
    while (i > 0 || j > 0) {
        const int here = cost[size_t(i * w + j)];
        if (i > 0 && j > 0) {
            const Mark m = marks[size_t((i - 1) * nt + j - 1)];
            if (here == cost[size_t((i - 1) * w + j - 1)] + pairCost(m)) {
                back.push_back({m, r0 + i - 1, t0 + j - 1});
                --i, --j;
                continue;
            }
        }
        if (i > 0 && here == cost[size_t((i - 1) * w + j)] + kIndel) {
            back.push_back({Mark::Missing, r0 + i - 1, -1});
            --i;
        } else {
            back.push_back({Mark::Extra, -1, t0 + j - 1});
            --j;
        }
    }
    ops.insert(ops.end(), back.rbegin(), back.rend());
}

// A word as the learner sees it: as written, or, for a part of a contraction, the word it stands
// for (with the written letter case where it begins the same: It's gives It and is).
QString shown(const Word &w, QStringView source)
{
    const QStringView written = source.sliced(w.from, w.to - w.from);
    if (!w.partOfToken)
        return written.toString();
    if (written.startsWith(w.key, Qt::CaseInsensitive))
        return written.first(w.key.size()).toString();
    return w.key;
}

}  // namespace

CheckResult checkDictation(const std::vector<QString> &reference, QStringView typed)
{
    CheckResult result;
    std::vector<Word> ref;
    std::vector<int> sentenceOf;
    for (size_t s = 0; s < reference.size(); ++s) {
        std::vector<Word> words = foldedWords(reference[s]);
        if (ref.size() + words.size() > size_t(kMaxCheckWords)) {
            result.problem = CheckProblem::TooLong;
            return result;
        }
        sentenceOf.insert(sentenceOf.end(), words.size(), int(s));
        std::move(words.begin(), words.end(), std::back_inserter(ref));
    }
    if (ref.empty()) {
        result.problem = CheckProblem::NoReference;
        return result;
    }
    const std::vector<Word> mine = foldedWords(typed);
    if (mine.empty()) {
        result.problem = CheckProblem::NothingTyped;
        return result;
    }
    if (mine.size() > size_t(kMaxCheckWords)) {
        result.problem = CheckProblem::TooLong;
        return result;
    }

    QHash<QString, int> ids;
    ids.reserve(int(ref.size()));
    auto idsOf = [&ids](const std::vector<Word> &words) {
        std::vector<int> out;
        out.reserve(words.size());
        for (const Word &w : words) {
            auto it = ids.constFind(w.key);
            if (it == ids.constEnd())
                it = ids.insert(w.key, int(ids.size()));
            out.push_back(*it);
        }
        return out;
    };
    const std::vector<int> a = idsOf(ref), b = idsOf(mine);

    std::vector<Op> ops;
    ops.reserve(ref.size() + mine.size() / 8);
    int pi = 0, pj = 0;
    auto common = commonWords(a, b);
    common.emplace_back(int(ref.size()), int(mine.size()));
    for (const auto &[i, j] : common) {
        fillGap(ref, pi, i, mine, pj, j, ops);
        if (i < int(ref.size()))
            ops.push_back({Mark::Correct, i, j});
        pi = i + 1, pj = j + 1;
    }

    // Shared out: every reference word to its sentence, an extra word to the sentence of the
    // reference word before it (the first sentence for extras typed before any).
    std::vector<int> slot(reference.size(), -1);
    for (int s : sentenceOf) {
        if (slot[size_t(s)] < 0) {
            slot[size_t(s)] = int(result.sentences.size());
            result.sentences.push_back({s, reference[size_t(s)], 0, 0, 0, {}});
        }
    }
    auto refText = [&](int r) { return shown(ref[size_t(r)], reference[size_t(sentenceOf[size_t(r)])]); };
    auto typedText = [&](int t) { return shown(mine[size_t(t)], typed); };
    int current = 0;
    for (size_t k = 0; k < ops.size();) {
        const Op &op = ops[k];
        if (op.r >= 0)
            current = slot[size_t(sentenceOf[size_t(op.r)])];
        SentenceMarks &s = result.sentences[size_t(current)];
        // A contraction typed right shows as written, not as the words it stands for.
        if (op.r >= 0 && ref[size_t(op.r)].partOfToken) {
            const Word &first = ref[size_t(op.r)];
            size_t m = k;
            bool allCorrect = true;
            while (m < ops.size() && ops[m].r >= 0 && ref[size_t(ops[m].r)].token == first.token
                   && sentenceOf[size_t(ops[m].r)] == sentenceOf[size_t(op.r)]) {
                allCorrect = allCorrect && ops[m].mark == Mark::Correct;
                ++m;
            }
            if (allCorrect && m - k > 1) {
                s.marks.push_back({Mark::Correct, reference[size_t(s.source)].mid(first.from, first.to - first.from), {}});
                s.words += int(m - k);
                s.correct += int(m - k);
                k = m;
                continue;
            }
        }
        Marked w{op.mark, op.r >= 0 ? refText(op.r) : QString(),
                 op.t >= 0 && op.mark != Mark::Correct ? typedText(op.t) : QString()};
        s.marks.push_back(std::move(w));
        if (op.r >= 0)
            ++s.words;
        s.correct += op.mark == Mark::Correct;
        s.near += op.mark == Mark::Near;
        ++k;
    }
    for (const SentenceMarks &s : result.sentences) {
        result.words += s.words;
        result.correct += s.correct;
        result.near += s.near;
    }
    return result;
}

QString problemText(CheckProblem problem, const QString &why)
{
    switch (problem) {
    case CheckProblem::None:
        return {};
    case CheckProblem::NoReference:
        return QStringLiteral("这一课没有可对照的原文：音频旁没有同名的字幕（.lrc、.srt、.vtt）或文本（.txt），或其中没有文字。");
    case CheckProblem::NothingTyped:
        return QStringLiteral("听写还是空的：边听边把听到的句子写进文本区，再按 F10 批改。");
    case CheckProblem::TooLong:
        return QStringLiteral("原文或听写超过 %1 个词，太长了，无法批改。").arg(kMaxCheckWords);
    case CheckProblem::Unreadable:
        return why.isEmpty() ? QStringLiteral("这一课的原文文件无法读取。")
                             : QStringLiteral("这一课的原文文件无法读取：%1").arg(why);
    }
    return {};
}

bool runsOn(const Marked &before, const Marked &word)
{
    auto han = [](const Marked &m) {
        return m.mark == Mark::Correct && m.ref.size() == 1 && m.ref[0].script() == QChar::Script_Han;
    };
    return han(before) && han(word);
}

QString plainText(const CheckResult &result)
{
    if (result.problem != CheckProblem::None)
        return problemText(result.problem, result.why) + QLatin1Char('\n');
    QString out;
    for (const SentenceMarks &s : result.sentences) {
        out += QStringLiteral("%1. 正确率 %2%  ").arg(s.source + 1).arg(s.percent());
        const Marked *prev = nullptr;
        for (const Marked &m : s.marks) {
            QString w;
            switch (m.mark) {
            case Mark::Correct: w = m.ref; break;
            case Mark::Near: w = m.ref + QLatin1Char('(') + m.typed + QLatin1Char(')'); break;
            case Mark::Wrong: w = QStringLiteral("[-%1-]{+%2+}").arg(m.typed, m.ref); break;
            case Mark::Missing: w = QStringLiteral("{+%1+}").arg(m.ref); break;
            case Mark::Extra: w = QStringLiteral("[-%1-]").arg(m.typed); break;
            }
            if (prev && !runsOn(*prev, m))
                out += QLatin1Char(' ');
            out += w;
            prev = &m;
        }
        out += QLatin1Char('\n');
    }
    out += QStringLiteral("全文 正确率 %1%\n").arg(result.percent());
    return out;
}

}  // namespace lesson
