// The text pane round trip: paneText(setPaneText(t)) is t with its line breaks as CR LF (a lone
// LF kept), for any UTF-16 text; and a text already in that form comes back unchanged.
#include "FuzzSupport.h"
#include "TextModel.h"
#include "text/TextFiles.h"

#include <QPlainTextEdit>

namespace {
QPlainTextEdit *box;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initQt();
    box = new QPlainTextEdit;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Raw UTF-16 code units, so lone surrogates and every control character come in too.
    const QString t(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
    text::setPaneText(*box, t);
    const QString got = text::paneText(*box);
    const QString want = fuzz::paneModel(t);
    fuzz::check(got == want, "paneText(setPaneText(t))",
                QStringLiteral("in:   %1\ngot:  %2\nwant: %3").arg(fuzz::dump(t), fuzz::dump(got), fuzz::dump(want)));
    text::setPaneText(*box, got);
    const QString again = text::paneText(*box);
    fuzz::check(again == got, "a pane text survives another round trip",
                QStringLiteral("in:   %1\ngot:  %2").arg(fuzz::dump(got), fuzz::dump(again)));
    return 0;
}
