// The Exit command: one question, then the program ends at once or runs on.
#include "core/Dialogs.h"
#include "app/Form1.h"
#include "text/TextFiles.h"

bool Exit(AppCtx &c)
{
    if (!text::hasUnsavedChanges(c))
        return c.dlg.question(QStringLiteral("确认退出？"), MsgButtons::YesNo) == MsgAnswer::Yes;
    switch (text::AskSave(c, QStringLiteral("Txt文本|*.txt"))) {
    case text::AskResult::Saved:
    case text::AskResult::Discard:
        return true;
    case text::AskResult::SaveDialogEmpty:
    case text::AskResult::Cancel:
        break;
    }
    return false;
}
