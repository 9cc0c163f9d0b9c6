#pragma once
// The status line is rewritten on every tick while playing; only its digits move.
#include <QFont>
#include <QLabel>
#include <QRawFont>
#include <array>

class QString;

// The status line's label. While only digits change it repaints just the changed characters,
// drawing each from the places its text was laid out at, instead of laying the whole line out
// again on every tick. Looks the same as a plain label with the same text.
class StatusLine : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    // The font's own glyph for each ASCII character (0: none), so a repaint of a few digits
    // draws glyphs and shapes no text.
    quint32 asciiGlyph(char16_t c);
    QRawFont raw_;
    QFont rawFor_;
    bool rawKnown_ = false;
    std::array<qint64, 128> glyphs_{};   // -1: not asked yet
};

// Shows text on the label sized to fit it, as setText + adjustSize would, but skips the text
// layout of adjustSize when the size cannot have changed: the new text differs from the shown
// one only in digits, the label's font gives every digit the same advance and kerns none of
// them with its neighbours, and the label still has the size this function last fitted it to.
void showStatusText(QLabel &label, const QString &text);
