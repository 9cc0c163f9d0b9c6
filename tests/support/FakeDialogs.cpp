/*
 * Each dialog call first records what it was asked, then takes the front of its script. An empty
 * script gives the declining or cancelling answer.
 */
#include "support/FakeDialogs.h"

#include <QPrinter>
#include <gtest/gtest.h>

MsgAnswer FakeDialogs::question(const QString &text, MsgButtons buttons)
{
    questions.push_back({text, buttons});
    // With an empty script the answer is No. Under scriptedOnly the test is also marked failed,
    // but the call still returns normally.
    if (answers.empty()) {
        if (scriptedOnly)
            ADD_FAILURE() << "unscripted question: " << text.toStdString();
        return MsgAnswer::No;
    }
    MsgAnswer a = answers.front();
    answers.pop_front();
    return a;
}

std::optional<QString> FakeDialogs::fileDialog(bool save, const QString &qtFilter, const QString &fileName)
{
    fileAsks.push_back({save, qtFilter, fileName});
    // An entry may itself be nullopt, so a scripted cancel and an exhausted script look the same
    // to the caller.
    if (files.empty())
        return std::nullopt;
    auto f = files.front();
    files.pop_front();
    return f;
}

QString FakeDialogs::browseFolder(const QString &title)
{
    folderTitles << title;
    if (folders.empty())
        return {};
    QString f = folders.front();
    folders.pop_front();
    return f;
}

std::optional<FontRecord> FakeDialogs::chooseFont(const FontRecord &in)
{
    fontAsks.push_back(in);
    if (fonts.empty())
        return std::nullopt;
    auto f = fonts.front();
    fonts.pop_front();
    return f;
}

std::unique_ptr<QPrinter> FakeDialogs::defaultPrinter()
{
    // Without a factory there is no printer, and callers get null.
    return printerFactory ? printerFactory() : nullptr;
}
