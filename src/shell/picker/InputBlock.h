#pragma once

#include <QObject>

// While it lives, the application takes no input from the user: clicks,
// keys, wheel, drops, context menus and the window manager's close requests
// are dropped, as for windows under a modal dialog. Everything else (timers,
// repaints, sound, calls from the session bus) goes on. UI thread only.
class InputBlock : public QObject
{
public:
    InputBlock();
    ~InputBlock() override;
    InputBlock(const InputBlock &) = delete;
    InputBlock &operator=(const InputBlock &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
};
