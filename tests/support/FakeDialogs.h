#pragma once
// Dialogs that answer from a script and record what was asked.
#include "core/Dialogs.h"
#include <QStringList>
#include <deque>
#include <functional>

class FakeDialogs : public Dialogs {
public:
    struct Question { QString text; MsgButtons buttons; };
    struct FileAsk { bool save; QString filter; QString fileName; };

    // Scripts, consumed front first. An empty script answers No / cancels.
    std::deque<MsgAnswer> answers;
    // Set: a question the script has no answer for fails the test instead.
    bool scriptedOnly = false;
    std::deque<std::optional<QString>> files;   // nullopt: the user cancels
    std::deque<QString> folders;
    std::deque<std::optional<FontRecord>> fonts;
    // Makes the printer (e.g. a QPrinter writing a PDF); null: no printer.
    std::function<std::unique_ptr<QPrinter>()> printerFactory;
    bool openUrlResult = true;

    // Records.
    std::vector<Question> questions;
    QStringList errors;
    QStringList notices;
    std::vector<FileAsk> fileAsks;
    QStringList folderTitles;
    std::vector<FontRecord> fontAsks;
    std::vector<QUrl> openedUrls;

    MsgAnswer question(const QString &text, MsgButtons buttons) override;
    void error(const QString &text) override { errors << text; }
    void notice(const QString &text) override { notices << text; }
    std::optional<QString> fileDialog(bool save, const QString &qtFilter, const QString &fileName) override;
    QString browseFolder(const QString &title) override;
    std::optional<FontRecord> chooseFont(const FontRecord &in) override;
    std::unique_ptr<QPrinter> defaultPrinter() override;
    bool openUrl(const QUrl &url) override { openedUrls.push_back(url); return openUrlResult; }
};
