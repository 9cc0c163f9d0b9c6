/*
 * Keeps a process-wide list of path and encoding pairs, oldest first, behind one mutex. The list
 * is read from the memory file on the first lookup or store after rememberEncodingsIn sets the
 * file and clears the list. A lookup scans from newest to oldest. A store drops any earlier entry
 * for the same absolute path, appends the new one, trims the oldest past kMaxFiles and rewrites
 * the whole file through QSaveFile.
 */
#include "codec/EncodingMemory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <utility>
#include <vector>

namespace codec {

namespace {

constexpr int kMaxFiles = 500;

struct Memory {
    QMutex mutex;
    QString file;
    bool loaded = false;
    std::vector<std::pair<QString, Encoding>> choices;   // oldest first
};

Memory &memory()
{
    static Memory m;
    return m;
}

QString keyOf(const QString &path) { return QFileInfo(path).absoluteFilePath(); }

void load(Memory &m)
{
    // Set before the file is opened, so a missing or unreadable file counts as loaded with no
    // choices and is not tried again on each call.
    m.loaded = true;
    m.choices.clear();
    QFile f(m.file);
    if (m.file.isEmpty() || !f.open(QIODevice::ReadOnly))
        return;
    const QByteArray all = f.read(4 * 1024 * 1024);
    for (const QByteArray &line : all.split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        // Skips lines with no tab and lines whose name before the tab is empty.
        if (tab <= 0)
            continue;
        const auto enc = fromName(QString::fromUtf8(line.first(tab)));
        const QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(line.sliced(tab + 1).trimmed()));
        if (enc && !path.isEmpty())
            m.choices.emplace_back(path, *enc);
    }
}

bool save(const Memory &m)
{
    if (m.file.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(m.file).absolutePath());
    QByteArray out;
    for (const auto &[path, enc] : m.choices)
        out += name(enc).toUtf8() + '\t' + path.toUtf8().toPercentEncoding("/ !$&'()*+,;=:@~[]") + '\n';
    QSaveFile f(m.file);
    return f.open(QIODevice::WriteOnly) && f.write(out) == out.size() && f.commit();
}

}  // namespace

void rememberEncodingsIn(const QString &memoryFile)
{
    Memory &m = memory();
    const QMutexLocker lock(&m.mutex);
    m.file = memoryFile;
    m.loaded = false;
    m.choices.clear();
}

std::optional<Encoding> rememberedEncoding(const QString &path)
{
    Memory &m = memory();
    const QMutexLocker lock(&m.mutex);
    if (!m.loaded)
        load(m);
    const QString key = keyOf(path);
    for (auto it = m.choices.rbegin(); it != m.choices.rend(); ++it)
        if (it->first == key)
            return it->second;
    return std::nullopt;
}

bool rememberEncoding(const QString &path, Encoding enc)
{
    Memory &m = memory();
    const QMutexLocker lock(&m.mutex);
    if (!m.loaded)
        load(m);
    const QString key = keyOf(path);
    std::erase_if(m.choices, [&key](const auto &c) { return c.first == key; });
    m.choices.emplace_back(key, family(enc));
    // With 501 entries, the first one is erased, leaving the newest 500.
    if (m.choices.size() > std::size_t(kMaxFiles))
        m.choices.erase(m.choices.begin(), m.choices.end() - kMaxFiles);
    return save(m);
}

}  // namespace codec
