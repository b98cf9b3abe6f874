// Looks at a window on the X server: where its black picture is, and what is drawn in it.
// Usage: picture_probe <window id> [file.png]. Prints
// "box=x,y,w,h white=N other=N contact=N hash=H" (contact: lines drawn in the machine's way).
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QVector>
#include <QtGlobal>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: picture_probe <window id> [file.png]\n");
        return 2;
    }
    bool ok = false;
    const WId window = QByteArray(argv[1]).toULongLong(&ok, 0);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!ok || !screen) return 2;
    const QImage shot = screen->grabWindow(window).toImage().convertToFormat(QImage::Format_RGB32);
    if (argc > 2) shot.save(QString::fromLocal8Bit(argv[2]));

    // The picture is the one large black area of the window: the rows and columns that are
    // more than half black (text and thin lines elsewhere never are).
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    QVector<int> rowBlack(shot.height()), colBlack(shot.width());
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) == black) {
                ++rowBlack[y];
                ++colBlack[x];
            }
    const auto span = [](const QVector<int>& counts, int across, int& first, int& last) {
        first = -1;
        last = -1;
        for (int i = 0; i < counts.size(); ++i)
            if (2 * counts[i] > across) {
                if (first < 0) first = i;
                last = i;
            }
    };
    int left, right, top, bottom;
    span(colBlack, shot.height(), left, right);
    span(rowBlack, shot.width(), top, bottom);
    if (left < 0 || top < 0) {
        std::printf("box=none white=0 other=0 contact=0 hash=0\n");
        return 0;
    }
    // Count white (the model's lines) and coloured pixels (axes, outline) in the picture.
    long whites = 0, others = 0, contacts = 0;
    const QImage inside = shot.copy(left, top, right - left + 1, bottom - top + 1);
    for (int y = 0; y < inside.height(); ++y)
        for (int x = 0; x < inside.width(); ++x) {
            const QRgb p = inside.pixel(x, y);
            if (p == white)
                ++whites;
            else if (p != black)
                ++others;
            if (p == qRgb(255, 64, 64)) ++contacts; // the pen of lines inside the machine
        }
    const QByteArray bytes(reinterpret_cast<const char*>(inside.constBits()),
                           static_cast<qsizetype>(inside.sizeInBytes()));
    std::printf("box=%d,%d,%d,%d white=%ld other=%ld contact=%ld hash=%zx\n", left, top,
                right - left + 1, bottom - top + 1, whites, others, contacts,
                static_cast<size_t>(qHash(bytes)));
    return 0;
}
