#include "app/PFrameStats.h"

#include "Render/PRender.h"
#include "base/PEnvironment.h"
#include "base/PLog.h"
#include "core/PGlobalTimer.h"
#include "world/level/PLevel.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <sched.h>
#include <sstream>
#include <thread>

namespace {

// The cores this process may run on (a `taskset` narrows them), which is what llvmpipe's
// rasteriser and the game share; the machine's count when the affinity cannot be read.
unsigned UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        return unsigned(CPU_COUNT(&set));
    return std::thread::hardware_concurrency();
}

const char kVariable[] = "KORSAVIA_FRAME_STATS";
const char kToLog[] = "log";

// Writes text to a new file at path; false, with errno set, when it cannot be opened or written
// whole.
bool WriteWhole(const std::string& path, const std::string& text)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const int error = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written)
        errno = error;
    return written && closed;
}

} // namespace

CPFrameStats::CPFrameStats()
{
    if (FileFromEnvironment(kVariable, m_target))
        CPRender::SetFrameObserver(this);
}

CPFrameStats::~CPFrameStats()
{
    if (m_target.empty())
        return;
    CPRender::SetFrameObserver(nullptr);
    const std::string report = Report();
    if (m_target == kToLog) {
        std::istringstream lines(report);
        for (std::string line; std::getline(lines, line);)
            GetLog().Printf(EPLogLevel::Note, EPLogTag::Frames, "FRAMES: %s", line.c_str());
        return;
    }
    // An operator's report at a path of their choosing: written beside it, then moved over it.
    // Said on standard error when that fails, since the log may go nowhere.
    const std::string temporary = m_target + ".tmp";
    if (!WriteWhole(temporary, report) || std::rename(temporary.c_str(), m_target.c_str()) != 0) {
        const int error = errno;
        std::remove(temporary.c_str());
        SayUnopenedFile(kVariable, m_target, error, "the frame figures are not written");
    }
}

std::string CPFrameStats::GetFilePath() const
{
    return m_target == kToLog ? std::string() : m_target;
}

void CPFrameStats::OnFrameDrawn(const SPFrameCounts& counts)
{
    const Clock::time_point now = Clock::now();
    const double seconds = m_hasLast ? std::chrono::duration<double>(now - m_last).count() : 0.0;
    const bool hadLast = m_hasLast;
    m_last = now;
    m_hasLast = true;
    const bool inLevel = CPLevel::GetInstance() != nullptr;
    // The first frame of a level's stretch carried its loading: it is not one of the level's.
    const bool counted = hadLast && inLevel && m_wasInLevel;
    m_wasInLevel = inLevel;
    AddFrame(seconds, g_frameDelta, counts, counted);
}

void CPFrameStats::AddFrame(double seconds, float gameSeconds, const SPFrameCounts& counts, bool inLevel)
{
    ++m_allFrames;
    if (!inLevel)
        return;
    m_frameSeconds.push_back(float(seconds));
    m_gameSeconds += gameSeconds;
    m_draws += counts.Draws();
    m_triangles += counts.Triangles();
    m_batchDraws += counts.batchDraws;
    m_instanceDraws += counts.instanceDraws;
    m_groups += counts.groups;
    m_batchGroups += counts.batchGroups;
    m_framesEqual += counts.Draws() == counts.batchGroups + counts.instanceDraws ? 1 : 0;
}

std::string CPFrameStats::Report() const
{
    const size_t frames = m_frameSeconds.size();
    const double total = std::accumulate(m_frameSeconds.begin(), m_frameSeconds.end(), 0.0);
    std::vector<float> slowest = m_frameSeconds;
    const size_t tail = frames > 0 ? std::max<size_t>(1, frames / 100) : 0;
    std::partial_sort(slowest.begin(), slowest.begin() + tail, slowest.end(), std::greater<float>());
    const double tailTotal = std::accumulate(slowest.begin(), slowest.begin() + tail, 0.0);
    const double n = frames > 0 ? double(frames) : 1.0;
    const char* threads = std::getenv("LP_NUM_THREADS");

    char text[1200];
    std::snprintf(text, sizeof(text),
                  "frames = %zu\nseconds = %.3f\ngame_seconds = %.3f\nfps_mean = %.2f\nfps_low1 = %.2f\n"
                  "frame_ms_max = %.2f\ndraws_per_frame = %.2f\ntriangles_per_frame = %.1f\n"
                  "batch_draws_per_frame = %.2f\ninstance_draws_per_frame = %.2f\ngroups_per_frame = %.2f\n"
                  "batch_groups_per_frame = %.2f\nframes_draws_equal_groups = %lld\ncores = %u\n"
                  "llvmpipe_threads = %s\nall_frames = %lld\n",
                  frames, total, m_gameSeconds, total > 0.0 ? double(frames) / total : 0.0,
                  tailTotal > 0.0 ? double(tail) / tailTotal : 0.0,
                  frames > 0 ? 1000.0 * double(slowest.front()) : 0.0, double(m_draws) / n,
                  double(m_triangles) / n, double(m_batchDraws) / n, double(m_instanceDraws) / n,
                  double(m_groups) / n, double(m_batchGroups) / n, static_cast<long long>(m_framesEqual),
                  UsableCores(), threads && *threads ? threads : "default",
                  static_cast<long long>(m_allFrames));
    return text;
}
