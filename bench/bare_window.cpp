// The baseline of bench_window_start: a Qt Widgets program that shows one empty window.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("leer"));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
