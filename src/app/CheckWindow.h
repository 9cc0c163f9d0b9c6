#pragma once
// 批改结果: the result of a dictation check, sentence by sentence. Non-modal; a click on a
// sentence asks for it to be looped, Ctrl+C copies the result as plain text.
#include "lesson/Check.h"

#include <QWidget>
#include <vector>

class QLabel;
class QTextEdit;

class CheckWindow : public QWidget {
    Q_OBJECT
public:
    explicit CheckWindow(QWidget *parent = nullptr);

    void show(lesson::CheckResult result);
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
    bool placed_ = false;
};
