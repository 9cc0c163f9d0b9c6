#include "text/EncodingChoice.h"

#include "codec/EncodingMemory.h"
#include "core/Dialogs.h"
#include "text/TextFiles.h"

#include <QDir>

namespace text {

std::optional<codec::Encoding> encodingInUse(const AppCtx &c)
{
    if (!c.st.HasTxt || c.st.TxtPath.isEmpty())
        return std::nullopt;
    return codec::family(c.st.txtForm.encoding);
}

bool readAgainAs(AppCtx &c, codec::Encoding enc)
{
    if (!c.st.HasTxt || c.st.TxtPath.isEmpty() || !offerSave(c, QStringLiteral("Txt文本|*.txt")))
        return false;
    // The save offered may have bound the pane to another file: that one is read.
    const QString path = c.st.TxtPath;
    QString why;
    if (!bindTextFile(c, path, why, enc)) {
        c.dlg.error(QStringLiteral("无法读取文件 %1：%2").arg(QDir::toNativeSeparators(path), why));
        return false;
    }
    // Unwritable memory costs only the next run's choice; this run keeps it.
    codec::rememberEncoding(path, enc);
    return true;
}

QString assumedEncodingHint(const TextFileForm &form)
{
    if (form.sure)
        return {};
    return QStringLiteral("编码未能确定，已按 %1 读取（乱码可在 练习 → 文字编码 改选）")
        .arg(codec::name(codec::family(form.encoding)));
}

}  // namespace text
