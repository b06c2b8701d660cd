// ChildRun.h - a program run by a test as a child process in a folder of its own, with the
// sanitizer build's rule for LeakSanitizer's tracer: when the leak checker's stop-the-world
// tracer crashes at the program's exit (an intermittent fault of the sanitizer runtime under
// load, not a leak report), the run is made once more from the folder as it was before, and
// that run's result stands (as tools/sanitizers/lsan-retry.sh does for the test programs).
// Shared by the program-run tests and the benchmarks, so it asks nothing of a test framework.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

// Whether a run's error output shows LeakSanitizer's own tracer crashing at the program's exit:
// the leak check could not be made, whatever the run did before.
inline bool LeakTracerCrashed(const std::string& errors)
{
    return errors.find("Tracer caught signal") != std::string::npos &&
           errors.find("LeakSanitizer has encountered a fatal error") != std::string::npos;
}

// A copy of a folder taken at construction (links copied as links, not followed), removed with
// the object. Restore puts the folder back as it was then: what was added since goes, what was
// changed or removed comes back. The folder itself stays (it may be the working directory).
class CPFolderSnapshot {
public:
    explicit CPFolderSnapshot(const std::string& folder) : m_folder(folder)
    {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "korsavia-snapshot-XXXXXX").string();
        if (!mkdtemp(&pattern[0]))
            return;
        m_copy = pattern;
        std::error_code error;
        fs::copy(m_folder, m_copy, kCopy, error);
        m_taken = !error;
    }
    ~CPFolderSnapshot()
    {
        std::error_code error;
        if (!m_copy.empty())
            std::filesystem::remove_all(m_copy, error);
    }
    CPFolderSnapshot(const CPFolderSnapshot&) = delete;
    CPFolderSnapshot& operator=(const CPFolderSnapshot&) = delete;

    // False when the copy could not be made whole (nothing to restore from).
    bool Taken() const { return m_taken; }
    // False when the folder could not be put back whole.
    bool Restore() const
    {
        namespace fs = std::filesystem;
        std::error_code error;
        std::vector<fs::path> entries;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_folder, error))
            entries.push_back(entry.path());
        for (const fs::path& entry : entries)
            if (!error)
                fs::remove_all(entry, error);
        if (!error)
            fs::copy(m_copy, m_folder, kCopy, error);
        return !error;
    }

private:
    static constexpr std::filesystem::copy_options kCopy =
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks;

    std::string m_folder;
    std::string m_copy;                          // empty when no scratch folder could be made
    bool        m_taken = false;
};

// One run of command (a shell command line) in folder. Answers what it printed on standard
// output, and on standard error too when keepErrors; errors: its error output (also when it
// joins the answer); exitCode: its exit code, -1 when it did not end normally.
inline std::string RunInFolder(const std::string& folder, const std::string& command, bool keepErrors,
                               std::string& errors, int& exitCode)
{
    const std::string errorFile = std::filesystem::temp_directory_path().string() + "/korsavia-run-" +
                                  std::to_string(::getpid()) + ".err";
    const std::string line = "cd '" + folder + "' && " + command + (keepErrors ? " 2>&1" : " 2>'" + errorFile + "'");
    std::string output;
    errors.clear();
    exitCode = -1;
    FILE* pipe = popen(line.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), pipe))
        output += buffer;
    const int status = pclose(pipe);
    if (WIFEXITED(status))
        exitCode = WEXITSTATUS(status);
    if (keepErrors) {
        errors = output;
    } else {
        std::ifstream in(errorFile, std::ios::binary);
        errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::filesystem::remove(errorFile);
    }
    return output;
}

// Runs command in folder as RunInFolder does. A failed run whose error output shows
// LeakSanitizer's tracer crashing is made once more, from the folder as it was before the first
// run (which has written its saves, settings and log meanwhile); the second run's output and
// exit code stand, so a run counts as passed only when one completed with its leak check. The
// retry is said on standard error.
inline std::string RunLeakChecked(const std::string& folder, const std::string& command, bool keepErrors,
                                  int& exitCode)
{
    const CPFolderSnapshot before(folder);
    std::string errors;
    const std::string output = RunInFolder(folder, command, keepErrors, errors, exitCode);
    if (exitCode == 0 || !LeakTracerCrashed(errors))
        return output;
    if (!before.Taken() || !before.Restore()) {
        std::fprintf(stderr, "LeakSanitizer's tracer crashed at the program's exit, and its folder cannot be "
                             "put back for another run: the run fails\n");
        return output;
    }
    std::fprintf(stderr, "LeakSanitizer's tracer crashed at the program's exit: the run is made once more\n");
    return RunInFolder(folder, command, keepErrors, errors, exitCode);
}
