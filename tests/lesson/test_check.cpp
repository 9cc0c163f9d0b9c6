/*
 * Tests the dictation checker: how reference text is split into sentences, how words are folded
 * into comparison keys, when a typed word is a near miss, how typed words are aligned with
 * reference words, and how results are scored and rendered. Each test builds reference sentences,
 * either from a newline-split string, from splitSentences or as a literal vector, and a typed
 * text, then calls checkDictation or checkSentence. It compares the counts, percent(),
 * per-sentence state, and the text from plainText or overallText. Table rows carry a label that is
 * streamed into each failure message, and the random tests use fixed seeds so every run sees the
 * same data.
 */
#include "lesson/Check.h"
#include "lesson/Fold.h"
#include "lesson/Reference.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <random>

namespace {

std::vector<QString> sentences(const QString &lines)
{
    std::vector<QString> out;
    for (const QString &l : lines.split(u'\n'))
        out.push_back(l);
    return out;
}

// Reference sentences one a line, the typed text, and the plain-text result expected.
struct Pair {
    const char *what;
    QString reference, typed, expected;
};

TEST(DictationCheck, HandMadePairsAreMarkedAsALearnerExpects)
{
    // Each expected string is plainText up to the whole-text line: sentence number, 正确率 and
    // percent, then the reference words. [-x-] is a typed word left unmatched, {+x+} is a
    // reference word not typed, and ref(typed) is a near miss worth half. For example, "The quikc
    // brown fox" scores (3 + 0.5) / 4 = 87.5, shown as 88.
    const Pair pairs[] = {
        {"letter case", "The cat sat on the mat.", "the CAT sat ON the mat", "1. 正确率 100%  The cat sat on the mat\n"},
        {"punctuation", "Hello, world! How are you?", "hello world how are you", "1. 正确率 100%  Hello world How are you\n"},
        {"full-width comma", "Yes，I know.", "Yes, I know", "1. 正确率 100%  Yes I know\n"},
        {"full-width letters and digits", "ＡＢＣ is ３ letters.", "abc is 3 letters", "1. 正确率 100%  ＡＢＣ is ３ letters\n"},
        {"curly apostrophe", "It’s late.", "It's late", "1. 正确率 100%  It’s late\n"},
        {"contraction typed out", "It's late.", "It is late", "1. 正确率 100%  It's late\n"},
        {"contraction in the typing", "I do not know.", "I don't know", "1. 正确率 100%  I do not know\n"},
        {"won't", "I won't go.", "I will not go", "1. 正确率 100%  I won't go\n"},
        {"I'm and they're", "I'm sure they're here.", "I am sure they are here", "1. 正确率 100%  I'm sure they're here\n"},
        {"can't and cannot", "You can't stay.", "You cannot stay", "1. 正确率 100%  You can't stay\n"},
        {"'s been is has", "She's been there.", "She has been there", "1. 正确率 100%  She's been there\n"},
        {"'d better is had", "I'd better go.", "I had better go", "1. 正确率 100%  I'd better go\n"},
        {"'d like is would", "I'd like tea.", "I would like tea", "1. 正确率 100%  I'd like tea\n"},
        {"half a contraction wrong", "It's cold.", "It was cold", "1. 正确率 50%  [-It was-]{+It's+} cold\n"},
        {"half a contraction left out", "It's cold.", "It cold", "1. 正确率 75%  It's(It) cold\n"},
        {"a possessive stays", "John's car is red.", "John car is red", "1. 正确率 75%  [-John-]{+John's+} car is red\n"},
        {"number in digits and words", "I have 21 books.", "I have twenty-one books", "1. 正确率 100%  I have 21 books\n"},
        {"hundreds in words", "It costs one hundred and five dollars.", "It costs 105 dollars",
         "1. 正确率 100%  It costs one hundred and five dollars\n"},
        {"a thousand", "A thousand people came.", "1,000 people came", "1. 正确率 100%  A thousand people came\n"},
        {"numbers are never near", "I am 15.", "I am 16", "1. 正确率 67%  I am [-16-]{+15+}\n"},
        {"colour and color", "What colour is it?", "What color is it", "1. 正确率 100%  What colour is it\n"},
        {"centre and theatre", "The centre of the theatre.", "The center of the theater",
         "1. 正确率 100%  The centre of the theatre\n"},
        {"realise", "I realise it.", "I realize it", "1. 正确率 100%  I realise it\n"},
        {"near miss: swapped letters", "The quick brown fox.", "The quikc brown fox",
         "1. 正确率 88%  The quick(quikc) brown fox\n"},
        {"near miss: a letter dropped", "I like apples.", "I like aples", "1. 正确率 83%  I like apples(aples)\n"},
        {"two edits in a long word", "It was extraordinary.", "It was extrordinery",
         "1. 正确率 83%  It was extraordinary(extrordinery)\n"},
        {"two edits in a short word", "I saw a horse.", "I saw a mouse", "1. 正确率 75%  I saw a [-mouse-]{+horse+}\n"},
        {"one-letter words are not near", "I see.", "a see", "1. 正确率 50%  [-a-]{+I+} see\n"},
        {"extra word", "I like tea.", "I really like tea", "1. 正确率 75%  I [-really-] like tea\n"},
        {"a typed contraction is one extra word", "Go home.", "Go home don't", "1. 正确率 67%  Go home [-don't-]\n"},
        {"missing word", "I like green tea.", "I like tea", "1. 正确率 75%  I like {+green+} tea\n"},
        {"wrong word", "She reads books.", "She reads magazines", "1. 正确率 67%  She reads [-magazines-]{+books+}\n"},
        {"missing line", "One line here.\nTwo lines there.\nThree at last.", "one line here three at last",
         "1. 正确率 100%  One line here\n2. 正确率 0%  {+Two+} {+lines+} {+there+}\n3. 正确率 100%  Three at last\n"},
        {"doubled line", "I go home.\nYou stay here.", "I go home. I go home. You stay here.",
         "1. 正确率 50%  I go home [-I-] [-go-] [-home-]\n2. 正确率 100%  You stay here\n"},
        {"extra words before the first", "Good night.", "well good night", "1. 正确率 67%  [-well-] Good night\n"},
        {"a line typed after the last sentence", "I go home.\nYou stay here.", "I go home. You stay here.\nAnd so on",
         "1. 正确率 100%  I go home\n2. 正确率 50%  You stay here [-And-] [-so-] [-on-]\n"},
        {"near miss beside a missing word", "A big black cat.", "a big cap", "1. 正确率 63%  A big {+black+} cat(cap)\n"},
        {"Chinese one character a word", "我们去公园。", "我们去公元", "1. 正确率 80%  我们去公 [-元-]{+园+}\n"},
        {"typed in another script", "Good morning.", "Доброе утро", "1. 正确率 0%  [-Доброе-]{+Good+} [-утро-]{+morning+}\n"},
        {"a sentence without words is left out", "Hello.\n...\nBye.", "hello bye",
         "1. 正确率 100%  Hello\n3. 正确率 100%  Bye\n"},
    };
    for (const Pair &p : pairs) {
        const lesson::CheckResult r = lesson::checkDictation(sentences(p.reference), p.typed);
        QString body = lesson::plainText(r);
        // Cutting at the last 全文 drops the whole-text summary, so only the per-sentence lines are
        // compared. The ASSERT stops this row's checks when that summary is missing.
        const qsizetype last = body.lastIndexOf(QStringLiteral("全文"));
        ASSERT_GE(last, 0) << p.what;
        EXPECT_EQ(body.left(last).toStdString(), p.expected.toStdString()) << p.what;
    }
}

TEST(DictationCheck, WholeTextAccuracyCountsEveryReferenceWordAndEveryExtraOne)
{
    // 9 words, 6 right, 1 near miss, 2 missing: (6 + 0.5) / 9 = 72.2 %.
    const auto r = lesson::checkDictation({"The sun is hot.", "We swim in the sea."}, u"the sun is hott we the sea");
    EXPECT_EQ(r.words, 9);
    EXPECT_EQ(r.correct, 6);
    EXPECT_EQ(r.near, 1);
    // The 72.2 worked out above is shown as 72.
    EXPECT_EQ(r.percent(), 72);
    EXPECT_TRUE(lesson::plainText(r).endsWith(QStringLiteral("\n全文 正确率 72%\n")));

    // Padding is no way up: thirteen words, twelve typed (92 %), then ten words of nothing.
    const std::vector<QString> ref = {"Every morning I wake up early.", "Then I make a cup of tea."};
    // Twelve of the thirteen words, with only "tea" left out: 12 / 13 = 92.3, shown as 92.
    const QString typed = QStringLiteral("every morning i wake up early. then i make a cup of");
    const auto before = lesson::checkDictation(ref, typed);
    EXPECT_EQ(before.percent(), 92);
    EXPECT_EQ(before.extra, 0);
    // After "tea" come ten words: and so on, and so on, and on, and on. All ten attach to the
    // second sentence, so the whole text falls to 13 / 23 = 56.5, shown as 57, and the second
    // sentence falls to 7 / 17 = 41.2, shown as 41.
    const auto padded = lesson::checkDictation(ref, typed + " tea and so on and so on and on and on");
    EXPECT_EQ(padded.extra, 10);
    EXPECT_EQ(padded.sentences[1].extra, 10);
    EXPECT_EQ(padded.percent(), 57);   // 13 / (13 + 10)
    EXPECT_EQ(padded.sentences[1].percent(), 41);   // 7 / (7 + 10)
    // The two "blah" words sit inside the first sentence and count there as extra, even though the
    // full stop between the sentences was not typed.
    const auto inTheMiddle = lesson::checkDictation(ref, u"every morning blah blah i wake up early then i make a cup of tea");
    EXPECT_EQ(inTheMiddle.sentences[0].extra, 2);
    EXPECT_EQ(inTheMiddle.percent(), 87);   // 13 / 15

    // Traces of accuracy(correct, near, words): 1 / 8 = 12.5 and 0.5 / 4 = 12.5 both round up to
    // 13. 1.5 / 3 gives 50 and 2 / 3 gives 67. Zero words gives 0 rather than dividing by zero.
    struct Row { int correct, near, words, want; };
    for (const Row row : {Row{1, 0, 8, 13}, Row{0, 1, 4, 13}, Row{1, 1, 3, 50}, Row{2, 0, 3, 67}, Row{0, 0, 0, 0},
                          Row{5, 0, 5, 100}})
        EXPECT_EQ(lesson::accuracy(row.correct, row.near, row.words), row.want)
            << row.correct << " " << row.near << " " << row.words;
}

// Six sentences, the learner stopped in the second with a few words of nothing: those stay in the
// second, and a common word among them does not reach for the sixth.
const std::vector<QString> kBank = {
    "Good morning and welcome to the bank.", "A new card costs forty dollars.", "You can order one online.",
    "It arrives within five days.", "Keep it in a safe place.", "Never tell anyone your PIN."};

TEST(DictationCheck, OnlyWhatWasDictatedIsJudged)
{
    // The second sentence has six words. Four are typed right, "49.99" and "for" stand wrong
    // against "forty" and "dollars", and "your" is extra, so it scores 4 / (6 + 1) = 57.
    const auto r = lesson::checkDictation(kBank, u"Good morning and welcome to the bank. A new card costs 49.99 for your");
    ASSERT_EQ(r.sentences.size(), 6u);
    EXPECT_EQ(r.dictated, 2);
    // whole() is false while some sentences are still undictated.
    EXPECT_FALSE(r.whole());
    for (size_t s = 2; s < 6; ++s) {
        EXPECT_FALSE(r.sentences[s].scored()) << s;
        EXPECT_EQ(r.sentences[s].state, lesson::SentenceState::NotYetDictated);
        EXPECT_TRUE(r.sentences[s].marks.empty()) << s;
        EXPECT_EQ(r.sentences[s].correct + r.sentences[s].extra, 0) << s;
    }
    // An undictated sentence still reports its own word count, even though r.words (13) counts
    // only the two dictated sentences.
    EXPECT_EQ(r.sentences[5].words, 5);
    // (7 + 4) / (7 + 6 words + 1 extra)
    EXPECT_EQ(r.words, 13);
    EXPECT_EQ(r.percent(), 79);
    EXPECT_EQ(lesson::overallText(r), QStringLiteral("已听写 2/6 句 正确率 79%"));
    EXPECT_EQ(lesson::plainText(r).toStdString(),
              "1. 正确率 100%  Good morning and welcome to the bank\n"
              "2. 正确率 57%  A new card costs [-49.99-]{+forty+} [-for-]{+dollars+} [-your-]\n"
              "3. 尚未听写  You can order one online.\n"
              "4. 尚未听写  It arrives within five days.\n"
              "5. 尚未听写  Keep it in a safe place.\n"
              "6. 尚未听写  Never tell anyone your PIN.\n"
              "已听写 2/6 句 正确率 79%\n");

    // dictated is how far the typed words reach. A skipped sentence followed by a typed one counts
    // as dictated. With the Cyrillic row, eight typed words against a first sentence of seven
    // reach into the second.
    struct Row { const char *what; QString typed; int dictated; };
    const Row rows[] = {
        {"stopped inside a sentence", "good morning and welcome to the bank. a new card", 2},
        {"a sentence left out, the next typed", "good morning and welcome to the bank. you can order one online", 3},
        {"a sentence left out, the next typed with slips", "good morning and welcome to the bank. you kan odor one", 3},
        {"one word of the first", "morning", 1},
        {"nothing heard: as far as the words typed reach", "Доброе утро друзья мои и все вокруг здесь", 2},
        {"all of it", "good morning and welcome to the bank a new card costs forty dollars you can order one online it "
                      "arrives within five days keep it in a safe place never tell anyone your pin", 6},
    };
    for (const Row &row : rows) {
        const auto got = lesson::checkDictation(kBank, row.typed);
        EXPECT_EQ(got.dictated, row.dictated) << row.what;
        // scored() must be true exactly for the first `dictated` sentences and false for all later
        // ones.
        for (size_t s = 0; s < got.sentences.size(); ++s)
            EXPECT_EQ(got.sentences[s].scored(), int(s) < row.dictated) << row.what << " " << s;
    }
}

TEST(DictationCheck, AMissingApostropheIsOneNearMissOfTheWordAsWritten)
{
    // Six written words, four right and two near: (4 + 2 × 0.5) / 6 = 83.3, shown as 83. The marks
    // keep the reference's curly apostrophes as written.
    const auto r = lesson::checkDictation({"It’s a lovely day, isn’t it?"}, u"Its a lovely day, isnt it?");
    EXPECT_EQ(r.words, 6);
    EXPECT_EQ(r.correct, 4);
    EXPECT_EQ(r.near, 2);
    EXPECT_EQ(r.percent(), 83);
    EXPECT_EQ(lesson::plainText(r).toStdString(), "1. 正确率 83%  It’s(Its) a lovely day isn’t(isnt) it\n全文 正确率 83%\n");

    // The first six rows turn a dropped or added apostrophe into a near miss in both directions
    // (its versus it's). The last row shows that contractions typed out in full match with no mark
    // at all.
    struct Row { QString ref, typed, marked; };
    const Row rows[] = {
        {"I don't know.", "I dont know", "I don't(dont) know"},
        {"I'll call you.", "Ill call you", "I'll(Ill) call you"},
        {"You're late.", "youre late", "You're(youre) late"},
        {"That's it.", "thats it", "That's(thats) it"},
        {"We can't stay.", "we cant stay", "We can't(cant) stay"},
        {"The dog wagged its tail.", "the dog wagged it's tail", "The dog wagged its(it's) tail"},
        {"I'll call, that's all.", "I will call that is all", "I'll call that's all"},
    };
    for (const Row &row : rows) {
        // Using splitSentences here runs each reference through the real splitter. The first
        // rendered line is then cut after its first double space, leaving only the marked words.
        const auto got = lesson::checkDictation(lesson::splitSentences(row.ref), row.typed);
        QString body = lesson::plainText(got);
        body = body.left(body.indexOf(u'\n'));
        EXPECT_EQ(body.section(QStringLiteral("  "), 1).toStdString(), row.marked.toStdString()) << row.typed.toStdString();
    }
    // The word count is of words as the learner sees them.
    const auto counted = lesson::checkDictation({"I’ll call. That’s all."}, u"i will call");
    EXPECT_EQ(counted.words, 4);
    // Words are split at punctuation and spaces. Hyphens and apostrophes stay inside a word, and
    // each Chinese character is its own word.
    EXPECT_EQ(lesson::writtenWords(u"I’ll call. That’s all, twenty-one 我们"),
              (std::vector<QString>{"I’ll", "call", "That’s", "all", "twenty-one", "我", "们"}));
}

TEST(DictationCheck, OneSentenceAtATimeWithItsAnswerRevealedWordByWord)
{
    const std::vector<QString> ref = {"Good morning.", "It’s a lovely day.", "..."};
    // checkSentence checks only the sentence at index 1. Its single result sentence keeps that
    // source index, and whole() is true because nothing else was asked for.
    const auto r = lesson::checkSentence(ref, 1, u"its a lovly day");
    ASSERT_EQ(r.problem, lesson::CheckProblem::None);
    ASSERT_EQ(r.sentences.size(), 1u);
    EXPECT_EQ(r.sentences[0].source, 1);
    EXPECT_TRUE(r.whole());
    EXPECT_EQ(r.percent(), 75);   // (2 + 2 halves) / 4
    // "good morning" scores 2 right, and the three other words count as extra: 2 / 5 = 40.
    EXPECT_EQ(lesson::checkSentence(ref, 0, u"good morning a lovely day").percent(), 40);   // another sentence's words are extra

    // revealWord takes a sentence index and a word index. It returns the word as written, or an
    // empty string past the sentence's last word, for a sentence with no words ("..."), or for a
    // sentence index beyond the list.
    EXPECT_EQ(lesson::revealWord(ref, 1, 0), QStringLiteral("It’s"));
    EXPECT_EQ(lesson::revealWord(ref, 1, 3), QStringLiteral("day"));
    EXPECT_EQ(lesson::revealWord(ref, 1, 4), QString());
    EXPECT_EQ(lesson::revealWord(ref, 2, 0), QString());
    EXPECT_EQ(lesson::revealWord(ref, 7, 0), QString());

    // Two words shown: right, they are near misses; wrong or left out, no better.
    const auto shown = lesson::checkSentence(ref, 1, u"it's a lovely day", 2);
    EXPECT_EQ(lesson::plainText(shown).toStdString(), "2. 正确率 75%  It’s(it's) a(a) lovely day\n全文 正确率 75%\n");
    EXPECT_TRUE(shown.sentences[0].marks[0].revealed);
    EXPECT_TRUE(shown.sentences[0].marks[1].revealed);
    EXPECT_FALSE(shown.sentences[0].marks[2].revealed);
    const auto wrongAnyway = lesson::checkSentence(ref, 1, u"this the lovely day", 2);
    EXPECT_EQ(wrongAnyway.sentences[0].marks[0].mark, lesson::Mark::Wrong);
    EXPECT_EQ(wrongAnyway.sentences[0].marks[1].mark, lesson::Mark::Missing);
    EXPECT_TRUE(wrongAnyway.sentences[0].marks[1].revealed);
    // Only "lovely day" earn credit: 2 of 4 reference words gives 50.
    EXPECT_EQ(wrongAnyway.percent(), 50);

    // Both an index past the end and a sentence with no words give NoReference. Typing only spaces
    // gives NothingTyped.
    EXPECT_EQ(lesson::checkSentence(ref, 3, u"good").problem, lesson::CheckProblem::NoReference);
    EXPECT_EQ(lesson::checkSentence(ref, 2, u"good").problem, lesson::CheckProblem::NoReference);
    EXPECT_EQ(lesson::checkSentence(ref, 0, u"  ").problem, lesson::CheckProblem::NothingTyped);
}

TEST(DictationCheck, NothingToCheckGivesItsLineNotMarks)
{
    // Empty typing, or typing that is only punctuation and whitespace, is NothingTyped. No
    // sentences, or only empty or wordless ones, is NoReference. On either problem the result has
    // no sentences, and plainText is just the problem's line.
    struct Row { std::vector<QString> ref; QString typed; lesson::CheckProblem want; };
    const Row rows[] = {
        {{"Hello there."}, "", lesson::CheckProblem::NothingTyped},
        {{"Hello there."}, " ,.!? \r\n", lesson::CheckProblem::NothingTyped},
        {{}, "hello", lesson::CheckProblem::NoReference},
        {{"", "..."}, "hello", lesson::CheckProblem::NoReference},
    };
    for (const Row &row : rows) {
        const auto r = lesson::checkDictation(row.ref, row.typed);
        EXPECT_EQ(r.problem, row.want) << row.typed.toStdString();
        EXPECT_TRUE(r.sentences.empty());
        EXPECT_EQ(lesson::plainText(r), lesson::problemText(row.want) + "\n");
    }
}

TEST(DictationCheck, FarTooMuchTextIsRefusedNotChecked)
{
    // About 5 MB of transcript, and a pane of the same.
    const QString line = QStringLiteral("This is one more line of a very long transcript indeed.");
    std::vector<QString> huge(90000, line);
    // Either side alone being too large is enough for TooLong, with no marks produced.
    EXPECT_EQ(lesson::checkDictation(huge, u"this is").problem, lesson::CheckProblem::TooLong);
    QString pane;
    for (int i = 0; i < 20000; ++i)
        pane += line + u' ';
    EXPECT_EQ(lesson::checkDictation({line}, pane).problem, lesson::CheckProblem::TooLong);
}

TEST(DictationCheck, ALargePaneAgainstAShortReferenceIsChecked)
{
    // 100,000 typed words against 10,000: no hang, every reference word accounted for.
    std::mt19937 rng(7);
    const QStringList vocab = {"the", "a", "dog", "runs", "fast", "over", "green", "hills", "and", "rivers", "in", "spring"};
    std::vector<QString> ref;
    for (int s = 0; s < 1000; ++s) {
        QStringList w;
        for (int i = 0; i < 10; ++i)
            w << vocab[rng() % vocab.size()];
        ref.push_back(w.join(u' ') + u'.');
    }
    QStringList typed;
    for (int i = 0; i < 100000; ++i)
        typed << vocab[rng() % vocab.size()];
    const auto r = lesson::checkDictation(ref, typed.join(u' '));
    ASSERT_EQ(r.problem, lesson::CheckProblem::None);
    EXPECT_EQ(r.words, 10000);
    EXPECT_EQ(r.sentences.size(), 1000u);
    size_t refMarks = 0;
    for (const auto &s : r.sentences)
        for (const auto &m : s.marks)
            refMarks += m.mark != lesson::Mark::Extra;
    // Counting every mark that is not Extra must give back the reference word count, so each
    // reference word ends with exactly one mark.
    EXPECT_EQ(refMarks, 10000u);
    EXPECT_GT(r.correct, 0);
}

// The longest common subsequence's length, the plain quadratic way.
size_t lcsLength(const std::vector<int> &a, const std::vector<int> &b)
{
    // A single rolling row keeps memory at O(|b|). `up` saves row[j] before it is overwritten and
    // becomes the next diagonal. Trace for a = {1,2} and b = {2,1}: after x = 1 the row is
    // {0,0,1}, after x = 2 it is {0,1,1}, so the length is 1.
    std::vector<size_t> row(b.size() + 1);
    for (int x : a) {
        size_t diag = 0;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            row[j] = x == b[j - 1] ? diag + 1 : std::max(row[j], row[j - 1]);
            diag = up;
        }
    }
    return row[b.size()];
}

TEST(DictationCheck, CommonWordsAreALongestCommonSubsequence)
{
    std::mt19937 rng(11);
    // Each round uses an alphabet of 2 to 9 values and an `a` of up to 59 values. Every fourth
    // round `b` is unrelated. Otherwise `b` copies `a`, and each value has a one in ten chance of
    // being dropped, replaced, or kept with a random value inserted after it.
    for (int round = 0; round < 300; ++round) {
        const int alphabet = 2 + int(rng() % 8);
        std::vector<int> a(rng() % 60), b;
        for (int &v : a)
            v = int(rng() % alphabet);
        // b: a edited here and there, or unrelated.
        if (round % 4 == 0) {
            b.resize(rng() % 60);
            for (int &v : b)
                v = int(rng() % alphabet);
        } else {
            for (int v : a) {
                const unsigned roll = rng() % 10;
                if (roll == 0)
                    continue;
                b.push_back(roll == 1 ? int(rng() % alphabet) : v);
                if (roll == 2)
                    b.push_back(int(rng() % alphabet));
            }
        }
        const auto common = lesson::commonWords(a, b);
        // A matching length alone could come from any common subsequence of that size. The loop
        // below also checks that each pair holds equal values and that both indices strictly
        // increase.
        ASSERT_EQ(common.size(), lcsLength(a, b)) << "round " << round;
        for (size_t k = 0; k < common.size(); ++k) {
            const auto [i, j] = common[k];
            ASSERT_EQ(a[size_t(i)], b[size_t(j)]);
            if (k > 0) {
                ASSERT_GT(i, common[k - 1].first);
                ASSERT_GT(j, common[k - 1].second);
            }
        }
    }
}

// These rows pin down folding. Words are lowercased and contractions expanded (won't becomes will
// not), while bare "n't" is kept and "'re" becomes "re". Outer curly quotes are dropped but inner
// apostrophes stay. A comma is removed only before three digits, so 1,00 gives 1 and 0. Leading
// zeros go, and number words become digits ("a hundred and twenty" gives 120, but a lone "a"
// stays). Chinese is taken one character at a time, full-width text becomes plain, British
// spellings become American, and accents are removed, whether precomposed or combining. Voiced
// kana stay distinct.
TEST(DictationFold, WordsAndTheirFoldedForms)
{
    struct Row { QString text; QStringList keys; };
    const Row rows[] = {
        {"Don't STOP!", {"do", "not", "stop"}},
        {"‘quoted’ words", {"quoted", "words"}},
        {"o'clock rock'n'roll", {"o'clock", "rock'n'roll"}},
        {"3.5 and 1,000 and 1,00", {"3.5", "and", "1000", "and", "1", "0"}},
        {"007 ninety-nine 2000", {"7", "99", "2000"}},
        {"one two three", {"1", "2", "3"}},
        {"a hundred and twenty", {"120"}},
        {"a cat and one thousand", {"a", "cat", "and", "1000"}},
        {"老师，你好！", {"老", "师", "你", "好"}},
        {"Ｈｅｌｌｏ　ｗｏｒｌｄ", {"hello", "world"}},
        {"travelled to the centre", {"traveled", "to", "the", "center"}},
        {"won't they've we'll", {"will", "not", "they", "have", "we", "will"}},
        {"café naïve Crème BRÛLÉE", {"cafe", "naive", "creme", "brulee"}},
        {"cafe\u0301 Ｃａｆé", {"cafe", "cafe"}},
        {"がか パバ", {"が", "か", "パ", "バ"}},
        {"n't 're", {"n't", "re"}},
    };
    for (const Row &row : rows) {
        QStringList keys;
        for (const lesson::Word &w : lesson::foldedWords(row.text))
            keys << w.key;
        EXPECT_EQ(keys.join(u'|').toStdString(), row.keys.join(u'|').toStdString()) << row.text.toStdString();
    }
}

TEST(DictationFold, NearMisses)
{
    // Per these rows, a swap (teh/the), a dropped letter (hose/house) or an added letter
    // (houses/house) is near. An identical word is not near, nor are one-letter words (a/i) or
    // differing numbers (16/15). "chokolat" fails because "chocolate" has only nine letters.
    struct Row { QString typed, ref; bool near; };
    const Row rows[] = {
        {"teh", "the", true},        {"hose", "house", true},      {"houses", "house", true},
        {"mouse", "horse", false},   {"an", "a", true},            {"a", "i", false},
        {"16", "15", false},         {"recieve", "receive", true}, {"acomodation", "accommodation", true},
        {"acomodatoin", "accommodation", false}, {"house", "house", false},
        // Two edits are near only in a word of ten letters or more.
        {"chokolat", "chocolate", false}, {"litratur", "literature", true},
    };
    for (const Row &row : rows)
        EXPECT_EQ(lesson::nearMiss(row.typed, row.ref), row.near) << row.typed.toStdString() << " " << row.ref.toStdString();
}

// These rows fix where a full stop ends a sentence. Stops after titles, single initials, decimals,
// "No." before a number, and "a.m." or "etc." before a lowercase word do not split. "Plan A." and
// "U.S." before a new sentence do split. A closing quote stays with its sentence, line breaks also
// split, and pieces without words are dropped.
TEST(DictationReference, PlainTextSplitIntoSentences)
{
    struct Row { QString text; QStringList want; };
    const Row rows[] = {
        {"Hello there. How are you? Fine!", {"Hello there.", "How are you?", "Fine!"}},
        {"第一句。第二句！第三句？", {"第一句。", "第二句！", "第三句？"}},
        {"No stop here\nbut a line break\r\n\r\nand a blank line", {"No stop here", "but a line break", "and a blank line"}},
        {"He said \"Stop!\" Then he left.", {"He said \"Stop!\"", "Then he left."}},
        {"Mr. Smith paid 3.5 dollars. J. K. Rowling wrote it.", {"Mr. Smith paid 3.5 dollars.", "J. K. Rowling wrote it."}},
        {"Wait... What?! No. Room No. 5.", {"Wait...", "What?!", "No.", "Room No. 5."}},
        {"So do I. Then we left.", {"So do I.", "Then we left."}},
        {"Plan A. It worked. I got an A. My mum smiled.", {"Plan A.", "It worked.", "I got an A.", "My mum smiled."}},
        {"Meet at 5 p.m. Bring food.", {"Meet at 5 p.m.", "Bring food."}},
        {"We start at 9 a.m. and stop at noon. Bring pens, paper, etc. and food.",
         {"We start at 9 a.m. and stop at noon.", "Bring pens, paper, etc. and food."}},
        {"Bring pens, paper, etc. We eat at one.", {"Bring pens, paper, etc.", "We eat at one."}},
        {"Fruit, e.g. Apples, i.e. Food. Dr. Brown met Mrs. Green.", {"Fruit, e.g. Apples, i.e. Food.", "Dr. Brown met Mrs. Green."}},
        {"John F. Kennedy and the U.S. Army. She lives in the U.S. Her son too.",
         {"John F. Kennedy and the U.S. Army.", "She lives in the U.S.", "Her son too."}},
        {"  \n . \n -- \n", {}},
        {"", {}},
    };
    for (const Row &row : rows) {
        QStringList got;
        for (const QString &s : lesson::splitSentences(row.text))
            got << s;
        // Joining with '|' compares each split as one string, so a failure prints the whole list
        // at once.
        EXPECT_EQ(got.join(u'|').toStdString(), row.want.join(u'|').toStdString()) << row.text.toStdString();
    }
}

}  // namespace
