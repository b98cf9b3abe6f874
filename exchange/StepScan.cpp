// The scan of a STEP file's entity names: one pass over the bytes, no model built.
#include "exchange/StepScan.h"

#include <QFile>

#include <array>
#include <cstring>
#include <string_view>

namespace exchange {

namespace {

using std::string_view;

constexpr string_view kFirstLine = "ISO-10303-21;";
constexpr string_view kLastLine = "END-ISO-10303-21;";

bool isBlank(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\v';
}
bool isNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The bytes that end a plain run inside a parameter list.
constexpr std::array<bool, 256> kParamStops = [] {
    std::array<bool, 256> stops{};
    for (unsigned char c : string_view("'\"/();"))
        stops[c] = true;
    return stops;
}();

// A pass over the text; every step returns false where the text is not well-formed, and the
// scan then leaves the judgement to the full read.
class Reader {
  public:
    Reader(const char* begin, const char* end) : m_p(begin), m_end(end) {}

    bool atEnd() const { return m_p >= m_end; }
    char peek() const { return *m_p; }
    void step() { ++m_p; }
    bool startsWith(string_view word) const {
        return size_t(m_end - m_p) >= word.size() &&
               std::memcmp(m_p, word.data(), word.size()) == 0;
    }
    void skip(size_t n) { m_p += n; }
    bool atComment() const { return m_p + 1 < m_end && m_p[0] == '/' && m_p[1] == '*'; }

    // A string in single quotes (a doubled quote inside reads as two strings side by side,
    // which skips the same) or a binary in double quotes.
    bool skipString() {
        const char quote = *m_p++;
        const void* close = std::memchr(m_p, quote, size_t(m_end - m_p));
        if (!close) return false;
        m_p = static_cast<const char*>(close) + 1;
        return true;
    }
    bool skipComment() {
        m_p += 2;
        for (;;) {
            const void* star = std::memchr(m_p, '*', size_t(m_end - m_p));
            if (!star) return false;
            m_p = static_cast<const char*>(star) + 1;
            if (m_p < m_end && *m_p == '/') {
                ++m_p;
                return true;
            }
        }
    }
    bool skipBlank() {
        while (m_p < m_end) {
            if (isBlank(*m_p))
                ++m_p;
            else if (atComment()) {
                if (!skipComment()) return false;
            } else
                break;
        }
        return true;
    }
    // A keyword, "!" first for a user-defined one; empty where none begins.
    string_view name() {
        const char* start = m_p;
        if (m_p < m_end && *m_p == '!') ++m_p;
        while (m_p < m_end && isNameChar(*m_p))
            ++m_p;
        return string_view(start, size_t(m_p - start));
    }
    bool skipDigits() {
        const char* start = m_p;
        while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
            ++m_p;
        return m_p > start;
    }
    // From an opening parenthesis past the one that closes it; what lies between (numbers,
    // references, typed values, nested lists) does not name the instance's entity.
    bool skipParameters() {
        int depth = 0;
        while (m_p < m_end) {
            const char c = *m_p;
            if (!kParamStops[static_cast<unsigned char>(c)]) {
                ++m_p;
                continue;
            }
            switch (c) {
            case '(':
                ++depth;
                ++m_p;
                break;
            case ')':
                ++m_p;
                if (--depth == 0) return true;
                break;
            case '\'':
            case '"':
                if (!skipString()) return false;
                break;
            case '/':
                if (atComment()) {
                    if (!skipComment()) return false;
                } else
                    ++m_p;
                break;
            default: // ';' inside a parameter list
                return false;
            }
        }
        return false;
    }

  private:
    const char* m_p;
    const char* m_end;
};

bool contains(string_view name, string_view part) {
    return name.find(part) != string_view::npos;
}

// Whether an entity of this name (upper case) can be, or make, a face that is no plane. Names
// with "SURFACE" that are no surface are let through; everything else with it counts, as do
// the solids and meshes whose faces the reader makes itself.
bool mayMakeCurvedFace(string_view name) {
    if (contains(name, "SURFACE")) {
        for (string_view harmless :
             {"SURFACE_CURVE", "SURFACE_SIDE_STYLE", "FACE_SURFACE",
              "MANIFOLD_SURFACE_SHAPE_REPRESENTATION", "SHELL_BASED_SURFACE_MODEL"})
            if (name == harmless) return false;
        return !name.starts_with("SURFACE_STYLE");
    }
    for (string_view solid : {"CYLINDER", "TORUS", "SPHERE", "CONE", "REVOLVED", "EXTRUDED",
                              "SWEPT", "TESSELLATED", "TRIANGULATED", "BOOLEAN_RESULT", "CSG_"})
        if (contains(name, solid)) return true;
    return false;
}

// True when the name at the reader counts as a possible tube surface.
bool countsAsCurved(string_view name) {
    char upper[128];
    if (name.size() > sizeof upper) return true; // no entity of ours is named that long
    for (size_t i = 0; i < name.size(); ++i)
        upper[i] = (name[i] >= 'a' && name[i] <= 'z') ? char(name[i] - 'a' + 'A') : name[i];
    return mayMakeCurvedFace(string_view(upper, name.size()));
}

} // namespace

SurfaceScan scanStepText(QByteArrayView text) {
    constexpr SurfaceScan unsure = SurfaceScan::MayHoldTube;
    Reader in(text.data(), text.data() + text.size());
    if (!in.skipBlank() || !in.startsWith(kFirstLine)) return unsure;
    in.skip(kFirstLine.size());

    long instances = 0;
    while (!in.atEnd()) {
        const char c = in.peek();
        if (c == '\'' || c == '"') {
            if (!in.skipString()) return unsure;
        } else if (in.atComment()) {
            if (!in.skipComment()) return unsure;
        } else if (c == 'E' && in.startsWith(kLastLine)) {
            return instances > 0 ? SurfaceScan::NoTubeSurface : unsure;
        } else if (c == '#') {
            // "#12 = NAME(...);" or, a complex instance, "#12 = (A(...) B(...) ...);"
            in.step();
            if (!in.skipDigits() || !in.skipBlank() || in.atEnd() || in.peek() != '=')
                return unsure;
            in.step();
            if (!in.skipBlank() || in.atEnd()) return unsure;
            const bool complex = in.peek() == '(';
            if (complex) in.step();
            for (;;) {
                if (!in.skipBlank() || in.atEnd()) return unsure;
                if (complex && in.peek() == ')') {
                    in.step();
                    break;
                }
                const string_view name = in.name();
                if (name.empty()) return unsure;
                if (countsAsCurved(name)) return SurfaceScan::MayHoldTube;
                if (!in.skipBlank() || in.atEnd() || in.peek() != '(' || !in.skipParameters())
                    return unsure;
                if (!complex) break;
            }
            if (!in.skipBlank() || in.atEnd() || in.peek() != ';') return unsure;
            in.step();
            ++instances;
        } else {
            in.step();
        }
    }
    return unsure; // the last line is missing: cut short
}

SurfaceScan scanStepFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return SurfaceScan::MayHoldTube;
    const qint64 size = file.size();
    if (const uchar* mapped = file.map(0, size))
        return scanStepText(QByteArrayView(reinterpret_cast<const char*>(mapped), size));
    return scanStepText(file.readAll());
}

QString noTubeSurfaces() {
    return QStringLiteral("Das Modell enthält keine Rohrflächen (weder Zylinder noch Torus).");
}

QString refusedByScan(const QString& path) {
    return scanStepFile(path) == SurfaceScan::NoTubeSurface ? noTubeSurfaces() : QString();
}

} // namespace exchange
