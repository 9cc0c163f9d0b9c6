#include "app/StatusLabel.h"

#include <QFont>
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

// Whatever the label is given and however it was resized in between, it ends up sized as
// setText + adjustSize would leave it: skipping the layout must never leave a stale size.
TEST(StatusLabel, AlwaysFitsItsTextWhenOnlySomeChangesAreLaidOut)
{
    for (const char *family : {"DejaVu Sans", "Liberation Serif", "WenQuanYi Micro Hei"}) {
        StatusLine label;
        label.setFont(QFont(QString::fromLatin1(family), 9));
        const struct {
            const char16_t *text;
            bool resizeFirst;   // something else resizes the label before this change
        } steps[] = {
            {u"复读区间: 00:10.000-00:14.000    播放时间: 00:10.020/01:00.000", false},
            {u"复读区间: 00:10.000-00:14.000    播放时间: 00:10.041/01:00.000", false},   // digits only
            {u"复读区间: 00:10.000-00:14.000    播放时间: 00:11.111/01:00.000", false},
            {u"复读区间: 00:10.000-00:14.000    播放时间: 00:11.111/01:00.000", false},   // unchanged
            {u"复读区间: 00:10.000-00:14.000    播放时间: 00:11.131/01:00.000", true},
            {u"复读区间: 00:10.000-00:14.000    播放时间: 100:11.131/01:00.000", false},  // longer
            {u"复读区间: 00:10.000-00:14.000    播放时间: 00:1-.131/01:00.000", false},   // digit to sign
            {u"复读区间: 00:10.000-00:14.000    播放时间: 00:19.131/01:00.000", false},
        };
        for (const auto &s : steps) {
            const QString text = QString::fromUtf16(s.text);
            if (s.resizeFirst)
                label.resize(label.width() + 40, label.height() + 3);
            label.showText(text);
            EXPECT_EQ(label.text(), text) << family;
            EXPECT_EQ(label.size(), label.sizeHint()) << family << " " << qPrintable(text);
        }
    }
}

// The status line draws its characters itself from where they were laid out; it must look
// exactly like a plain label with the same text, after any mix of full and digit-only changes.
TEST(StatusLine, PaintsTheSamePixelsAsAPlainLabel)
{
    for (const char *family : {"Liberation Sans", "DejaVu Sans", "WenQuanYi Micro Hei"}) {
        QFont font(QString::fromLatin1(family));
        font.setPointSizeF(10.5);
        font.setKerning(false);
        StatusLine line;
        line.setFont(font);
        for (const char16_t *t : {u"复读区间: 00:10.000-00:14.000    播放时间: 00:10.020/01:00.000",
                                  u"复读区间: 00:10.000-00:14.000    播放时间: 00:10.041/01:00.000",
                                  u"复读区间: 00:10.000-00:14.000    播放时间: 00:13.999/01:00.000",
                                  u"复读区间: --:--.----00:14.000    播放时间: 00:13.999/01:00.000"}) {
            const QString text = QString::fromUtf16(t);
            line.showText(text);
            QLabel plain(text);
            plain.setFont(font);
            plain.resize(line.size());
            const QImage a = line.grab().toImage(), b = plain.grab().toImage();
            ASSERT_EQ(a.size(), b.size()) << family;
            EXPECT_TRUE(a == b) << family << " " << qPrintable(text);
        }
    }
}
