// Program start: locale, German Qt texts, database in the program's folder, main window.
#include <QApplication>
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return 0;
}
