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

// A text's compared words (Fold.h) and the written words they make: one each, but the parts of a
// contraction (it's = it is) make one together.
struct Side {
    std::vector<Word> words;
    std::vector<int> start, end;    // per word: its written word's first word and one past its last
    std::vector<QString> squashed;  // per word: on a contraction's last part, the contraction folded
                                    // without its apostrophe (its, isnt), as a learner without the key types it

    void append(Side &&other)
    {
        const int offset = int(words.size());
        for (int &v : other.start)
            v += offset;
        for (int &v : other.end)
            v += offset;
        std::move(other.words.begin(), other.words.end(), std::back_inserter(words));
        start.insert(start.end(), other.start.begin(), other.start.end());
        end.insert(end.end(), other.end.begin(), other.end.end());
        std::move(other.squashed.begin(), other.squashed.end(), std::back_inserter(squashed));
    }
    // The written word that word w belongs to, as written in text.
    QString written(int w, QStringView text) const
    {
        const qsizetype from = words[size_t(start[size_t(w)])].from;
        return text.sliced(from, words[size_t(end[size_t(w)] - 1)].to - from).toString();
    }
};

Side sideOf(QStringView text)
{
    Side s;
    s.words = foldedWords(text);
    const int n = int(s.words.size());
    s.start.resize(size_t(n));
    s.end.resize(size_t(n));
    s.squashed.resize(size_t(n));
    for (int i = 0; i < n;) {
        const Word &w = s.words[size_t(i)];
        int j = i + 1;
        while (w.partOfToken && j < n && s.words[size_t(j)].partOfToken && s.words[size_t(j)].token == w.token)
            ++j;
        for (int k = i; k < j; ++k)
            s.start[size_t(k)] = i, s.end[size_t(k)] = j;
        if (j - i > 1)
            s.squashed[size_t(j - 1)] = foldKey(text.sliced(w.from, w.to - w.from)).remove(u'\'');
        i = j;
    }
    return s;
}

struct Op {
    Mark mark;
    int r = -1;   // reference word, -1 for none
    int t = -1;   // typed words [t, tEnd), t = -1 for none
    int tEnd = -1;
};

// Alignment costs: a near miss is cheaper than a wrong word, and a wrong word cheaper than a
// missing plus an extra one.
constexpr int kNearCost = 2, kWrongCost = 3, kGapCost = 2;
// Above this many cells a gap (a passage typed of something else) is paired in order instead.
constexpr qint64 kMaxGapCells = 40000;

// Between two common words: the reference's words and the typed ones paired up at the least cost.
// A contraction typed without its apostrophe (its for it's, isnt for isn't) is one near miss of
// the whole contraction, either way round.
void fillGap(const Side &ref, int r0, int r1, const Side &mine, int t0, int t1, std::vector<Op> &ops)
{
    const int nr = r1 - r0, nt = t1 - t0;
    auto pairMark = [&](int r, int t) {
        const QString &rk = ref.words[size_t(r)].key, &tk = mine.words[size_t(t)].key;
        if (rk == tk)
            return Mark::Correct;
        return nearMiss(tk, rk) ? Mark::Near : Mark::Wrong;
    };
    if (nr == 0 || nt == 0 || qint64(nr) * nt > kMaxGapCells) {
        const int both = std::min(nr, nt);
        for (int k = 0; k < both; ++k)
            ops.push_back({pairMark(r0 + k, t0 + k), r0 + k, t0 + k, t0 + k + 1});
        for (int k = both; k < nr; ++k)
            ops.push_back({Mark::Missing, r0 + k});
        for (int k = both; k < nt; ++k)
            ops.push_back({Mark::Extra, -1, t0 + k, t0 + k + 1});
        return;
    }
    enum Step : unsigned char { Pair, Missing, Extra, WholeRef, WholeTyped };
    auto pairCost = [](Mark m) { return m == Mark::Correct ? 0 : m == Mark::Near ? kNearCost : kWrongCost; };
    // A contraction of the reference ending at r (all in the gap) typed as t without its
    // apostrophe: its number of parts, else 0. The same for a typed contraction ending at t.
    auto wholeRef = [&](int r, int t) {
        const QString &sq = ref.squashed[size_t(r)];
        return !sq.isEmpty() && ref.start[size_t(r)] >= r0 && sq == mine.words[size_t(t)].key ? r + 1 - ref.start[size_t(r)] : 0;
    };
    auto wholeTyped = [&](int r, int t) {
        const QString &sq = mine.squashed[size_t(t)];
        return !sq.isEmpty() && mine.start[size_t(t)] >= t0 && sq == ref.words[size_t(r)].key ? t + 1 - mine.start[size_t(t)] : 0;
    };
    const int w = nt + 1;
    std::vector<int> cost(size_t((nr + 1) * w));
    std::vector<Step> step(size_t((nr + 1) * w));
    std::vector<Mark> marks(size_t(nr * nt));
    for (int j = 0; j <= nt; ++j)
        cost[size_t(j)] = j * kGapCost, step[size_t(j)] = Extra;
    for (int i = 1; i <= nr; ++i) {
        cost[size_t(i * w)] = i * kGapCost, step[size_t(i * w)] = Missing;
        for (int j = 1; j <= nt; ++j) {
            const int r = r0 + i - 1, t = t0 + j - 1;
            const Mark m = pairMark(r, t);
            marks[size_t((i - 1) * nt + j - 1)] = m;
            int best = cost[size_t((i - 1) * w + j - 1)] + pairCost(m);
            Step how = Pair;
            auto consider = [&](int c, Step s) {
                if (c < best)
                    best = c, how = s;
            };
            // At equal cost a word left over is taken last, so that read from the start the
            // words pair up in order and what is left over comes after them.
            if (const int c = cost[size_t((i - 1) * w + j)] + kGapCost; c <= best)
                best = c, how = Missing;
            if (const int c = cost[size_t(i * w + j - 1)] + kGapCost; c <= best)
                best = c, how = Extra;
            if (const int k = wholeRef(r, t))
                consider(cost[size_t((i - k) * w + j - 1)] + kNearCost, WholeRef);
            if (const int k = wholeTyped(r, t))
                consider(cost[size_t((i - 1) * w + j - k)] + kNearCost, WholeTyped);
            cost[size_t(i * w + j)] = best;
            step[size_t(i * w + j)] = how;
        }
    }
    std::vector<Op> back;
    int i = nr, j = nt;
    while (i > 0 || j > 0) {
        const int r = r0 + i - 1, t = t0 + j - 1;
        switch (step[size_t(i * w + j)]) {
        case Pair:
            back.push_back({marks[size_t((i - 1) * nt + j - 1)], r, t, t + 1});
            --i, --j;
            break;
        case Missing:
            back.push_back({Mark::Missing, r});
            --i;
            break;
        case Extra:
            back.push_back({Mark::Extra, -1, t, t + 1});
            --j;
            break;
        case WholeRef:
            for (int part = r; part >= ref.start[size_t(r)]; --part)
                back.push_back({Mark::Near, part, t, t + 1});
            i -= r + 1 - ref.start[size_t(r)], --j;
            break;
        case WholeTyped:
            back.push_back({Mark::Near, r, mine.start[size_t(t)], t + 1});
            --i, j -= t + 1 - mine.start[size_t(t)];
            break;
        }
    }
    ops.insert(ops.end(), back.rbegin(), back.rend());
}

// The reference's first nRef words against all typed ones: the common words, and the gaps
// between them filled.
std::vector<Op> align(const Side &ref, int nRef, const std::vector<int> &refIds, const Side &mine,
                      const std::vector<int> &typedIds)
{
    std::vector<Op> ops;
    ops.reserve(size_t(nRef) + mine.words.size() / 8);
    int pi = 0, pj = 0;
    auto common = commonWords(std::vector<int>(refIds.begin(), refIds.begin() + nRef), typedIds);
    common.emplace_back(nRef, int(typedIds.size()));
    for (const auto &[i, j] : common) {
        fillGap(ref, pi, i, mine, pj, j, ops);
        if (i < nRef)
            ops.push_back({Mark::Correct, i, j, j + 1});
        pi = i + 1, pj = j + 1;
    }
    return ops;
}

// The last sentence the learner reached: the last with a word heard in it (right or near) —
// unless the sentences it ends, after some with none heard, had fewer of their words heard than
// not: then it is a common word typed past the end of the dictation matching one far ahead
// (your, the), and the learner stopped before. With nothing heard at all, as far as the typed
// words reach in order.
int lastReached(const std::vector<Op> &ops, const std::vector<int> &sentenceOf, size_t sentences, int typedWords)
{
    std::vector<int> heard(sentences), words(sentences);
    for (int s : sentenceOf)
        ++words[size_t(s)];
    for (const Op &op : ops)
        if (op.r >= 0 && (op.mark == Mark::Correct || op.mark == Mark::Near))
            ++heard[size_t(sentenceOf[size_t(op.r)])];
    std::vector<int> order;   // the sentences with words
    for (size_t s = 0; s < sentences; ++s)
        if (words[s] > 0)
            order.push_back(int(s));
    int last = int(order.size()) - 1;
    while (last >= 0 && heard[size_t(order[size_t(last)])] == 0)
        --last;
    if (last < 0)
        return sentenceOf[size_t(std::min(typedWords, int(sentenceOf.size())) - 1)];
    for (;;) {
        int before = last, h = 0, n = 0;
        for (; before >= 0 && heard[size_t(order[size_t(before)])] > 0; --before)
            h += heard[size_t(order[size_t(before)])], n += words[size_t(order[size_t(before)])];
        int earlier = before;
        while (earlier >= 0 && heard[size_t(order[size_t(earlier)])] == 0)
            --earlier;
        if (earlier < 0 || 2 * h >= n)
            return order[size_t(last)];
        last = earlier;
    }
}

CheckResult check(const std::vector<QString> &reference, QStringView typed, int revealed)
{
    CheckResult result;
    Side ref;
    std::vector<int> sentenceOf;
    for (size_t s = 0; s < reference.size(); ++s) {
        Side one = sideOf(reference[s]);
        if (ref.words.size() + one.words.size() > size_t(kMaxCheckWords)) {
            result.problem = CheckProblem::TooLong;
            return result;
        }
        sentenceOf.insert(sentenceOf.end(), one.words.size(), int(s));
        ref.append(std::move(one));
    }
    if (ref.words.empty()) {
        result.problem = CheckProblem::NoReference;
        return result;
    }
    const Side mine = sideOf(typed);
    if (mine.words.empty()) {
        result.problem = CheckProblem::NothingTyped;
        return result;
    }
    if (mine.words.size() > size_t(kMaxCheckWords)) {
        result.problem = CheckProblem::TooLong;
        return result;
    }

    QHash<QString, int> ids;
    ids.reserve(int(ref.words.size()));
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
    const std::vector<int> a = idsOf(ref.words), b = idsOf(mine.words);

    // Aligned against the whole reference to see how far the learner got, then again against
    // that far only, so that what was typed last is not spread over sentences never dictated.
    std::vector<Op> ops = align(ref, int(ref.words.size()), a, mine, b);
    const int last = lastReached(ops, sentenceOf, reference.size(), int(mine.words.size()));
    const int reached = int(std::upper_bound(sentenceOf.begin(), sentenceOf.end(), last) - sentenceOf.begin());
    if (reached < int(ref.words.size()))
        ops = align(ref, reached, a, mine, b);

    std::vector<int> slot(reference.size(), -1);
    for (int u = 0; u < int(ref.words.size()); u = ref.end[size_t(u)]) {
        const int s = sentenceOf[size_t(u)];
        if (slot[size_t(s)] < 0) {
            slot[size_t(s)] = int(result.sentences.size());
            SentenceMarks m;
            m.source = s;
            m.text = reference[size_t(s)];
            if (s > last)
                m.state = SentenceState::NotYetDictated;
            result.sentences.push_back(std::move(m));
        }
        ++result.sentences[size_t(slot[size_t(s)])].words;
    }

    auto typedText = [&](int t0, int t1) {
        if (t1 - t0 == 1 && mine.end[size_t(t0)] - mine.start[size_t(t0)] > 1) {
            // One part of a contraction: the word it stands for, with the written letter case
            // where it begins the same (It's gives It and is).
            const Word &w = mine.words[size_t(t0)];
            const QStringView written = typed.sliced(w.from, w.to - w.from);
            return written.startsWith(w.key, Qt::CaseInsensitive) ? written.first(w.key.size()).toString() : w.key;
        }
        const qsizetype from = mine.words[size_t(t0)].from;
        return typed.sliced(from, mine.words[size_t(t1 - 1)].to - from).toString();
    };
    // The extra words among ops[from, to): the parts of one typed contraction as one word.
    int current = 0;   // the sentence whose words come last: extra words are its own
    auto addExtras = [&](size_t from, size_t to) {
        for (size_t k = from; k < to;) {
            if (ops[k].r >= 0) {
                ++k;
                continue;
            }
            const int t0 = ops[k].t, word = mine.start[size_t(t0)];
            size_t m = k + 1;
            while (m < to && ops[m].r < 0 && mine.start[size_t(ops[m].t)] == word)
                ++m;
            SentenceMarks &s = result.sentences[size_t(current)];
            s.marks.push_back({Mark::Extra, {}, typedText(t0, ops[m - 1].tEnd)});
            ++s.extra;
            k = m;
        }
    };
    std::vector<int> shownSoFar(result.sentences.size());
    for (size_t k = 0; k < ops.size();) {
        if (ops[k].r < 0) {
            size_t m = k;
            while (m < ops.size() && ops[m].r < 0)
                ++m;
            addExtras(k, m);
            k = m;
            continue;
        }
        // One written word: its parts' marks together (extra words typed between them after it).
        const int first = ops[k].r, parts = ref.end[size_t(first)] - first;
        current = slot[size_t(sentenceOf[size_t(first)])];
        int correct = 0, missing = 0, wrong = 0, t0 = INT_MAX, t1 = -1;
        size_t m = k;
        for (int seen = 0; seen < parts; ++m) {
            const Op &op = ops[m];
            if (op.r < 0)
                continue;
            ++seen;
            correct += op.mark == Mark::Correct;
            missing += op.mark == Mark::Missing;
            wrong += op.mark == Mark::Wrong;
            if (op.t >= 0)
                t0 = std::min(t0, op.t), t1 = std::max(t1, op.tEnd);
        }
        Marked w;
        w.mark = correct == parts ? Mark::Correct : missing == parts ? Mark::Missing : wrong > 0 ? Mark::Wrong : Mark::Near;
        w.ref = ref.written(first, reference[size_t(sentenceOf[size_t(first)])]);
        w.revealed = shownSoFar[size_t(current)]++ < revealed;
        if (w.revealed && w.mark == Mark::Correct)
            w.mark = Mark::Near;
        if (w.mark != Mark::Correct && w.mark != Mark::Missing)
            w.typed = typedText(t0, t1);
        SentenceMarks &s = result.sentences[size_t(current)];
        s.correct += w.mark == Mark::Correct;
        s.near += w.mark == Mark::Near;
        s.marks.push_back(std::move(w));
        addExtras(k, m);
        k = m;
    }
    for (const SentenceMarks &s : result.sentences) {
        if (!s.scored())
            continue;
        result.words += s.words;
        result.correct += s.correct;
        result.near += s.near;
        result.extra += s.extra;
        ++result.dictated;
    }
    return result;
}

}  // namespace

CheckResult checkDictation(const std::vector<QString> &reference, QStringView typed)
{
    return check(reference, typed, 0);
}

CheckResult checkSentence(const std::vector<QString> &reference, int n, QStringView typedLine, int revealed)
{
    if (n < 0 || n >= int(reference.size())) {
        CheckResult none;
        none.problem = CheckProblem::NoReference;
        return none;
    }
    CheckResult result = check({reference[size_t(n)]}, typedLine, revealed);
    for (SentenceMarks &s : result.sentences)
        s.source = n;
    return result;
}

std::vector<QString> writtenWords(QStringView sentence)
{
    const Side side = sideOf(sentence);
    std::vector<QString> out;
    for (int u = 0; u < int(side.words.size()); u = side.end[size_t(u)])
        out.push_back(side.written(u, sentence));
    return out;
}

QString revealWord(const std::vector<QString> &reference, int n, int revealed)
{
    if (n < 0 || n >= int(reference.size()) || revealed < 0)
        return {};
    const std::vector<QString> words = writtenWords(reference[size_t(n)]);
    return revealed < int(words.size()) ? words[size_t(revealed)] : QString();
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
        if (!s.scored()) {
            out += QStringLiteral("%1. 尚未听写  %2\n").arg(s.source + 1).arg(s.text);
            continue;
        }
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
    return out + overallText(result) + QLatin1Char('\n');
}

QString overallText(const CheckResult &result)
{
    if (result.whole())
        return QStringLiteral("全文 正确率 %1%").arg(result.percent());
    return QStringLiteral("已听写 %1/%2 句 正确率 %3%")
        .arg(result.dictated)
        .arg(int(result.sentences.size()))
        .arg(result.percent());
}

}  // namespace lesson
