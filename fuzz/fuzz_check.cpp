// The dictation check: whatever the reference and the typing, every reference word is marked once
// in a sentence checked, the sentences checked come first, and the figures add up.
// Input: the reference text, a zero byte, the typed text (all UTF-8); the first byte also picks
// the sentence checked alone and how many of its words were revealed.
#include "FuzzSupport.h"

#include "lesson/Check.h"
#include "lesson/Reference.h"

namespace {

void checkResult(const lesson::CheckResult &r, const char *which)
{
    if (r.problem != lesson::CheckProblem::None) {
        fuzz::check(r.sentences.empty(), which);
        return;
    }
    fuzz::check(!r.sentences.empty() && r.dictated >= 1 && r.dictated <= int(r.sentences.size()), which);
    int words = 0, correct = 0, near = 0, extra = 0;
    for (size_t k = 0; k < r.sentences.size(); ++k) {
        const lesson::SentenceMarks &s = r.sentences[k];
        fuzz::check(s.scored() == (int(k) < r.dictated), "the sentences checked come first");
        fuzz::check(s.words > 0, "a sentence without words in the result");
        if (!s.scored()) {
            fuzz::check(s.marks.empty() && s.correct == 0 && s.near == 0 && s.extra == 0, "marks on a sentence not yet dictated");
            continue;
        }
        int refMarks = 0, c = 0, n = 0, e = 0;
        for (const lesson::Marked &m : s.marks) {
            refMarks += m.mark != lesson::Mark::Extra;
            c += m.mark == lesson::Mark::Correct;
            n += m.mark == lesson::Mark::Near;
            e += m.mark == lesson::Mark::Extra;
            fuzz::check(m.ref.isEmpty() == (m.mark == lesson::Mark::Extra), "a reference word where there is none", m.ref);
            fuzz::check(m.typed.isEmpty() == (m.mark == lesson::Mark::Correct || m.mark == lesson::Mark::Missing),
                        "typed text where there is none", m.typed);
        }
        fuzz::check(refMarks == s.words && c == s.correct && n == s.near && e == s.extra, which, s.text);
        fuzz::check(s.percent() >= 0 && s.percent() <= 100, "a percent out of range");
        words += s.words, correct += s.correct, near += s.near, extra += s.extra;
    }
    fuzz::check(words == r.words && correct == r.correct && near == r.near && extra == r.extra, "the totals");
    fuzz::check(r.percent() >= 0 && r.percent() <= 100, "the whole percent out of range");
    fuzz::check(!lesson::plainText(r).isEmpty(), "no plain text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype cut = bytes.indexOf('\0');
    const QString reference = QString::fromUtf8(cut < 0 ? bytes : bytes.left(cut));
    const QString typed = cut < 0 ? QString() : QString::fromUtf8(bytes.mid(cut + 1));
    const std::vector<QString> sentences = lesson::splitSentences(reference);

    checkResult(lesson::checkDictation(sentences, typed), "the whole check");

    if (sentences.empty())
        return 0;
    const int pick = size > 0 ? data[0] : 0;
    const int n = pick % int(sentences.size()), revealed = pick / 16;
    const lesson::CheckResult one = lesson::checkSentence(sentences, n, typed, revealed);
    checkResult(one, "one sentence");
    if (one.problem == lesson::CheckProblem::None) {
        fuzz::check(one.sentences.size() == 1 && one.sentences[0].source == n && one.whole(), "one sentence, checked");
        // The words revealed are the reference's words in order, each a near miss at best.
        int k = 0;
        for (const lesson::Marked &m : one.sentences[0].marks) {
            if (m.mark == lesson::Mark::Extra)
                continue;
            fuzz::check(m.ref == lesson::revealWord(sentences, n, k), "the revealed word is not the word checked", m.ref);
            fuzz::check(m.revealed == (k < revealed), "revealed out of order");
            fuzz::check(!m.revealed || m.mark != lesson::Mark::Correct, "a revealed word counted right");
            ++k;
        }
        fuzz::check(lesson::revealWord(sentences, n, k).isEmpty(), "a word revealed past the end");
    }
    return 0;
}
