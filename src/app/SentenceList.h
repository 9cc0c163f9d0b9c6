#pragma once
// The sentence list (句子列表): a window of our own beside the main window, one row a sentence:
// its number, start time, text and, in smaller grey type, its translation. The sentence being
// heard is highlighted and kept in view; a click on a row asks for that sentence to be looped.
// Rows are painted by one delegate over a list model, all of one height, so a list of ten
// thousand opens as fast as one of ten.
#include "lesson/Transcript.h"

#include <QAbstractListModel>
#include <QHash>
#include <QWidget>

class QListView;

class SentenceListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { StartRole = Qt::UserRole + 1, EndRole, TranslationRole, NoteRole, HeardRole };

    using QAbstractListModel::QAbstractListModel;

    void setLines(lesson::Transcript lines);
    const lesson::Transcript &lines() const { return lines_; }
    bool hasTranslations() const { return translations_; }
    bool hasTexts() const { return texts_; }
    bool hasNotes() const { return !notes_.isEmpty(); }
    void setHeard(int row);
    int heard() const { return heard_; }
    void setNote(int row, const QString &note);
    void clearNotes();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    lesson::Transcript lines_;
    QHash<int, QString> notes_;
    bool translations_ = false, texts_ = false;
    int heard_ = -1;
};

class SentenceList : public QWidget {
    Q_OBJECT
public:
    // A window of its own (parent: the main window, which it closes with).
    explicit SentenceList(QWidget *parent = nullptr);

    // The sentences shown: a transcript's lines, or the pause-found sentences (no text).
    void setLines(lesson::Transcript lines);
    // The row of the sentence being heard, -1 for none: highlighted and scrolled into view.
    void setHeard(int row);
    int heard() const { return model_->heard(); }
    // A short text shown at the end of a row (an accuracy, a mark); empty removes it.
    void setLineNote(int row, const QString &note) { model_->setNote(row, note); }
    void clearNotes() { model_->clearNotes(); }

    SentenceListModel &model() { return *model_; }
    QListView *view() const { return view_; }

signals:
    // The learner chose this row (a click, or Enter on it).
    void lineChosen(int row);

protected:
    bool eventFilter(QObject *obj, QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    SentenceListModel *model_;
    QListView *view_;
    bool placed_ = false;
};
