// One-pixel raster drawing: the line's pixels and end convention, clipping, far and NaN ends.
#include "platform/Raster.h"

#include <QList>
#include <QPoint>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <utility>

namespace {

constexpr QRgb kBack = 0xff000000;
constexpr QRgb kInk = 0xffffffff;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

QImage blank(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kBack);
    return image;
}

// The lit pixels as "x,y x,y ...", row by row.
QString lit(const QImage& image) {
    QStringList out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != kBack) out << QStringLiteral("%1,%2").arg(x).arg(y);
    return out.join(' ');
}

QString drawn(int w, int h, double x0, double y0, double x1, double y1) {
    QImage image = blank(w, h);
    raster::drawLine(image, x0, y0, x1, y1, kInk);
    return lit(image);
}

// The pixels of the line between two whole-number ends by the line convention, worked out on
// their own: along the major axis from the end with the smaller major coordinate, at each step
// the nearest pixel to the exact minor coordinate, a tie going to the one farther from that end.
QList<QPoint> rulePixels(int x0, int y0, int x1, int y1) {
    const bool xMajor = std::abs(x1 - x0) >= std::abs(y1 - y0);
    int ma = xMajor ? x0 : y0, mb = xMajor ? x1 : y1, na = xMajor ? y0 : x0, nb = xMajor ? y1 : x1;
    if (mb < ma) {
        std::swap(ma, mb);
        std::swap(na, nb);
    }
    const int d = mb - ma;
    QList<QPoint> out;
    for (int t = 0; t <= d; ++t) {
        int minor = na;
        if (d > 0) {
            // The exact minor offset is rise * t / d; try the whole numbers about it.
            const int rise = (nb - na) * t;
            int best = 0, bestMiss = -1;
            for (int k = -d; k <= d; ++k) {
                const int miss = std::abs(2 * (rise - k * d)); // 2d times the distance
                if (bestMiss < 0 || miss < bestMiss ||
                    (miss == bestMiss && std::abs(k) > std::abs(best))) {
                    best = k;
                    bestMiss = miss;
                }
            }
            minor = na + best;
        }
        out << (xMajor ? QPoint(ma + t, minor) : QPoint(minor, ma + t));
    }
    return out;
}

// The same as lit(): the points that lie inside a w x h image, row by row.
QString pointsInside(QList<QPoint> points, int w, int h) {
    std::sort(points.begin(), points.end(), [](const QPoint& a, const QPoint& b) {
        return std::pair(a.y(), a.x()) < std::pair(b.y(), b.x());
    });
    QStringList out;
    for (int i = 0; i < points.size(); ++i)
        if (points[i].x() >= 0 && points[i].x() < w && points[i].y() >= 0 && points[i].y() < h &&
            (i == 0 || points[i] != points[i - 1]))
            out << QStringLiteral("%1,%2").arg(points[i].x()).arg(points[i].y());
    return out.join(' ');
}

} // namespace

class TstRaster : public QObject {
    Q_OBJECT
  private slots:
    void roundPixel_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("half to even down") << 284.5 << 284.0;
        QTest::newRow("half to even up") << 285.5 << 286.0;
        QTest::newRow("negative half") << -0.5 << 0.0;
        QTest::newRow("negative") << -3.6 << -4.0;
        QTest::newRow("just below half") << 0.49999999999999994 << 0.0;
        QTest::newRow("2^51 + .5 keeps to even") << 0x1p51 + 0.5 << 0x1p51;
        QTest::newRow("huge stays") << 1e300 << 1e300;
        QTest::newRow("infinity stays") << kInf << kInf;
    }
    void roundPixel() {
        QFETCH(double, value);
        QFETCH(double, expected);
        QCOMPARE(raster::roundPixel(value), expected);
        QCOMPARE(raster::roundPixel(value), std::nearbyint(value));
        QVERIFY(std::isnan(raster::roundPixel(kNaN)));
    }

    // Both end pixels are drawn; a line and its reverse cover the same pixels; a half on the
    // minor axis rounds away from the end with the smaller major coordinate.
    void lineConvention_data() {
        QTest::addColumn<QLineF>("ends");
        QTest::addColumn<QString>("pixels");
        const auto ends = [](double x0, double y0, double x1, double y1) {
            return QLineF(x0, y0, x1, y1);
        };
        QTest::newRow("both ends drawn") << ends(1, 1, 5, 1) << "1,1 2,1 3,1 4,1 5,1";
        QTest::newRow("length 0 is a dot") << ends(2, 2, 2, 2) << "2,2";
        QTest::newRow("ends round to one pixel") << ends(3.4, 2.2, 2.6, 1.8) << "3,2";
        QTest::newRow("two pixels") << ends(1, 1, 2, 2) << "1,1 2,2";
        QTest::newRow("vertical upwards") << ends(3, 4, 3, 1) << "3,1 3,2 3,3 3,4";
        QTest::newRow("half rounds on") << ends(0, 0, 4, 2) << "0,0 1,1 2,1 3,2 4,2";
        QTest::newRow("reverse, same pixels") << ends(4, 2, 0, 0) << "0,0 1,1 2,1 3,2 4,2";
        QTest::newRow("steep") << ends(0, 0, 2, 4) << "0,0 1,1 1,2 2,3 2,4";
        QTest::newRow("steep back") << ends(5, 0, 4, 5) << "5,0 5,1 5,2 4,3 4,4 4,5";
        QTest::newRow("long inner run") << ends(0, 5, 7, 0) << "7,0 5,1 6,1 4,2 3,3 1,4 2,4 0,5";
        QTest::newRow("ends rounded half to even")
            << ends(0.4, 0.6, 4.5, 1.5) << "0,1 1,1 2,2 3,2 4,2";
        QTest::newRow("runs out left") << ends(-3, 1, 3, 1) << "0,1 1,1 2,1 3,1";
        QTest::newRow("wholly outside") << ends(-5, -5, -1, -1) << "";
        QTest::newRow("right of the image") << ends(8, 0, 12, 5) << "";
        QTest::newRow("dot outside") << ends(-1, 2, -1, 2) << "";
    }
    void lineConvention() {
        QFETCH(QLineF, ends);
        QFETCH(QString, pixels);
        QCOMPARE(drawn(8, 6, ends.x1(), ends.y1(), ends.x2(), ends.y2()), pixels);
    }

    // Every line of up to five pixels each way, from every pixel of a small image and the ring
    // just outside it, in every direction: the pixels the rule gives, whether drawn as a line,
    // as a segment or the way a loop over many lines draws them (those inside first). The shortest
    // lines are looked up rather than stepped, so this covers the lookup, its limit and the lines
    // just beyond, the edges and corners, and the lines that run out of the image there.
    void shortLinesFollowTheRule() {
        constexpr int w = 7, h = 6, reach = 5;
        for (int y0 = -1; y0 <= h; ++y0)
            for (int x0 = -1; x0 <= w; ++x0)
                for (int dy = -reach; dy <= reach; ++dy)
                    for (int dx = -reach; dx <= reach; ++dx) {
                        const int x1 = x0 + dx, y1 = y0 + dy;
                        const QString want = pointsInside(rulePixels(x0, y0, x1, y1), w, h);
                        QImage asLine = blank(w, h), asSegment = blank(w, h);
                        raster::drawLine(asLine, x0, y0, x1, y1, kInk);
                        raster::Canvas(asSegment).segment(x0, y0, x1, y1, kInk);
                        QImage ifInside = blank(w, h);
                        const bool inside = x0 >= 0 && x0 < w && y0 >= 0 && y0 < h && x1 >= 0 &&
                                            x1 < w && y1 >= 0 && y1 < h;
                        const bool drawn =
                            raster::Canvas(ifInside).segmentIfInside(x0, y0, x1, y1, kInk);
                        const QString where =
                            QStringLiteral("(%1,%2)-(%3,%4)").arg(x0).arg(y0).arg(x1).arg(y1);
                        QVERIFY2(lit(asLine) == want, qPrintable(where + ": " + lit(asLine)));
                        QVERIFY2(lit(asSegment) == want, qPrintable(where));
                        QVERIFY2(drawn == inside, qPrintable(where));
                        QVERIFY2(lit(ifInside) == (inside ? want : QString()), qPrintable(where));
                        if (!inside) { // the loop's way on for the others
                            raster::Canvas(ifInside).segmentNotInside(x0, y0, x1, y1, kInk);
                            QVERIFY2(lit(ifInside) == want, qPrintable(where));
                        }
                    }
    }

    // A line shows the same pixels however much of it lies outside: drawing into a small
    // image equals cutting that part out of the same line drawn into a large one.
    void clippingKeepsThePixels() {
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> near(-40, 50);
        std::uniform_int_distribution<int> far(-3000000, 3000000);
        for (int i = 0; i < 3000; ++i) {
            const bool wide = i % 5 == 0; // one line in five reaches millions of pixels out
            const int x0 = near(rng), y0 = near(rng);
            const int x1 = wide ? far(rng) : near(rng), y1 = wide ? far(rng) : near(rng);
            QImage small = blank(12, 9);
            raster::drawLine(small, x0, y0, x1, y1, kInk);
            // The large image holds the small one at (60, 60); far ends move with it.
            QImage large = blank(140, 140);
            raster::drawLine(large, x0 + 60, y0 + 60, x1 + 60, y1 + 60, kInk);
            const QImage cut = large.copy(60, 60, 12, 9);
            QVERIFY2(lit(small) == lit(cut), qPrintable(QStringLiteral("(%1,%2)-(%3,%4): %5 vs %6")
                                                            .arg(x0)
                                                            .arg(y0)
                                                            .arg(x1)
                                                            .arg(y1)
                                                            .arg(lit(small), lit(cut))));
        }
    }

    // Lines drawn over a picture while noting what they cover, then put back: the picture is
    // as before to the last pixel, also where they cross each other, run out of the image or
    // cover one pixel twice (a short line draws its end twice).
    void savedPixelsPutBack() {
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> coord(-10, 40);
        std::uniform_int_distribution<unsigned> colour(0, 0xffffff);
        QImage image = blank(30, 20);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, 0xff000000u | colour(rng));
        const QImage before = image.copy();
        raster::SavedPixels saved;
        {
            raster::Canvas canvas(image, &saved);
            for (int i = 0; i < 200; ++i)
                canvas.line(coord(rng), coord(rng), coord(rng), coord(rng),
                            0xff000000u | colour(rng));
            canvas.segment(3, 3, 4, 4, kInk); // two pixels, each noted twice
            canvas.line(-1e300, 7, 1e300, 7, kInk);
        }
        QVERIFY(image != before);
        QVERIFY(!saved.under.empty());
        raster::Canvas(image).restore(saved);
        QVERIFY(saved.under.empty());
        QCOMPARE(image, before);
    }

    // Ends at 1e300, infinity or beyond are clipped in floating point first: no overflow,
    // no hang, nothing outside, and the visible part keeps its direction.
    void farEnds_data() {
        QTest::addColumn<QLineF>("ends");
        QTest::addColumn<QString>("pixels");
        const auto ends = [](double x0, double y0, double x1, double y1) {
            return QLineF(x0, y0, x1, y1);
        };
        const double big = std::numeric_limits<double>::max();
        QTest::newRow("diagonal to 1e300")
            << ends(2, 2, 1e300, 1e300) << "2,2 3,3 4,4 5,5 6,6 7,7 8,8 9,9";
        QTest::newRow("from 1e300 back")
            << ends(1e300, 1e300, 2, 2) << "2,2 3,3 4,4 5,5 6,6 7,7 8,8 9,9";
        QTest::newRow("slope 1/3 to 1e300") << ends(0, 9, 1e300, 9 - 1e300 / 3)
                                            << "14,4 15,4 11,5 12,5 13,5 8,6 9,6 10,6 5,7 6,7 "
                                               "7,7 2,8 3,8 4,8 0,9 1,9";
        QTest::newRow("across, both far") << ends(-1e300, 5, 1e300, 5)
                                          << "0,5 1,5 2,5 3,5 4,5 5,5 6,5 7,5 8,5 9,5 10,5 11,5 "
                                             "12,5 13,5 14,5 15,5";
        QTest::newRow("largest doubles") << ends(-big, 5, big, 5)
                                         << "0,5 1,5 2,5 3,5 4,5 5,5 6,5 7,5 8,5 9,5 10,5 11,5 "
                                            "12,5 13,5 14,5 15,5";
        QTest::newRow("to +infinity in x") << ends(12, 4, kInf, 4) << "12,4 13,4 14,4 15,4";
        QTest::newRow("to infinity in both") << ends(3, 4, kInf, kInf) << "3,4 4,5 5,6 6,7 7,8 8,9";
        QTest::newRow("to -infinity, +infinity") << ends(3, 4, -kInf, kInf) << "3,4 2,5 1,6 0,7";
        QTest::newRow("diagonal, both far")
            << ends(-1e300, -1e300, 1e300, 1e300) << "0,0 1,1 2,2 3,3 4,4 5,5 6,6 7,7 8,8 9,9";
        QTest::newRow("steep, both far")
            << ends(7, -1e300, 7, 1e300) << "7,0 7,1 7,2 7,3 7,4 7,5 7,6 7,7 7,8 7,9";
        QTest::newRow("through the corner, both far")
            << ends(1e300, -1e300, -1e300, 1e300) << "0,0";
        QTest::newRow("far and away") << ends(1e300, 1e300, 2e300, 1e300) << "";
        QTest::newRow("infinite both ends") << ends(-kInf, -kInf, kInf, -kInf) << "";
        QTest::newRow("NaN start") << ends(kNaN, 1, 3, 3) << "";
        QTest::newRow("NaN end") << ends(1, 1, 3, kNaN) << "";
    }
    void farEnds() {
        QFETCH(QLineF, ends);
        QFETCH(QString, pixels);
        QCOMPARE(drawn(16, 10, ends.x1(), ends.y1(), ends.x2(), ends.y2()), pixels);
    }

    void rectangles() {
        QImage image = blank(6, 5);
        raster::fillRect(image, 1, 1, 4, 3, kInk);
        QCOMPARE(lit(image), QStringLiteral("1,1 2,1 3,1 1,2 2,2 3,2"));

        image = blank(6, 5);
        raster::outlineRect(image, 0, 0, 6, 5, kInk); // the last row and column included
        QCOMPARE(lit(image), QStringLiteral("0,0 1,0 2,0 3,0 4,0 5,0 0,1 5,1 0,2 5,2 0,3 5,3 "
                                            "0,4 1,4 2,4 3,4 4,4 5,4"));

        // Extreme coordinates are clipped, never overflow; sides beyond the image stay unseen.
        image = blank(6, 5);
        const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
        raster::outlineRect(image, lo, 1, hi, 4, kInk);
        QCOMPARE(lit(image), QStringLiteral("0,1 1,1 2,1 3,1 4,1 5,1 0,3 1,3 2,3 3,3 4,3 5,3"));
        image = blank(6, 5);
        raster::fillRect(image, lo, lo, hi, hi, kInk);
        QCOMPARE(image.pixel(0, 0), kInk);
        QCOMPARE(image.pixel(5, 4), kInk);

        // Every width up to a few rounds of the widest store: exactly the pixels of the row.
        for (int width = 1; width <= 40; ++width) {
            image = blank(45, 3);
            raster::fillRect(image, 2, 1, 2 + width, 2, kInk);
            QStringList row;
            for (int x = 2; x < 2 + width; ++x)
                row << QStringLiteral("%1,1").arg(x);
            QCOMPARE(lit(image), row.join(' '));
        }

        image = blank(6, 5);
        raster::fillRect(image, 4, 1, 4, 3, kInk);    // empty
        raster::outlineRect(image, 3, 3, 2, 4, kInk); // inverted
        QCOMPARE(lit(image), QString());
    }

    void unusableImagesDrawNothing() {
        QImage null;
        raster::drawLine(null, 0, 0, 10, 10, kInk);
        raster::fillRect(null, 0, 0, 10, 10, kInk);
        raster::outlineRect(null, 0, 0, 10, 10, kInk);
        QVERIFY(null.isNull());

        QImage rgb888(4, 4, QImage::Format_RGB888); // three bytes a pixel: not ours to write
        rgb888.fill(Qt::black);
        const QImage before = rgb888.copy();
        raster::drawLine(rgb888, 0, 0, 3, 3, kInk);
        raster::fillRect(rgb888, 0, 0, 4, 4, kInk);
        QCOMPARE(rgb888, before);
    }
};

QTEST_GUILESS_MAIN(TstRaster)
#include "tst_raster.moc"
