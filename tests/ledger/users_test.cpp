// Several users of one machine sharing map files and directories: whose
// symbolic links a save follows, who owns the file after a save, and saves
// that only a rewrite in place can do. The other users are made with
// setpriv, which needs root; without it the tests are skipped.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ledger_support.h"
#include "processes.h"

namespace tolva::test {
namespace {

namespace fs = std::filesystem;

constexpr uid_t alice = 3001, bob = 3002;
constexpr gid_t team = 3500, bobsGroup = 3600;

std::string setprivPath() {
  for (const char* path : {"/usr/bin/setpriv", "/bin/setpriv"})
    if (access(path, X_OK) == 0) return path;
  return "";
}

struct User {
  uid_t uid;
  gid_t gid;
  std::vector<gid_t> groups;  // supplementary
};

// ledger_client run as the user (root runs it as it is).
ProcessResult client(const User& user, const std::vector<std::string>& args) {
  std::vector<std::string> argv;
  if (user.uid != 0) {
    std::string groups;
    for (const gid_t group : user.groups) groups += (groups.empty() ? "" : ",") + std::to_string(group);
    argv = {setprivPath(), "--reuid=" + std::to_string(user.uid), "--regid=" + std::to_string(user.gid),
            groups.empty() ? "--clear-groups" : "--groups=" + groups, "--"};
  }
  const std::vector<std::string> command = targetCommand(LEDGER_CLIENT_PATH);
  argv.insert(argv.end(), command.begin(), command.end());
  argv.insert(argv.end(), args.begin(), args.end());
  return run(argv);
}

// "saved" or the client's complaint.
std::string saveAs(const User& user, const std::string& file) {
  const ProcessResult result = client(user, {"save-sample", file, "1", "10"});
  return result.status == 0 ? "saved" : result.err;
}

std::string loadAs(const User& user, const std::string& file) { return client(user, {"load", file}).out; }

// A directory that other users can reach, with the mode and owner given.
class SharedDirectory {
 public:
  SharedDirectory(mode_t mode, uid_t owner, gid_t group) : path_(base_ / "shared") {
    fs::permissions(base_.path(), fs::perms(0755));
    fs::create_directory(path_);
    if (chown(path_.c_str(), owner, group) != 0 || chmod(path_.c_str(), mode) != 0) ADD_FAILURE() << path_;
  }
  [[nodiscard]] const fs::path& path() const { return path_; }
  [[nodiscard]] std::string operator/(const std::string& name) const { return path_ / name; }
  [[nodiscard]] const TempDir& base() const { return base_; }

 private:
  TempDir base_;
  fs::path path_;
};

void makeFile(const std::string& path, const std::string& content, uid_t owner, gid_t group, mode_t mode) {
  writeFile(path, content);
  ASSERT_EQ(chown(path.c_str(), owner, group), 0);
  ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

struct stat statusOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status;
}

class LedgerUsers : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "other users need root (setpriv)";
    if (setprivPath().empty()) GTEST_SKIP() << "setpriv is not installed";
  }
};

struct OwnerCase {
  const char* name;
  User saver;
  uid_t ownerAfter;  // the owner is kept where the saver may keep it
};

void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }

class Ownership : public LedgerUsers, public ::testing::WithParamInterface<OwnerCase> {};

// A map shared by a group, in a directory of the group: whoever of them
// saves, the file keeps its group and mode, and its owner can load it.
TEST_P(Ownership, GroupAndModeKept) {
  const OwnerCase& c = GetParam();
  const SharedDirectory dir(0770, 0, team);
  const std::string file = dir / "map";
  makeFile(file, "", alice, team, 0660);
  ASSERT_EQ(saveAs(c.saver, file), "saved");
  const struct stat after = statusOf(file);
  EXPECT_EQ(after.st_uid, c.ownerAfter);
  EXPECT_EQ(after.st_gid, team);
  EXPECT_EQ(after.st_mode & 07777, 0660U);
  EXPECT_EQ(loadAs({alice, team, {}}, file), "loaded 10\n");
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"map"});
}

INSTANTIATE_TEST_SUITE_P(Cases, Ownership,
                         ::testing::Values(OwnerCase{"Owner", {alice, team, {}}, alice},
                                           OwnerCase{"OtherMemberOfTheGroup", {bob, bobsGroup, {team}}, bob},
                                           OwnerCase{"Root", {0, 0, {}}, alice}),
                         [](const ::testing::TestParamInfo<OwnerCase>& param) { return param.param.name; });

struct LinkCase {
  const char* name;
  uid_t linkOwner;
  User follower;
  bool followed;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class StickyLink : public LedgerUsers, public ::testing::WithParamInterface<LinkCase> {};

// Anyone can put a link into /tmp: a link there is followed only when it is
// the follower's own or the directory owner's, whatever the kernel's
// setting for that. A link that is not followed leaves the link and its
// target (or its absence) as they were.
TEST_P(StickyLink, FollowedOnlyFromItsOwnerOrTheDirectorysOwner) {
  const LinkCase& c = GetParam();
  const SharedDirectory tmp(01777, 0, 0);
  const fs::path home = tmp.base().path() / "home";
  fs::create_directory(home);
  const std::string notes = home / "notes", absent = home / ".profile";
  makeFile(notes, "notes\n", c.follower.uid, c.follower.gid, 0644);
  ASSERT_EQ(chown(home.c_str(), c.follower.uid, c.follower.gid), 0);
  const std::string link = tmp / "x.map", dangling = tmp / "y.map";
  fs::create_symlink(notes, link);
  fs::create_symlink(absent, dangling);
  ASSERT_EQ(lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
  ASSERT_EQ(lchown(dangling.c_str(), c.linkOwner, c.linkOwner), 0);
  const struct stat before = statusOf(notes);

  if (c.followed) {
    EXPECT_EQ(saveAs(c.follower, link), "saved");
    EXPECT_EQ(loadAs(c.follower, link), "loaded 10\n");
    EXPECT_EQ(saveAs(c.follower, dangling), "saved");
    EXPECT_TRUE(fs::exists(absent));
  } else {
    EXPECT_EQ(loadAs(c.follower, link), "null: Permission denied\n");
    EXPECT_EQ(saveAs(c.follower, link), "ledger_client: save: Permission denied\n");
    EXPECT_EQ(saveAs(c.follower, dangling), "ledger_client: save: Permission denied\n");
    EXPECT_EQ(readFile(notes), "notes\n");
    EXPECT_EQ(statusOf(notes).st_mtime, before.st_mtime);
    EXPECT_FALSE(fs::exists(absent));
    EXPECT_EQ(statusOf(notes).st_ino, before.st_ino);
  }
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(statusOf(notes).st_uid, before.st_uid);
  EXPECT_EQ(filesIn(tmp.path()), (std::vector<std::string>{"x.map", "y.map"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, StickyLink,
                         ::testing::Values(LinkCase{"OtherUsersLink", bob, {alice, alice, {}}, false},
                                           LinkCase{"OtherUsersLinkAndRoot", bob, {0, 0, {}}, false},
                                           LinkCase{"OwnLink", alice, {alice, alice, {}}, true},
                                           LinkCase{"DirectoryOwnersLink", 0, {alice, alice, {}}, true}),
                         [](const ::testing::TestParamInfo<LinkCase>& param) { return param.param.name; });

struct InPlaceCase {
  const char* name;
  mode_t directoryMode;
};

void PrintTo(const InPlaceCase& c, std::ostream* os) { *os << c.name; }

class InPlace : public LedgerUsers, public ::testing::WithParamInterface<InPlaceCase> {};

// Alice's map, which anyone may write, in a directory where Bob may not
// replace it: the save rewrites it in place, and it stays Alice's.
TEST_P(InPlace, WritableMapThatCannotBeReplaced) {
  const InPlaceCase& c = GetParam();
  const SharedDirectory dir(c.directoryMode, 0, 0);
  const std::string file = dir / "map";
  makeFile(file, "other :  1 : kept\n", alice, alice, 0666);
  const struct stat before = statusOf(file);
  ASSERT_EQ(saveAs({bob, bob, {}}, file), "saved");
  const struct stat after = statusOf(file);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, alice);
  EXPECT_EQ(after.st_gid, alice);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(loadAs({alice, alice, {}}, file), "loaded 10\n");
  EXPECT_EQ(readFile(file).substr(0, 18), "other :  1 : kept\n");
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"map"});
}

INSTANTIATE_TEST_SUITE_P(Cases, InPlace,
                         ::testing::Values(InPlaceCase{"DirectoryNotWritable", 0555},
                                           InPlaceCase{"StickyDirectory", 01777}),
                         [](const ::testing::TestParamInfo<InPlaceCase>& param) { return param.param.name; });

// Bob, who may create files in /tmp, puts a file at the name a save used to
// write beside Alice's map m, and one at a name of the shape it writes now.
// Her save still replaces the map whole, and leaves Bob's files as they are;
// a crash leftover of her own is removed. Her own file named as a save of
// her map n used to name its new content stays too.
TEST_F(LedgerUsers, TemporaryNamesNobodyElseCanTake) {
  const SharedDirectory tmp(01777, 0, 0);
  const std::vector<std::string> bobs = {".m.ledger-new", ".m.ledger-0123456789abcdef"};
  for (const std::string& name : bobs) makeFile(tmp / name, "bob's\n", bob, bob, 0644);
  makeFile(tmp / ".m.ledger-fedcba9876543210", "left over\n", alice, alice, 0600);
  makeFile(tmp / ".n.ledger-new", "alice's\n", alice, alice, 0644);
  for (const char* name : {"m", "n"}) {
    const std::string file = tmp / name;
    makeFile(file, "other :  1 : kept\n", alice, alice, 0644);
    const struct stat before = statusOf(file);
    ASSERT_EQ(saveAs({alice, alice, {}}, file), "saved");
    EXPECT_NE(statusOf(file).st_ino, before.st_ino) << name << " rewritten in place";
    EXPECT_EQ(loadAs({alice, alice, {}}, file), "loaded 10\n");
  }
  for (const std::string& name : bobs) EXPECT_EQ(readFile(tmp / name), "bob's\n") << name;
  EXPECT_EQ(readFile(tmp / ".n.ledger-new"), "alice's\n");
  EXPECT_EQ(filesIn(tmp.path()),
            (std::vector<std::string>{".m.ledger-0123456789abcdef", ".m.ledger-new", ".n.ledger-new", "m", "n"}));
}

}  // namespace
}  // namespace tolva::test
