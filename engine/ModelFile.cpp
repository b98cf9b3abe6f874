// Wireframe model files: the one-line text of a scene, and reading such a text into the scene.
#include "engine/ModelFile.h"

#include "platform/NumberText.h"

#include <QFile>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

namespace engine {

namespace {

// The tags of a model file, written and searched for as the same texts.
constexpr std::string_view kModelTag = "3DFILEMODEL";
constexpr std::string_view kFlagOpen = "<S>";
constexpr std::string_view kFlagClose = "</S>";
constexpr std::string_view kPointsTag = "NUM_POINTS =";
constexpr std::string_view kLinesTag = "NUM_LINES =";
// The line count is read from one character behind its tag, where a blank may stand.
constexpr std::size_t kLinesCountOffset = kLinesTag.size() + 1;
constexpr std::string_view kPointOpen = "<P>";
constexpr std::string_view kPointClose = "</P>";
constexpr std::string_view kLineOpen = "<L>";
constexpr std::string_view kLineClose = "</L>";

void append(QByteArray& text, std::string_view tag) {
    text.append(tag.data(), static_cast<qsizetype>(tag.size()));
}

} // namespace

ModelSnapshot snapshotModel(const EngineState& s) {
    ModelSnapshot m;
    m.suppress_lines = s.view.suppress_lines;
    const auto points = std::clamp<std::size_t>(
        std::max(s.scene.num_points, 0), 0,
        s.scene.object_points.empty() ? 0 : s.scene.object_points.size() - 1);
    const auto lines =
        std::clamp<std::size_t>(std::max(s.scene.num_lines, 0), 0,
                                s.scene.line_list.empty() ? 0 : s.scene.line_list.size() - 1);
    if (points > 0)
        m.points.assign(s.scene.object_points.begin() + 1,
                        s.scene.object_points.begin() + 1 + points);
    if (lines > 0)
        m.lines.assign(s.scene.line_list.begin() + 1, s.scene.line_list.begin() + 1 + lines);
    return m;
}

std::optional<QByteArray> buildModelText(const ModelSnapshot& model, const SaveProgress& progress) {
    const auto points = static_cast<qint64>(model.points.size());
    const auto lines = static_cast<qint64>(model.lines.size());
    const qint64 total = points + lines;

    QByteArray text;
    text.reserve(64 + points * 64 + lines * 20); // typical record lengths: one allocation
    append(text, kModelTag);
    append(text, kFlagOpen);
    text.append(model.suppress_lines ? '1' : '0');
    append(text, kFlagClose);
    append(text, kPointsTag);
    num::appendInvariantText(text, static_cast<double>(points));
    text.append(' ');
    append(text, kLinesTag);
    num::appendInvariantText(text, static_cast<double>(lines));

    qint64 written = 0;
    for (const Vertex& p : model.points) {
        text.append(' ');
        append(text, kPointOpen);
        num::appendInvariantText(text, p.x);
        text.append(',');
        num::appendInvariantText(text, p.y);
        text.append(',');
        num::appendInvariantText(text, p.z);
        text.append(',');
        num::appendInvariantText(text, p.w);
        append(text, kPointClose);
        if (progress && !progress(++written, total)) return std::nullopt;
    }
    for (const Line& l : model.lines) {
        text.append(' ');
        append(text, kLineOpen);
        num::appendInvariantText(text, l.a);
        text.append(',');
        num::appendInvariantText(text, l.b);
        append(text, kLineClose);
        if (progress && !progress(++written, total)) return std::nullopt;
    }
    return text;
}

std::optional<QByteArray> read_file_text(const QString& path, ReadFailure* failure,
                                         const std::function<void()>& letInputThrough) {
    auto fail = [failure](ReadFailure why) {
        if (failure) *failure = why;
        return std::nullopt;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return fail(ReadFailure::CannotOpen);
    if (file.size() > kMaxModelFileBytes) return fail(ReadFailure::TooLarge);
    // Read to the end rather than trusting the size: a device or a growing file may not know it.
    constexpr qint64 kReadStretch = qint64(4) << 20;
    QByteArray text;
    text.reserve(std::min(file.size(), kMaxModelFileBytes) + 1);
    qint64 have = 0;
    for (;;) {
        const qint64 room = std::min(kReadStretch, kMaxModelFileBytes + 1 - have);
        text.resize(have + room);
        const qint64 got = file.read(text.data() + have, room);
        if (got < 0 || file.error() != QFileDevice::NoError) return fail(ReadFailure::CannotOpen);
        have += got;
        if (have > kMaxModelFileBytes) return fail(ReadFailure::TooLarge);
        if (got == 0) break;
        if (letInputThrough) letInputThrough();
    }
    text.resize(have);
    if (failure) *failure = ReadFailure::None;
    return text;
}

namespace {

constexpr auto npos = std::string_view::npos;

class Pacer {
  public:
    explicit Pacer(const LoadOptions& options)
        : m_options(options), m_last(std::chrono::steady_clock::now()) {}

    // Called after every record and between the stretches of a long search.
    void tick() {
        if (!m_options.letInputThrough) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - m_last < m_options.interval) return;
        m_options.letInputThrough();
        m_last = std::chrono::steady_clock::now();
    }

  private:
    const LoadOptions& m_options;
    std::chrono::steady_clock::time_point m_last;
};

// Searches of a few megabytes at a time: a file may hold hundreds of megabytes before the
// next tag, and the window answers between them.
constexpr std::size_t kSearchStretch = std::size_t(4) << 20;

class Reader {
  public:
    Reader(std::string_view text, Pacer& pacer) : m_text(text), m_pacer(pacer) {}

    std::size_t find(std::string_view what, std::size_t from) const {
        while (from <= m_text.size()) {
            // [from, to) overlaps the next stretch by what.size() - 1: no match is cut in two.
            const std::size_t to = std::min(m_text.size(), from + kSearchStretch + what.size());
            const std::size_t at = m_text.substr(0, to).find(what, from);
            if (at != npos || to == m_text.size()) return at;
            from = to - what.size() + 1;
            m_pacer.tick();
        }
        return npos;
    }

    // The number in [from, to), with to clipped to the text; an empty range reads as 0.
    double number(std::size_t from, std::size_t to) const {
        to = std::min(to, m_text.size());
        if (from >= to) return 0.0;
        return num::readNumber(
            QLatin1StringView(m_text.data() + from, static_cast<qsizetype>(to - from)));
    }

    std::size_t size() const { return m_text.size(); }

    std::string_view view(std::size_t from, std::size_t to) const {
        to = std::min(to, m_text.size());
        return from >= to ? std::string_view() : m_text.substr(from, to - from);
    }

  private:
    std::string_view m_text;
    Pacer& m_pacer;
};

// The shortest records a file can hold: "<P>,,,</P>" and "<L>,</L>" (empty fields read as 0).
constexpr std::size_t kShortestPoint = 10;
constexpr std::size_t kShortestLine = 8;

// More digits than this make a number no file of ours could back with records.
constexpr int kMostCountDigits = 18;
constexpr int kMostExponentDigits = 4;

// A count from the text as a loop bound: rounded half to even, never below 0, and never more
// than `most`. The number is read as the lenient reader reads it, but its digits are counted
// first: a digit string longer than any count a file can back is refused on the spot (the
// count is then `most`), without building it, since a file may hold millions of digits there.
long long countOf(const Reader& text, std::size_t from, std::size_t to, long long most) {
    to = std::min(to, text.size());
    const std::string_view field = text.view(from, to);
    int digits = 0, exponentDigits = 0;
    bool seenPoint = false, negativeExponent = false;
    enum { Sign, Body, ExpSign, ExpBody } state = Sign;
    std::size_t end = 0; // where the number stops; the reader below sees no more than that
    for (; end < field.size(); ++end) {
        const char c = field[end];
        if (c == ' ' || c == '\t' || c == '\n') continue;
        const bool digit = c >= '0' && c <= '9';
        if (state == Sign) {
            state = Body;
            if (c == '+' || c == '-') continue;
        }
        if (state == Body) {
            if (digit) {
                if (++digits > kMostCountDigits) return most;
            } else if (c == '.' && !seenPoint) {
                seenPoint = true;
            } else if ((c == 'E' || c == 'e' || c == 'D' || c == 'd') && digits > 0) {
                state = ExpSign;
            } else {
                break;
            }
            continue;
        }
        if (state == ExpSign) {
            state = ExpBody;
            if (c == '+' || c == '-') {
                negativeExponent = c == '-';
                continue;
            }
        }
        if (!digit) break;
        if (++exponentDigits > kMostExponentDigits) return negativeExponent ? 0 : most;
    }
    const double value = text.number(from, from + end);
    return std::clamp<long long>(num::roundToWhole(value), 0, most);
}

// A line index: rounded half to even; a value outside the 32-bit range names no point.
std::optional<int> indexOf(double value) {
    const long long i = num::roundToWhole(value);
    if (i < std::numeric_limits<std::int32_t>::min() ||
        i > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<int>(i);
}

} // namespace

LoadResult load_model_text(EngineState& s, QByteArrayView bytes, const LoadOptions& options) {
    Pacer pacer(options);
    const Reader text(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size())),
                      pacer);
    s.view.acc_x = s.view.acc_y = 0;
    s.view.disp_x = s.view.disp_y = 0;
    if (!std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size()))
             .starts_with(kModelTag))
        return LoadResult::NotAModel;

    // Cleared, and not sized from the counts: the arrays grow with the records actually read.
    // From here on the scene is an empty one, as input let through during the searches sees it.
    s.scene.num_lines = 0;
    s.scene.num_points = 0;
    s.frame.world_points.assign(2, Vertex{});
    s.scene.object_points.resize(2);
    s.scene.line_list.assign(2, Line{});
    s.scene.contact_lines.clear(); // a read model is not checked against the machine
    s.scene.point_used.clear();
    s.scene.lines_before_point.clear();
    s.scene.line_reach.clear();

    // Lines flag; without both tags it stays as it was.
    if (const auto p = text.find(kFlagOpen, 0); p != npos)
        if (const auto q = text.find(kFlagClose, p); q != npos)
            s.view.suppress_lines = text.number(p + kFlagOpen.size(), q) != 0;

    // No count may claim more records than the bytes of the file could hold.
    const auto most = [&](std::size_t shortest) {
        return static_cast<long long>(text.size() / shortest);
    };

    // Point count: up to the line count, or to the end of the text when that is missing.
    // The first line count tag in the file is also the first one behind the point count when
    // it stands behind it: one search through a long count instead of two.
    const std::size_t linesTag = text.find(kLinesTag, 0);
    long long points = 0;
    if (const auto p = text.find(kPointsTag, 0); p != npos) {
        const std::size_t q =
            linesTag != npos && linesTag >= p ? linesTag : text.find(kLinesTag, p);
        points = countOf(text, p + kPointsTag.size(), q, most(kShortestPoint));
    }

    // Line count: up to the next blank. An empty scene's file ends right after the count, so
    // a missing blank means the count runs to the end and no record follows.
    long long lines = 0;
    std::size_t e = 0; // where the records start: each search begins behind it
    if (const auto p = linesTag; p != npos) {
        e = text.find(" ", p + kLinesCountOffset);
        lines = countOf(text, p + kLinesCountOffset, e, most(kShortestLine));
        if (e == npos) e = text.size();
    }

    for (long long i = 0; i < points; ++i) {
        const auto p = text.find(kPointOpen, e + 1);
        if (p == npos) break;
        const auto c1 = text.find(",", p);
        if (c1 == npos) break;
        const auto c2 = text.find(",", c1 + 1);
        if (c2 == npos) break;
        const auto c3 = text.find(",", c2 + 1);
        if (c3 == npos) break;
        const auto end = text.find(kPointClose, c3 + 1);
        if (end == npos) break; // a cut-off last record is not half read
        e = end;
        const double x = text.number(p + kPointOpen.size(), c1);
        const double y = text.number(c1 + 1, c2);
        const double z = text.number(c2 + 1, c3);
        engine_add_point(s, x, -y, z); // stored as (x, y, z, 1), as in the file; w is dropped
        pacer.tick();
    }
    for (long long i = 0; i < lines; ++i) {
        const auto p = text.find(kLineOpen, e + 1);
        if (p == npos) break;
        const auto c1 = text.find(",", p);
        if (c1 == npos) break;
        const auto end = text.find(kLineClose, c1 + 1);
        if (end == npos) break;
        e = end;
        const auto a = indexOf(text.number(p + kLineOpen.size(), c1));
        const auto b = indexOf(text.number(c1 + 1, end));
        if (a && b) engine_add_line(s, *a, *b); // it drops indices of points not yet read
        pacer.tick();
    }

    s.view.view_matrix = identityMatrix();
    s.view.disp_x = s.view.disp_y = 0;
    return LoadResult::Loaded;
}

} // namespace engine
