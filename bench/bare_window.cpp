// A plain frameless Qt Widgets window and nothing else: the floor that the figure's CPU,
// memory and start-up time are compared against. Optional arguments: width height.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("bare_window"));
    const int width = argc > 2 ? QString::fromLocal8Bit(argv[1]).toInt() : 158;
    const int height = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 374;
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("bare_window"));
    window.resize(width > 0 ? width : 158, height > 0 ? height : 374);
    window.show();
    return QApplication::exec();
}
