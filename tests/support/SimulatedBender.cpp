// The simulated bender: a tube fed, turned and bent around a die, its corners measured.
#include "support/SimulatedBender.h"

#include <cmath>
#include <numbers>
#include <random>

namespace support {

namespace {

// Works out where the corners of a bent tube lie and writes them as a measuring arm would.
// exactPart() hands its table straight to corners(), while SimulatedBender::bend() first alters
// each row by feed error, twist error and springback, so both share one geometry. corners() walks
// along the tube with a direction and a bend-plane normal, turning one about the other. bend()
// then turns, moves and blurs the finished points.
Point add(Point a, const Point& b, double k = 1) {
    for (int i = 0; i < 3; ++i)
        a[i] += k * b[i];
    return a;
}
Point cross(const Point& a, const Point& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Point& a, const Point& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
// The vector must not have zero length, or the division gives no usable direction.
Point unit(const Point& a) {
    const double l = std::sqrt(dot(a, a));
    return {a[0] / l, a[1] / l, a[2] / l};
}
double rad(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}
// Rodrigues' turn of v about the unit axis k, right-handed.
Point turned(const Point& v, const Point& k, double degrees) {
    const double c = std::cos(rad(degrees)), s = std::sin(rad(degrees));
    Point out{};
    const Point kv = cross(k, v);
    const double kd = dot(k, v);
    for (int i = 0; i < 3; ++i)
        out[i] = v[i] * c + kv[i] * s + k[i] * kd * (1 - c);
    return out;
}

// The corners of a tube from what it really got: feed, twist and kept angle per row.
std::vector<Point> corners(const std::vector<std::array<double, 3>>& rows, double radius) {
    std::vector<Point> points{{0, 0, 0}};
    Point dir{1, 0, 0};
    Point normal{0, 0, 1}; // of the plane the next bend lies in
    double tangentBefore = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& [feed, twist, angle] = rows[i];
        // The normal is turned about the tube and so stays square to it. The first row's twist has
        // no effect.
        if (i > 0) normal = turned(normal, dir, twist); // the first bend sets the plane
        // A corner lies where the straights would meet, beyond the arc by radius * tan(angle / 2):
        // 40 mm for 90 degrees at radius 40. Feed 100 then puts the first corner at 140, and a
        // following row of feed 50 and angle 0 adds 40 + 50 = 90.
        const double tangent = radius * std::tan(rad(angle) / 2);
        points.push_back(add(points.back(), dir, tangentBefore + feed + tangent));
        // Made unit length again so that rounding does not build up over many bends.
        dir = unit(turned(dir, normal, angle));
        tangentBefore = tangent;
    }
    return points;
}

} // namespace

std::vector<Point> exactPart(const std::vector<std::array<double, 3>>& feedTwistAngle,
                             double radius) {
    return corners(feedTwistAngle, radius);
}

std::vector<Point> SimulatedBender::bend(const std::vector<bend::MachineRow>& rows,
                                         const QString& material) const {
    const auto law = springback.find(material);
    std::vector<std::array<double, 3>> made;
    for (const bend::MachineRow& r : rows) {
        // Angle 0 bypasses the law, so a law with a fixed part cannot bend a straight row. A
        // material without a law keeps the set angle.
        const double kept =
            r.angle == 0 || law == springback.end() ? r.angle : law->second(r.angle);
        made.push_back({r.feed * feedScale + feedOffset, r.twist + twistError, kept});
    }
    std::vector<Point> points = corners(made, radius);
    // Seeded afresh in each call, so the same bender and rows give the same noise again.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> off(-noise, noise);
    const Point k = unit(axis);
    for (Point& p : points) {
        // The turn is about the origin, the part's first end, so it has to come before the move.
        p = add(turned(p, k, turn), offset);
        for (double& c : p)
            c += off(random);
    }
    return points;
}

QString armCsv(const std::vector<Point>& points) {
    QString text = QStringLiteral("Nr;X;Y;Z\r\n");
    const QLocale german(QLocale::German, QLocale::Germany);
    for (size_t i = 0; i < points.size(); ++i) {
        text += QString::number(i + 1);
        // The German locale groups thousands with points, which are taken out: 1234.5 becomes
        // "1.234,500" and then "1234,500".
        for (double c : points[i])
            text += QLatin1Char(';') + german.toString(c, 'f', 3).remove(QLatin1Char('.'));
        text += QStringLiteral("\r\n");
    }
    return text;
}

} // namespace support
