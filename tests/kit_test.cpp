// The judge kit held through a grading, told apart from a solution's fault,
// and reports written all or none.
#include "verdicts/kit.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "run/fault.h"
#include "run/files.h"

namespace {

namespace fs = std::filesystem;

// Writes text to path as an executable script.
void writeScript(const fs::path &path, const std::string &text) {
    ASSERT_TRUE(run::writeWhole(path.string(), "#!/bin/sh\n" + text + "\n"));
    fs::permissions(path, fs::perms::owner_all);
}

// Returns whether an exclusive lock on folder can be taken now, as a build
// that removes an old kit tries it.
bool freeToRemove(const fs::path &folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool taken = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) close(fd);
    return taken;
}

class KitTest : public ::testing::Test {
  protected:
    run::TempFolder temp{"kit-test"};
    fs::path root = temp.path;
};

TEST_F(KitTest, LinkedKitIsResolvedAndHeldUntilReleased) {
    fs::create_directories(root / "kits" / "a");
    writeScript(root / "kits" / "a" / "script", "echo a");
    fs::create_symlink("kits/a/script", root / "script");
    {
        run::SharedFolderLock held((root / "script").string());
        EXPECT_EQ(held.file, fs::canonical(root / "kits" / "a" / "script").string());
        EXPECT_FALSE(freeToRemove(root / "kits" / "a"));
    }
    EXPECT_TRUE(freeToRemove(root / "kits" / "a"));
}

TEST_F(KitTest, MissingKitHoldsNothing) {
    run::SharedFolderLock held((root / "none").string());
    EXPECT_EQ(held.file, "");
}

struct KitCheckCase {
    const char *name;
    const char *said;     // what the script says of its content now, or nullptr for no script
    const char *atStart;  // what it said at the start
    bool fault;           // whether a failed compile is the kit's fault
};

class KitCheckTest : public ::testing::TestWithParam<KitCheckCase> {};

TEST_P(KitCheckTest, FailedCompileIsTheKitsOnlyWhenItsContentChanged) {
    run::TempFolder temp("kit-test");
    std::string script = temp.path + "/asignarprev-build-judge";
    if (GetParam().said != nullptr) writeScript(script, std::string("echo ") + GetParam().said);
    if (GetParam().fault) {
        EXPECT_THROW(verdicts::checkKitAfterFailure(script, GetParam().atStart, temp.path), run::Fault);
    } else {
        EXPECT_NO_THROW(verdicts::checkKitAfterFailure(script, GetParam().atStart, temp.path));
    }
}

INSTANTIATE_TEST_SUITE_P(Kits, KitCheckTest,
                         ::testing::Values(KitCheckCase{"Unchanged", "abc", "abc", false},
                                           KitCheckCase{"Changed", "abd", "abc", true},
                                           KitCheckCase{"Gone", nullptr, "abc", true},
                                           KitCheckCase{"NeverKnown", nullptr, "", false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(KitTest, ReportsAreWrittenAllOrNone) {
    std::string kept = (root / "kept.json").string();
    ASSERT_TRUE(run::writeWhole(kept, "old"));
    std::optional<run::WriteFailure> failed =
        run::writeAllOrNone({{kept, "new"}, {(root / "none" / "r.csv").string(), "x"}});
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->path, (root / "none" / "r.csv").string());
    EXPECT_EQ(failed->error, ENOENT) << "errno as the write failed, not after the temporaries went";
    EXPECT_EQ(run::readFile(kept), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1) << "a temporary was left";
    EXPECT_FALSE(run::writeAllOrNone({{kept, "new"}, {(root / "r.csv").string(), "x"}}));
    EXPECT_EQ(run::readFile(kept), "new");
    EXPECT_EQ(run::readFile((root / "r.csv").string()), "x");
}

}  // namespace
