// Looks at a window on the X server the way a user does: saves its picture, finds a text on it
// and finds the entry field beside a label, so a run can click there without knowing the layout.
// Usage:
//   window_probe shot <window id> <file.png> [width height]  -> with a size: that much of the
//                                     screen from the window's corner, menus open over it too
//   window_probe text <window id> <text> [bold] [point size] [n]  -> "x y" centre of the nth match
//   window_probe lighttext <window id> <text> ...  -> the same for light text on a dark ground
//   window_probe field <window id> <label> [k]  -> "x y" centre of the kth field right of the label
//                                                  (k = 0: "x y x y ..." of all of them)
//   window_probe shows <window id> <x> <y> <text>  -> "x y" of the text inside the entry field
//                                                     at x y, so typed keys can be seen to land
//   window_probe count <window id> <r,g,b>  -> how many pixels have exactly that colour
// In place of a window id a picture file (.png) may be given: the same looks at a saved picture.
// Prints "none" and ends with 1 when nothing is found.
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QVector>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Mask {
    int width = 0;
    int height = 0;
    std::vector<char> dark;
    bool at(int x, int y) const { return dark[static_cast<size_t>(y * width + x)] != 0; }
};

// Ink is what is clearly darker than the background the text stands on (or lighter, for a
// light text on a dark ground).
bool inky(QRgb p, bool light = false) {
    return light ? qGray(p) >= 120 : qGray(p) < 120;
}

Mask inkOf(const QImage& image, bool light = false) {
    Mask mask;
    mask.width = image.width();
    mask.height = image.height();
    mask.dark.resize(static_cast<size_t>(mask.width * mask.height));
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            mask.dark[static_cast<size_t>(y * mask.width + x)] = inky(image.pixel(x, y), light);
    return mask;
}

// The text as the window's widgets draw it, cut down to its inked pixels.
Mask textMask(const QString& text, const QFont& font) {
    const QFontMetrics metrics(font);
    const QRect bounds = metrics.boundingRect(text).adjusted(-4, -4, 4, 4);
    QImage image(bounds.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(-bounds.left(), -bounds.top(), text);
    }
    const Mask full = inkOf(image);
    int left = full.width, right = -1, top = full.height, bottom = -1;
    for (int y = 0; y < full.height; ++y)
        for (int x = 0; x < full.width; ++x)
            if (full.at(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    Mask cut;
    if (right < 0) return cut;
    cut.width = right - left + 1;
    cut.height = bottom - top + 1;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            cut.dark.push_back(full.at(x, y));
    return cut;
}

struct Match {
    QRect place;
    long misses = 0;
};

// The places where the window shows the text, in reading order (top to bottom, left to right):
// those as close to the text as the best one, so a similar word elsewhere is not taken for it.
QVector<QRect> findText(const Mask& window, const Mask& text) {
    QVector<Match> found;
    if (text.width == 0) return {};
    const long inked = std::count(text.dark.begin(), text.dark.end(), 1);
    // Anti-aliased edges fall either side of the threshold: a few pixels may differ.
    const long allowed = std::max(2L, inked / 8);
    // Glyphs sit on fractions of a pixel, so a stroke may land one pixel aside: a pixel counts
    // as missed only when neither it nor its horizontal neighbours agree.
    const auto darkNear = [](const Mask& m, int x, int y) {
        for (int dx = -1; dx <= 1; ++dx)
            if (x + dx >= 0 && x + dx < m.width && m.at(x + dx, y)) return true;
        return false;
    };
    for (int y = 0; y + text.height <= window.height; ++y)
        for (int x = 0; x + text.width <= window.width; ++x) {
            long misses = 0;
            for (int ty = 0; ty < text.height && misses <= allowed; ++ty)
                for (int tx = 0; tx < text.width; ++tx) {
                    const bool want = text.at(tx, ty), got = window.at(x + tx, y + ty);
                    if (want == got) continue;
                    const bool near =
                        want ? darkNear(window, x + tx, y + ty) : darkNear(text, tx, ty);
                    if (!near && ++misses > allowed) break;
                }
            if (misses > allowed) continue;
            // Around the text there must be background, or it is part of a longer word.
            bool clear = true;
            for (int ty = -1; ty <= text.height && clear; ++ty)
                for (int tx : {-2, text.width + 1}) {
                    const int wx = x + tx, wy = y + ty;
                    if (wx >= 0 && wy >= 0 && wx < window.width && wy < window.height &&
                        window.at(wx, wy)) {
                        clear = false;
                        break;
                    }
                }
            if (!clear) continue;
            const QRect place(x, y, text.width, text.height);
            auto same = std::find_if(found.begin(), found.end(),
                                     [&](const Match& m) { return m.place.intersects(place); });
            if (same == found.end())
                found.append({place, misses});
            else if (misses < same->misses)
                *same = {place, misses};
        }
    long best = allowed;
    for (const Match& m : found)
        best = std::min(best, m.misses);
    QVector<QRect> places;
    for (const Match& m : found)
        if (m.misses <= best + 1) places.append(m.place);
    return places;
}

// White areas of entry-field size: the insides of text fields.
QVector<QRect> findFields(const QImage& shot) {
    const int w = shot.width(), h = shot.height();
    std::vector<char> seen(static_cast<size_t>(w * h), 0);
    const QRgb white = qRgb(255, 255, 255);
    QVector<QRect> fields;
    std::vector<QPoint> stack;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (seen[static_cast<size_t>(y * w + x)] || shot.pixel(x, y) != white) continue;
            int left = x, right = x, top = y, bottom = y;
            long count = 0;
            stack.assign(1, QPoint(x, y));
            seen[static_cast<size_t>(y * w + x)] = 1;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                ++count;
                left = std::min(left, p.x());
                right = std::max(right, p.x());
                top = std::min(top, p.y());
                bottom = std::max(bottom, p.y());
                const QPoint next[4] = {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1),
                                        p - QPoint(0, 1)};
                for (const QPoint& n : next) {
                    if (n.x() < 0 || n.y() < 0 || n.x() >= w || n.y() >= h) continue;
                    const size_t i = static_cast<size_t>(n.y() * w + n.x());
                    if (seen[i] || shot.pixel(n) != white) continue;
                    seen[i] = 1;
                    stack.push_back(n);
                }
            }
            const QRect box(QPoint(left, top), QPoint(right, bottom));
            if (box.height() >= 12 && box.height() <= 40 && box.width() >= 20 &&
                count * 10 >= static_cast<long>(box.width()) * box.height() * 6)
                fields.append(box);
        }
    return fields;
}

void printCentre(const QRect& r) {
    std::printf("%d %d\n", r.center().x(), r.center().y());
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: window_probe shot|text|field <window id or .png> ...\n");
        return 2;
    }
    const QByteArray command(argv[1]);
    // A picture file in place of a window: the guide's pictures are looked at the same way.
    QImage shot;
    if (QFileInfo(QString::fromLocal8Bit(argv[2])).isFile()) {
        shot = QImage(QString::fromLocal8Bit(argv[2])).convertToFormat(QImage::Format_RGB32);
    } else {
        bool ok = false;
        const WId window = QByteArray(argv[2]).toULongLong(&ok, 0);
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!ok || !screen) return 2;
        // A size reaches past the window: a menu that opened over its edge is in the picture.
        const bool sized = QByteArray(argv[1]) == "shot" && argc >= 6;
        shot = screen
                   ->grabWindow(window, 0, 0, sized ? std::atoi(argv[4]) : -1,
                                sized ? std::atoi(argv[5]) : -1)
                   .toImage()
                   .convertToFormat(QImage::Format_RGB32);
    }
    if (shot.isNull()) return 2;

    // Pictures are kept with the documentation: the strongest compression keeps them small.
    if (command == "shot") return shot.save(QString::fromLocal8Bit(argv[3]), "PNG", 0) ? 0 : 1;

    if (command == "count") {
        const QStringList parts = QString::fromUtf8(argv[3]).split(QLatin1Char(','));
        if (parts.size() != 3) return 2;
        const QRgb colour = qRgb(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
        long n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                n += shot.pixel(x, y) == colour;
        std::printf("%ld\n", n);
        return 0;
    }

    const QString text = QString::fromUtf8(argv[3]);
    if (command == "text" || command == "lighttext") {
        QFont font = QGuiApplication::font();
        if (argc > 4) font.setBold(QByteArray(argv[4]) == "bold");
        if (argc > 5 && std::atoi(argv[5]) > 0) font.setPointSize(std::atoi(argv[5]));
        const int n = argc > 6 ? std::max(1, std::atoi(argv[6])) : 1;
        const QVector<QRect> found =
            findText(inkOf(shot, command == "lighttext"), textMask(text, font));
        if (found.size() < n) {
            std::printf("none\n");
            return 1;
        }
        printCentre(found[n - 1]);
        return 0;
    }
    if (command == "shows") {
        if (argc < 6) return 2;
        const QPoint at(std::atoi(argv[3]), std::atoi(argv[4]));
        const QVector<QRect> fields = findFields(shot);
        const auto field = std::find_if(fields.begin(), fields.end(),
                                        [&](const QRect& r) { return r.contains(at); });
        // Only the field's inside is searched: the same digits on a label or in the table do
        // not count.
        const QVector<QRect> found =
            field == fields.end()
                ? QVector<QRect>()
                : findText(inkOf(shot.copy(*field)),
                           textMask(QString::fromUtf8(argv[5]), QGuiApplication::font()));
        if (found.isEmpty()) {
            std::printf("none\n");
            return 1;
        }
        printCentre(found.first().translated(field->topLeft()));
        return 0;
    }
    if (command == "field") {
        const int k = argc > 4 ? std::max(0, std::atoi(argv[4])) : 1; // 0: all of them
        const QVector<QRect> labels =
            findText(inkOf(shot), textMask(text, QGuiApplication::font()));
        if (labels.isEmpty()) {
            std::printf("none\n");
            return 1;
        }
        const QRect label = labels.first();
        QVector<QRect> beside;
        for (const QRect& field : findFields(shot))
            if (field.left() > label.right() && field.top() <= label.center().y() + 4 &&
                field.bottom() >= label.center().y() - 4)
                beside.append(field);
        std::sort(beside.begin(), beside.end(),
                  [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
        if (beside.isEmpty() || beside.size() < k) {
            std::printf("none\n");
            return 1;
        }
        if (k > 0) {
            printCentre(beside[k - 1]);
            return 0;
        }
        for (const QRect& field : beside)
            std::printf("%d %d ", field.center().x(), field.center().y());
        std::printf("\n");
        return 0;
    }
    return 2;
}
