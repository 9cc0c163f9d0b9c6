#pragma once
// A picture stretched to the control's size that reports mouse presses in pixels.
#include <QPixmap>
#include <QWidget>

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr) : QWidget(parent) {}
    void setPicture(const QPixmap &pm) { pic = pm; update(); }
    const QPixmap &picture() const { return pic; }

signals:
    void pressed(int xPx, Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    QPixmap pic;
};
