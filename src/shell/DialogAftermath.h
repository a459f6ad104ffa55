#pragma once

#include <QObject>

// Gives the memory of a closed dialog back to the system. The file dialog
// above all frees megabytes as it goes (its folder listing, its file system
// model and the thread that fills it, icons) that glibc would keep mapped;
// once a dialog has closed and the command it served has run, they are
// handed back. Watches the whole application; UI thread.
class DialogAftermath : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
};
