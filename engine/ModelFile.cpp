// Wireframe model files: the one-line text of a scene, and reading such a text into the scene.
#include "engine/ModelFile.h"

#include "platform/NumberText.h"

#include <QFile>
#include <algorithm>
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
    m.suppress_lines = s.suppress_lines;
    const auto points = std::clamp<std::size_t>(
        std::max(s.num_points, 0), 0, s.object_points.empty() ? 0 : s.object_points.size() - 1);
    const auto lines = std::clamp<std::size_t>(std::max(s.num_lines, 0), 0,
                                               s.line_list.empty() ? 0 : s.line_list.size() - 1);
    if (points > 0)
        m.points.assign(s.object_points.begin() + 1, s.object_points.begin() + 1 + points);
    if (lines > 0) m.lines.assign(s.line_list.begin() + 1, s.line_list.begin() + 1 + lines);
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

std::optional<QByteArray> read_file_text(const QString& path, ReadFailure* failure) {
    auto fail = [failure](ReadFailure why) {
        if (failure) *failure = why;
        return std::nullopt;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return fail(ReadFailure::CannotOpen);
    if (file.size() > kMaxModelFileBytes) return fail(ReadFailure::TooLarge);
    // Read to the end rather than trusting the size: a device or a growing file may not know it.
    QByteArray text = file.read(kMaxModelFileBytes + 1);
    if (file.error() != QFileDevice::NoError) return fail(ReadFailure::CannotOpen);
    if (text.size() > kMaxModelFileBytes) return fail(ReadFailure::TooLarge);
    if (failure) *failure = ReadFailure::None;
    return text;
}

namespace {

constexpr auto npos = std::string_view::npos;

class Reader {
  public:
    explicit Reader(std::string_view text) : m_text(text) {}

    std::size_t find(std::string_view what, std::size_t from) const {
        return from > m_text.size() ? npos : m_text.find(what, from);
    }

    // The number in [from, to), with to clipped to the text; an empty range reads as 0.
    double number(std::size_t from, std::size_t to) const {
        to = std::min(to, m_text.size());
        if (from >= to) return 0.0;
        return num::readNumber(
            QLatin1StringView(m_text.data() + from, static_cast<qsizetype>(to - from)));
    }

    std::size_t size() const { return m_text.size(); }

  private:
    std::string_view m_text;
};

// A count from the text as a loop bound: rounded half to even, never below 0.
long long countOf(double value) {
    return std::max(0LL, num::roundToWhole(value));
}

// A line index: rounded half to even; a value outside the 16-bit range names no point.
std::optional<int> indexOf(double value) {
    const long long i = num::roundToWhole(value);
    if (i < std::numeric_limits<qint16>::min() || i > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<int>(i);
}

class Pacer {
  public:
    explicit Pacer(const LoadOptions& options)
        : m_options(options), m_last(std::chrono::steady_clock::now()) {}

    void recordDone() {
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

} // namespace

LoadResult load_model_text(EngineState& s, QByteArrayView bytes, const LoadOptions& options) {
    const Reader text(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size())));
    s.acc_x = s.acc_y = 0;
    s.disp_x = s.disp_y = 0;
    if (!std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size()))
             .starts_with(kModelTag))
        return LoadResult::NotAModel;

    s.num_lines = 0;
    s.num_points = 0;

    // Lines flag; without both tags it stays as it was.
    if (const auto p = text.find(kFlagOpen, 0); p != npos)
        if (const auto q = text.find(kFlagClose, p); q != npos)
            s.suppress_lines = text.number(p + kFlagOpen.size(), q) != 0;

    // Point count: up to the line count, or to the end of the text when that is missing.
    long long points = 0;
    if (const auto p = text.find(kPointsTag, 0); p != npos)
        points = countOf(text.number(p + kPointsTag.size(), text.find(kLinesTag, p)));

    // Line count: up to the next blank. An empty scene's file ends right after the count, so
    // a missing blank means the count runs to the end and no record follows.
    long long lines = 0;
    std::size_t e = 0; // where the records start: each search begins behind it
    if (const auto p = text.find(kLinesTag, 0); p != npos) {
        e = text.find(" ", p + kLinesCountOffset);
        lines = countOf(text.number(p + kLinesCountOffset, e));
        if (e == npos) e = text.size();
    }

    // Cleared, and not sized from the counts: the arrays grow with the records actually read.
    s.world_points.assign(2, Vertex{});
    s.line_list.assign(2, Line{});

    Pacer pacer(options);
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
        pacer.recordDone();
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
        pacer.recordDone();
    }

    s.view_matrix = identityMatrix();
    s.disp_x = s.disp_y = 0;
    return LoadResult::Loaded;
}

} // namespace engine
