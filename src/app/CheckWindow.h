#pragma once
// 批改结果: the result of a dictation check, sentence by sentence. Non-modal; a click on a
// sentence asks for it to be looped, Ctrl+C copies the result as plain text.
#include "lesson/Check.h"

#include <QWidget>
#include <vector>

class QLabel;
class QTextEdit;
class QTimer;

class CheckWindow : public QWidget {
    Q_OBJECT
public:
    explicit CheckWindow(QWidget *parent = nullptr);

    void show(lesson::CheckResult result);
    // A check on its way: 正在批改… until its result is shown.
    void showChecking();
    // A check on its way, or its result not yet wholly shown: a long one is shown a few sentences
    // at a time, so the window (and the player's tick) never waits on it.
    bool isChecking() const { return checking_ || shown_ < result_.sentences.size(); }
    // How the reference's sentences stand to the recording: each plainly heard (a click loops it),
    // matched by their lengths only (a click loops the best match; notes approximate), or not
    // heard at all (no click).
    enum class Match { Sure, Approximate, None };
    void setMatch(Match m);
    Match match() const { return match_; }
    QString hint() const;
    const lesson::CheckResult &result() const { return result_; }
    // A line under the result (why a click could not loop a sentence); empty hides it.
    void setNotice(const QString &text);
    QString notice() const;
    // The result as Ctrl+C copies it.
    QString plainText() const { return lesson::plainText(result_); }
    // The rich text shown for one sentence (tests look at its colours).
    static QString sentenceHtml(const lesson::SentenceMarks &s);

signals:
    // source: the sentence's index in the reference checked against.
    void sentenceClicked(int source);

protected:
    bool eventFilter(QObject *obj, QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    lesson::CheckResult result_;
    QLabel *summary_ = nullptr;
    QTextEdit *text_ = nullptr;
    QLabel *notice_ = nullptr;
    QLabel *hint_ = nullptr;
    Match match_ = Match::Sure;
    bool checking_ = false;
    std::size_t shown_ = 0;   // sentences of the result in the text so far
    std::size_t mark_ = 0;    // ... and words of the next one
    QTimer *fill_ = nullptr;
    void fillSome();
    bool placed_ = false;
};
