// make judge and make ref (judging/judge_tool.h): the arguments, and the end
// that every way of stopping takes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "judging/judge_tool.h"
#include "run/files.h"
#include "run/process.h"
#include "verdicts/jobs.h"

namespace {

[[noreturn]] void usage() {
    std::fputs(
        "Use: asignarprev-judge ref KIT SOLUCION_PROPIA DIRECTORIO ID\n"
        "     asignarprev-judge judge KIT SOLUCION_PROPIA SOLUCION DIRECTORIO ID [--limite-tiempo S]\n"
        "     asignarprev-judge extra KIT SOLUCION DIRECTORIO ID [ARGUMENTOS...]\n",
        stderr);
    std::exit(2);
}

}  // namespace

int main(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // make extra's own arguments follow its five and go to the checks as given.
    std::vector<std::string> extraArgs;
    bool extra = args.size() >= 5 && args[0] == "extra";
    if (extra) {
        extraArgs.assign(args.begin() + 5, args.end());
        args.resize(5);
    }
    int64_t wallSeconds = 0;
    if (args.size() == 8 && args[6] == "--limite-tiempo") {
        std::optional<int64_t> seconds = verdicts::wallSecondsOf(args[7]);
        if (!seconds) usage();
        wallSeconds = *seconds;
        args.resize(6);
    }
    bool record = args.size() == 5 && args[0] == "ref";
    if (!record && !extra && !(args.size() == 6 && args[0] == "judge")) usage();
    // Every child runs in a folder of its own: the paths it gets are absolute.
    for (size_t i = 1; i + 1 < args.size(); ++i) args[i] = std::filesystem::absolute(args[i]).string();

    run::installInterruptHandlers();
    run::TempFolder temp("asignarprev-judge");
    if (temp.path.empty()) {
        std::perror("asignarprev-judge: carpeta temporal");
        return 1;
    }
    // The kit that make judge started with, held to its end: a build
    // meanwhile installs another and leaves this one alone.
    run::SharedFolderLock kit(args[1]);
    if (kit.file.empty()) {
        std::fprintf(stderr, "No existe el kit del juez: %s\n", args[1].c_str());
        return 1;
    }
    judging::ProgressLine progress;
    try {
        judging::Setting setting = judging::settingOf(kit.file, args[args.size() - 2], args.back(), temp.path);
        if (extra) return judging::extraChecks(args[2], extraArgs, setting);
        if (record) {
            judging::makeReference(args[2], setting, progress);
            return 0;
        }
        return judging::judge(args[2], args[3], wallSeconds, setting, progress);
    } catch (const judging::Ended &ended) {
        return ended.status;
    } catch (const run::Interrupted &interrupted) {
        progress.clear();
        return 128 + interrupted.signal;
    } catch (const std::exception &e) {
        progress.clear();
        std::fprintf(stderr, "asignarprev-judge: %s\n", e.what());
        return 1;
    }
}
