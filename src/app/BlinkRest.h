#pragma once
// The text cursor stops blinking after 5 s without input (desktop toolkits stop it after a while too), so a
// window left open beside the learner's work does not wake up twice a second for it. Any key
// or click brings the blinking back.
#include <QObject>
#include <QTimer>

class BlinkRest : public QObject {
public:
    explicit BlinkRest(QObject *parent, int restAfterMs = 5000);
    ~BlinkRest() override;

    // Called for every key or mouse press the application sees.
    void input();
    bool resting() const { return resting_; }

private:
    void rest();

    QTimer timer_;
    int flashMs_;
    bool resting_ = false;
};
