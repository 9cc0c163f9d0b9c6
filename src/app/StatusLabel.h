#pragma once
// The status line is rewritten on every tick while playing; only its digits move.
#include <QFont>
#include <QLabel>
#include <QList>
#include <QRawFont>
#include <array>

class QString;

// The status line's label. While only digits change it repaints just the changed characters,
// drawing each from the places its text was laid out at, instead of laying the whole line out
// again on every tick. Looks the same as a plain label with the same text.
class StatusLine : public QLabel {
public:
    using QLabel::QLabel;

    // Shows text sized to fit it, as setText + adjustSize would, but skips the text layout of
    // adjustSize when the size cannot have changed: the new text differs from the shown one
    // only in digits, the font gives every digit the same advance and kerns none of them with
    // its neighbours, and the label still has the size this function last fitted it to.
    void showText(const QString &text);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    // What a font lets a digit change without changing the text's width: whether every digit
    // has one advance with no kerning between digits, and which of the line's other characters
    // sit beside a digit without kerning.
    struct DigitMetrics {
        bool tabular = false;
        QString plainNeighbours;
    };
    // For the label's font, measured once per font.
    const DigitMetrics &digitMetrics();
    void layOut(const QString &text);
    bool laidOut() const { return charX_.size() == text().size() + 1; }

    QSize fitted_;             // the size showText last fitted the label to; invalid: none
    QList<qreal> charX_;       // where each character of the shown text starts, and its end
    qreal ascent_ = 0, lineHeight_ = 0;
    QFont laidOutFont_;        // the font the places were measured in
    DigitMetrics digits_;
    QFont digitsFor_;
    bool digitsKnown_ = false;
    // The font's own glyph for each ASCII character (0: none), so a repaint of a few digits
    // draws glyphs and shapes no text.
    quint32 asciiGlyph(char16_t c);
    QRawFont raw_;
    QFont rawFor_;
    bool rawKnown_ = false;
    std::array<qint64, 128> glyphs_{};   // -1: not asked yet
};
