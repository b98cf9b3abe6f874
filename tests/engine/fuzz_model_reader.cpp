// Fuzzing entry of the model reader: any bytes, read into a fresh scene, then written and read
// again; the second reading must give the same scene counts.
#include "engine/ModelFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace engine;
    EngineState s;
    int yields = 0;
    LoadOptions options;
    options.interval = std::chrono::milliseconds(0);
    options.letInputThrough = [&] {
        // The scene is whole at every pause: the arrays cover the counts.
        if (s.scene.object_points.size() < std::size_t(s.scene.num_points) + 2 ||
            s.frame.world_points.size() < std::size_t(s.scene.num_points) + 2 ||
            s.scene.line_list.size() < std::size_t(s.scene.num_lines) + 2)
            std::abort();
        ++yields;
    };
    const QByteArrayView text(reinterpret_cast<const char*>(data), qsizetype(size));
    if (load_model_text(s, text, options) != LoadResult::Loaded) return 0;
    if (yields < s.scene.num_points + s.scene.num_lines)
        std::abort(); // a pause after every record kept
    for (int i = 1; i <= s.scene.num_lines; ++i)
        if (s.scene.line_list[i].a < 0 || s.scene.line_list[i].a > s.scene.num_points ||
            s.scene.line_list[i].b < 0 || s.scene.line_list[i].b > s.scene.num_points)
            std::abort();

    const auto written = buildModelText(snapshotModel(s));
    EngineState again;
    if (!written || load_model_text(again, *written) != LoadResult::Loaded) std::abort();
    if (again.scene.num_points != s.scene.num_points ||
        again.scene.num_lines != s.scene.num_lines ||
        again.view.suppress_lines != s.view.suppress_lines)
        std::abort();
    return 0;
}
