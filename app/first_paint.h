#pragma once
// The moment a window's first frame is on the X server, for bench/run_startup_x.sh: with
// TABEL_MARK_FIRST_PAINT=1 the program prints it (microseconds since the epoch) on stdout. The
// real program and the minimal window it is compared with both time themselves with this.
// Header only, so the minimal window links Qt's widgets and nothing of the program.

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdio>

class FirstPaintMark : public QObject
{
public:
    // Null unless TABEL_MARK_FIRST_PAINT=1: without it the program pays one getenv.
    static FirstPaintMark *installIfAsked(const char *windowName)
    {
        if (qgetenv("TABEL_MARK_FIRST_PAINT") != "1")
            return nullptr;
        auto *mark = new FirstPaintMark(windowName);
        QCoreApplication::instance()->installEventFilter(mark);
        return mark;
    }

    // Lets events run until the mark is printed.
    void waitForPaint()
    {
        while (!m_done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    // An exposure of the window is painted and flushed to the server while its event is
    // handled: the event is handed on here, and the moment taken once it returns, when it
    // painted the named window.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (m_done)
            return false;
        if (e->type() == QEvent::Paint) {
            const auto *w = qobject_cast<QWidget *>(o);
            if (w && w->window()->objectName() == QLatin1String(m_windowName))
                m_painted = true;
            return false;
        }
        if (e->type() != QEvent::Expose || m_inExpose || !qobject_cast<QWindow *>(o))
            return false;
        m_inExpose = true;
        QCoreApplication::sendEvent(o, e);
        m_inExpose = false;
        if (m_painted) {
            m_done = true;
            const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::system_clock::now().time_since_epoch());
            std::printf("%lld\n", static_cast<long long>(us.count()));
            std::fflush(stdout);
        }
        return true;
    }

private:
    explicit FirstPaintMark(const char *windowName)
        : m_windowName(windowName)
    {
    }
    const char *m_windowName;
    bool m_painted = false;
    bool m_inExpose = false;
    bool m_done = false;
};
