// The desktop client: the phone's 320 x 480 point screen in a window.
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QX"));
    QApplication::setOrganizationName(QStringLiteral("QX"));
    fnd::paths::initFromArguments(QApplication::arguments());
    fnd::installLogSinks();

    QLabel window(QStringLiteral("QX"));
    window.setAlignment(Qt::AlignCenter);
    window.setFixedSize(320, 480);
    window.setWindowTitle(QStringLiteral("QX"));
    window.show();
    return QApplication::exec();
}
