#include "frmMain.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora Player"));
    QApplication::setOrganizationName(QStringLiteral("Velmora"));

    frmMain window;
    window.Form_Load(); // may ask for the installation folder before the window shows
    // The layout places the client area 2235 twips from the left and 2085 from the top.
    window.move(2235 / frmMain::kTwipsPerPixel, 2085 / frmMain::kTwipsPerPixel - 1);
    window.show();
    return app.exec();
}
