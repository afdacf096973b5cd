/*
 * Checks that a file's new content goes first to a temporary file in the same folder and reaches
 * the target only on commit. Each test starts from a fixture folder holding two old files, then
 * reads contents back and counts folder entries, so a leftover temporary shows up as a wrong
 * count. The last test plants temporaries under made-up writer ids and checks which of them a
 * replacement clears away.
 */
#include "foundation/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/IOException.h"
#include "foundation/StaleTemporaries.h"
#include "support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

class PendingReplacementTest : public testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir / "a.txt") << "old a";
    std::ofstream(dir / "b.txt") << "old b";
  }

  std::string read(const std::string& name) const {
    std::ifstream in(dir / name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Counts subfolders and dot files too, so a hidden temporary cannot escape the count.
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }

  TemporaryFolder folder{"atomic-file"};
  // Initialised from `folder`, so it must stay declared after it.
  const fs::path dir = folder.path();
};

TEST_F(PendingReplacementTest, NothingChangesBeforeCommitAndAnAbandonedOneLeavesNoTrace) {
  {
    PendingReplacement a(path("a.txt"), "new a");
    EXPECT_EQ(read("a.txt"), "old a");
    EXPECT_EQ(entries(), 3u);  // a.txt, b.txt and the temporary file
  }
  EXPECT_EQ(read("a.txt"), "old a");
  EXPECT_EQ(entries(), 2u);

  PendingReplacement a(path("a.txt"), "new a");
  // The pending change travels with the move: `moved` alone commits it, and only once, as a second
  // commit throws.
  PendingReplacement moved(std::move(a));
  moved.commit();
  EXPECT_EQ(read("a.txt"), "new a");
  EXPECT_EQ(entries(), 2u);
  EXPECT_THROW(moved.commit(), IOException);
}

TEST_F(PendingReplacementTest, AFolderTargetFailsBeforeAnythingIsWritten) {
  fs::create_directories(dir / "c.txt");
  EXPECT_THROW(PendingReplacement(path("c.txt"), "x"), IOException);
  EXPECT_THROW(replace_file(path("c.txt"), "x"), IOException);
  EXPECT_THROW(PendingReplacement(path("missing/d.txt"), "x"), IOException);
  // The three are a.txt, b.txt and the folder c.txt; the failed attempts add no temporary and no
  // "missing" folder.
  EXPECT_EQ(entries(), 3u);
  EXPECT_TRUE(fs::is_directory(dir / "c.txt"));
}

}  // namespace

namespace {

// The temporary a writer of this host with process id `pid` would leave for `name`.
std::string temporary_of(const std::filesystem::path& dir, const std::string& name, pid_t pid) {
  const std::string mine = temporary_name_for((dir / name).string(), 7);
  const std::string own_pid = "." + std::to_string(::getpid()) + ".";
  // Searches from the end because the folder or file name may contain the same digits. With own id
  // 4321 and `pid` 99, a name ending in ".4321.7" becomes one ending in ".99.7".
  const std::size_t at = mine.rfind(own_pid);
  return mine.substr(0, at) + "." + std::to_string(pid) + ".7";
}

// A process id that no longer exists: a child that has ended and been reaped.
pid_t ended_process() {
  const pid_t child = ::fork();
  // `_exit` ends the child without running the exit handlers or flushing the stdio buffers it
  // inherited from the test runner.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// Each of the three survivors differs from `stale` in one respect: a running writer, another
// target or another host.
TEST_F(PendingReplacementTest,
       TemporariesOfWritersThatAreGoneAreRemovedBeforeTheirTargetIsWritten) {
  const pid_t gone = ended_process();
  const std::string stale = temporary_of(dir, "a.txt", gone);
  const std::string live = temporary_of(dir, "a.txt", ::getppid());  // a running process
  const std::string other_target = temporary_of(dir, "b.txt", gone);
  const std::string other_host = path(".a.txt.tmp.elsewhere." + std::to_string(gone) + ".1");
  for (const std::string& p : {stale, live, other_target, other_host}) std::ofstream(p) << "x";

  replace_file(path("a.txt"), "new a");
  EXPECT_EQ(read("a.txt"), "new a");
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::exists(other_target));  // b.txt is not written
  EXPECT_TRUE(fs::exists(other_host));    // its writer may be at work on another machine
}

}  // namespace
