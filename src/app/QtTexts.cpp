#include "app/QtTexts.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>
#include <cstring>

namespace {

// Texts Qt shows in our dialogs for which its zh_CN catalogue has no entry: the kind of an
// entry in the file dialog's detail view.
struct Entry {
    const char *context;
    const char *source;
    const char16_t *text;
};
constexpr Entry kOwnTexts[] = {
    {"QAbstractFileIconProvider", "Folder", u"文件夹"},
    {"QAbstractFileIconProvider", "Drive", u"驱动器"},
    {"QAbstractFileIconProvider", "Shortcut", u"快捷方式"},
    {"QAbstractFileIconProvider", "Unknown", u"未知"},
};

class OwnTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (!context || !sourceText)
            return {};
        for (const Entry &e : kOwnTexts)
            if (std::strcmp(e.context, context) == 0 && std::strcmp(e.source, sourceText) == 0)
                return QString::fromUtf16(e.text);
        return {};
    }
    bool isEmpty() const override { return false; }
};

}  // namespace

bool installChineseQtTexts(QCoreApplication &app, const QString &translations)
{
    // Qt's formats and the desktop's descriptions of file types (the file dialog's detail view)
    // follow the default locale. What the system's locale decides for the program itself (the
    // order of the folder list) asks QLocale::system().
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // Ours first: the translator installed last is asked first, and Qt's own words win where
    // both have one.
    QCoreApplication::installTranslator(new OwnTexts(&app));
    auto *qt = new QTranslator(&app);
    if (!qt->load(QStringLiteral("qtbase_zh_CN"), translations)) {
        delete qt;
        return false;
    }
    QCoreApplication::installTranslator(qt);
    return true;
}
