#pragma once
// Dialogs with nobody at them: every question is cancelled, every dialog closed unanswered, and
// what the user would have been told is kept. For code that runs without a user (benchmarks,
// fuzzing the text commands).
#include "core/Dialogs.h"

#include <QPrinter>
#include <QStringList>

class NoDialogs : public Dialogs {
public:
    QStringList errors, notices;

    MsgAnswer question(const QString &, MsgButtons) override { return MsgAnswer::Cancel; }
    void error(const QString &text) override { errors << text; }
    void notice(const QString &text) override { notices << text; }
    std::optional<QString> fileDialog(bool, const QString &, const QString &) override { return std::nullopt; }
    QString browseFolder(const QString &) override { return QString(); }
    std::optional<FontRecord> chooseFont(const FontRecord &) override { return std::nullopt; }
    std::unique_ptr<QPrinter> defaultPrinter() override { return nullptr; }
    bool openUrl(const QUrl &) override { return false; }
};
