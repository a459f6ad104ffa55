#pragma once

// Answers the next modal dialog from inside its own event loop: `act` runs
// on it once it is up. A dialog still open after a few seconds is rejected
// and the test fails, so a test never hangs on a dialog.

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

template <class D> class ModalDriver
{
public:
    explicit ModalDriver(std::function<void(D *)> act)
    {
        m_act.setSingleShot(true);
        m_act.setInterval(0);
        QObject::connect(&m_act, &QTimer::timeout, [this, act] {
            auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget());
            if (!dialog) {
                if (++m_tries < 200) // the dialog may not be up on the first pass
                    m_act.start(10);
                return;
            }
            act(dialog);
        });
        m_act.start();
        m_guard.setSingleShot(true);
        QObject::connect(&m_guard, &QTimer::timeout, [] {
            if (auto *open = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "a dialog was left open";
                open->reject();
            }
        });
        m_guard.start(5000);
    }

private:
    QTimer m_act, m_guard;
    int m_tries = 0;
};
