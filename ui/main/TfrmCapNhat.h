#pragma once

#include <QLocale>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The small window shown while the start-up update runs, before the main
// window appears: says that results are being updated and how many days are
// done out of how many, with a button that ends the wait at once. It only
// shows and asks; the wait that owns it decides what ending means (cancel the
// update, then load what is stored) and closes it when the wait is over.
class TfrmCapNhat : public QWidget {
    Q_OBJECT
public:
    explicit TfrmCapNhat(const QLocale& locale = QLocale(), QWidget* parent = nullptr);

    // A progress report of the update: processed days of total; total 0
    // while the missing days are still being found.
    void setProgress(int processed, int total);
    // The wait is ending: the button has done its part.
    void setStopping();

    QString statusText() const;

signals:
    // The button, or closing the window: end the wait now.
    void skipRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void requestSkip();

    QLocale m_locale;
    QLabel* m_lblCapNhat = nullptr;
    QLabel* m_lblTienDo = nullptr;
    QProgressBar* m_pbCapNhat = nullptr;
    QLabel* m_lblGhiChu = nullptr;
    QPushButton* m_btnBoQua = nullptr;
    bool m_skipRequested = false;
};
