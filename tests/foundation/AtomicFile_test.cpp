#include "foundation/AtomicFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/IOException.h"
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
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }

  TemporaryFolder folder{"atomic-file"};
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
  EXPECT_EQ(entries(), 3u);
  EXPECT_TRUE(fs::is_directory(dir / "c.txt"));
}

}  // namespace
