#pragma once
// Dialogs nobody sits at: every question gets the same answer, every chooser is cancelled, there
// is no printer. Header-only, for benchmarks and fuzz targets as well as tests.
#include "core/Dialogs.h"
#include <QPrinter>
#include <QStringList>

class NoDialogs : public Dialogs {
public:
    MsgAnswer answer = MsgAnswer::No;
    QStringList errors, notices;

    MsgAnswer question(const QString &, MsgButtons) override { return answer; }
    void error(const QString &text) override { errors << text; }
    void notice(const QString &text) override { notices << text; }
    std::optional<QString> fileDialog(bool, const QString &, const QString &) override { return std::nullopt; }
    QString browseFolder(const QString &) override { return QString(); }
    std::optional<FontRecord> chooseFont(const FontRecord &) override { return std::nullopt; }
    std::unique_ptr<QPrinter> defaultPrinter() override { return nullptr; }
    bool openUrl(const QUrl &) override { return false; }
};
