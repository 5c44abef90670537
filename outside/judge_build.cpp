#include "judge_build.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "judge_run.h"

namespace outside {

namespace fs = std::filesystem;

Job compileJob(const std::string &kit, const std::string &solution, bool extra, Isolation isolation) {
    fs::path kitDir = fs::path(kit).parent_path();
    std::string name = "./" + fs::path(solution).filename().string();
    std::vector<std::string> argv = {"./" + fs::path(kit).filename().string()};
    if (extra) argv.emplace_back("--extra");
    argv.insert(argv.end(), {name, "judges"});
    // The compile writes its judge in its own folder, which it alone sees.
    if (isolation != Isolation::kNone) isolation = Isolation::kWritable;
    return {argv, kToolLimits, "", {kit, (kitDir / "archives").string(), (kitDir / "include").string(), solution},
            "judges", isolation};
}

std::string installJudge(const Child &compile, const std::string &judgesDir) {
    // The script prints judges/KEY/PROGRAM, relative to its folder.
    fs::path built = compile.out.substr(0, compile.out.find('\n'));
    std::error_code ignored;
    if (compile.collected.empty() || built.empty()) {
        fs::remove_all(compile.collected, ignored);
        throw std::runtime_error("la compilacion no dejo un juez");
    }
    fs::path key = built.parent_path().filename();
    fs::path target = fs::path(judgesDir) / key;
    fs::create_directories(judgesDir);
    // Another build of the same key may have won: its judge is the same.
    if (std::rename((fs::path(compile.collected) / key).c_str(), target.c_str()) != 0 && !fs::exists(target)) {
        fs::remove_all(compile.collected, ignored);
        throw std::runtime_error("no se puede guardar el juez en " + target.string());
    }
    fs::remove_all(compile.collected, ignored);
    return (target / built.filename()).string();
}

}  // namespace outside
