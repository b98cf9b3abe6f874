// Draws the finished tube for the worksheet: isometric, fitted, bends numbered, start marked.
#include "workshop/TubePicture.h"

#include "engine/ViewFit.h"
#include "platform/Raster.h"
#include "simulation/TubeBuilder.h"

#include <QFont>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace workshop {

namespace {

// The builder's row: 2 centre points, then the straight piece's rings as pairs (the end at +L,
// the end at -L), then the arc's 26 rings of 26 points.
constexpr int kStraightPoints = 54;
constexpr int kRingPoints = 26;

engine::Vertex centreOf(const engine::EngineState& s, int first, int count, int stride) {
    engine::Vertex c;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const int index = first + i * stride;
        if (index < 1 || index > s.scene.num_points) continue;
        const engine::Vertex& p = s.scene.object_points[index];
        c.x += p.x;
        c.y += p.y;
        c.z += p.z;
        ++n;
    }
    if (n > 0) {
        c.x /= n;
        c.y /= n;
        c.z /= n;
    }
    c.w = 1;
    return c;
}

} // namespace

QPointF isometric(const engine::Vertex& p) {
    static const engine::Matrix turn = [] {
        const engine::ViewAngles angles =
            engine::standardViewAngles(engine::StandardView::Isometric);
        return engine::rotation_matrix(angles.x, angles.y);
    }();
    const engine::Vertex v = engine::transform_vertex(engine::Vertex{p.x, p.y, p.z, 1}, turn);
    return QPointF(v.x, v.y);
}

QImage tubePicture(const simulation::BuiltTube& tube, const QSizeF& sizeMm,
                   std::vector<PictureMark>* marks) {
    const engine::EngineState& s = tube.state;
    const int points = std::min<int>(s.scene.num_points, int(s.scene.object_points.size()) - 1);
    if (points <= 0 || tube.rows.empty()) return {};
    const double perMm = kPictureDpi / 25.4;
    const int width = qRound(sizeMm.width() * perMm), height = qRound(sizeMm.height() * perMm);
    QImage image(width, height, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(kPictureDpi / 0.0254));
    image.setDotsPerMeterY(qRound(kPictureDpi / 0.0254));
    image.fill(Qt::white);

    double left = std::numeric_limits<double>::max(), top = left;
    double right = std::numeric_limits<double>::lowest(), bottom = right;
    // Only the points that lines join are the tube's: each piece keeps two more on its axis.
    const int lines = std::min<int>(s.scene.num_lines, int(s.scene.line_list.size()) - 1);
    std::vector<QPointF> at(points + 1);
    std::vector<char> used(points + 1, 0);
    for (int i = 1; i <= lines; ++i) {
        const engine::Line& l = s.scene.line_list[i];
        if (l.a < 1 || l.b < 1 || l.a > points || l.b > points) continue;
        used[l.a] = used[l.b] = 1;
    }
    for (int i = 1; i <= points; ++i) {
        if (!used[i]) continue;
        at[i] = isometric(s.scene.object_points[i]);
        left = std::min(left, at[i].x());
        right = std::max(right, at[i].x());
        top = std::min(top, at[i].y());
        bottom = std::max(bottom, at[i].y());
    }
    if (left > right) return {};
    const double margin = kPictureMarginMm * perMm;
    const double spanX = std::max(right - left, 1e-9), spanY = std::max(bottom - top, 1e-9);
    const double scale =
        std::max(0.0, std::min((width - 2 * margin) / spanX, (height - 2 * margin) / spanY));
    const QPointF middle((left + right) / 2, (top + bottom) / 2);
    const QPointF centre(width / 2.0, height / 2.0);
    const auto place = [&](const QPointF& p) { return centre + (p - middle) * scale; };

    {
        raster::Canvas canvas(image);
        for (int i = 1; i <= lines; ++i) {
            const engine::Line& l = s.scene.line_list[i];
            if (l.a < 1 || l.b < 1 || l.a > points || l.b > points) continue;
            const QPointF a = place(at[l.a]), b = place(at[l.b]);
            canvas.line(a.x(), a.y(), b.x(), b.y(), kTubeInk);
        }
    }

    // The marks: a ring at the place, the text beside it on a white ground so that it stays
    // readable over the tube's lines.
    // The rings are drawn without smoothing, so no mark leaves a dark pixel that could pass for
    // the tube; at print resolution they look round all the same.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(qRound(3 * perMm));
    painter.setFont(font);
    const QColor ink = QColor::fromRgb(kMarkInk);
    const double dot = 1.2 * perMm;
    // The white grounds of the texts drawn so far: a later text laid over one would hide it.
    std::vector<QRectF> taken;
    const auto mark = [&](const QPointF& p, const QString& text) {
        painter.setPen(QPen(ink, 0.35 * perMm));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(p, dot, dot);
        const QRectF size = painter.fontMetrics().boundingRect(text);
        const double w = size.width(), h = size.height();
        const auto at = [&](const QPointF& topLeft) {
            QRectF box(topLeft, size.size());
            box.moveLeft(std::clamp(box.left(), 0.0, std::max(0.0, width - w)));
            box.moveTop(std::clamp(box.top(), 0.0, std::max(0.0, height - h)));
            return box;
        };
        const auto free = [&](const QRectF& box) {
            const QRectF ground = box.adjusted(-2, 0, 2, 0);
            return std::none_of(taken.begin(), taken.end(),
                                [&](const QRectF& t) { return t.intersects(ground); });
        };
        // Up and to the right of the ring first, as every text stands where nothing is in its
        // way; then the other corners, the sides, above and below; then the same one text's
        // height further out. Further still it could be taken for another bend's number.
        const double gapX = dot * 1.2, gapY = dot * 0.6;
        QRectF box = at(p + QPointF(gapX, -h - gapY));
        for (int step = 0; step < 2 && !free(box); ++step) {
            const double out = step * h;
            const QPointF places[] = {
                {gapX + out, -h - gapY - out},
                {gapX + out, gapY + out},
                {-w - gapX - out, -h - gapY - out},
                {-w - gapX - out, gapY + out},
                {gapX + out, -h / 2},
                {-w - gapX - out, -h / 2},
                {-w / 2, -h - 2 * gapY - out},
                {-w / 2, 2 * gapY + out},
            };
            for (const QPointF& offset : places) {
                const QRectF tried = at(p + offset);
                if (!free(tried)) continue;
                box = tried;
                break;
            }
        }
        // With no free place near it, the text stands where it always would.
        if (!free(box)) box = at(p + QPointF(gapX, -h - gapY));
        taken.push_back(box.adjusted(-2, 0, 2, 0));
        if (marks) marks->push_back({p, box, text});
        painter.fillRect(box.adjusted(-2, 0, 2, 0), Qt::white);
        painter.setPen(ink);
        painter.drawText(box, Qt::AlignCenter, text);
    };
    const simulation::BuiltRow& first = tube.rows.front();
    // The first piece's far end (its -L ring) is where the tube starts.
    mark(place(isometric(centreOf(s, first.firstPoint + 3, kRingPoints, 2))),
         QStringLiteral("Start"));
    for (const simulation::BuiltRow& row : tube.rows) {
        if (row.bend == 0) continue;
        const int middleRing = row.firstPoint + kStraightPoints + (kRingPoints / 2) * kRingPoints;
        mark(place(isometric(centreOf(s, middleRing, kRingPoints, 1))), row.nr);
    }
    painter.end();
    return image;
}

} // namespace workshop
