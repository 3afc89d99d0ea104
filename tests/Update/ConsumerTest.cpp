// The Update library as another project uses it: installed into a prefix of its own, then a
// separate small project (tests/Update/Consumer) is configured against that prefix, once through
// find_package(ZazaUpdate) and once through pkg-config, built, and run against the loopback
// servers. It sees only the installed headers and library, so the last-error value it reads is
// the library's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/Support/Command.h"
#include "tests/Update/LoopbackServers.h"

namespace {

namespace fs = std::filesystem;

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

class UpdateConsumer : public testserver::LoopbackTest {
 protected:
  static void SetUpTestSuite() {
    LoopbackTest::SetUpTestSuite();
    folder = new testsupport::TempDir();
    prefix = folder->path() / "prefix";
    for (const char* component : {"Update", "Development"}) {
      installed = installed &&
                  Run(std::string(CMAKE_PROGRAM " --install " BUILD_DIR " --prefix ") +
                          Quoted(prefix) + " --component " + component,
                      "install.log") == 0;
    }
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
    LoopbackTest::TearDownTestSuite();
  }

  static int Run(const std::string& command, const std::string& log) {
    int status = testsupport::RunCommand(command, folder->path() / log);
    last = testsupport::ReadFile(folder->path() / log);
    return status;
  }

  // Configures and builds the consumer in `build` with the extra configure arguments.
  static bool Build(const fs::path& build, const std::string& arguments) {
    const std::string flags = CONSUMER_FLAGS;
    return Run(std::string(CMAKE_PROGRAM " -G Ninja -S " CONSUMER_SOURCE_DIR " -B ") +
                   Quoted(build) + " -DCMAKE_CXX_COMPILER=" CXX_COMPILER +
                   (flags.empty() ? "" : " '-DCMAKE_CXX_FLAGS=" + flags + "'") + " " +
                   arguments,
               "configure.log") == 0 &&
           Run(CMAKE_PROGRAM " --build " + Quoted(build), "build.log") == 0;
  }

  // The consumer's one output line for a URL, run with the installed library only.
  static std::string Fetch(const fs::path& build, const std::string& url) {
    Run("LD_LIBRARY_PATH=" + Quoted(prefix / "lib") + " " + Quoted(build / "update_consumer") +
            " " + url,
        "run.log");
    return last.substr(0, last.find('\n'));
  }

  static testsupport::TempDir* folder;
  static fs::path prefix;
  static bool installed;
  static std::string last;
};

testsupport::TempDir* UpdateConsumer::folder = nullptr;
fs::path UpdateConsumer::prefix;
bool UpdateConsumer::installed = true;
std::string UpdateConsumer::last;

TEST_F(UpdateConsumer, InstalledHeadersAreTheInterfaceAndTheWindowsNamesItUses) {
  ASSERT_TRUE(installed) << last;
  std::set<std::string> headers;
  for (const auto& entry : fs::recursive_directory_iterator(prefix / "include")) {
    if (entry.is_regular_file()) headers.insert(fs::relative(entry.path(), prefix).string());
  }
  EXPECT_EQ(headers, (std::set<std::string>{"include/ZazaUpdate/HttpManager.h",
                                            "include/ZazaUpdate/UpdateTypes.h"}));
  EXPECT_TRUE(fs::exists(prefix / "lib/cmake/ZazaUpdate/ZazaUpdateConfig.cmake"));
  EXPECT_TRUE(fs::exists(prefix / "lib/pkgconfig/zaza-update.pc"));
}

TEST_F(UpdateConsumer, BuildsAndDownloadsThroughEitherWayOfFindingTheLibrary) {
  ASSERT_TRUE(installed) << last;
  struct Way {
    const char* name;
    std::string arguments;
    bool pkgConfig;
  } ways[] = {
      {"find_package", "-DCMAKE_PREFIX_PATH=" + Quoted(prefix), false},
      {"pkg-config", "-DUSE_PKG_CONFIG=ON", true},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    const fs::path build = folder->path() / (std::string("build-") + way.name);
    testsupport::SetEnvironment("PKG_CONFIG_PATH",
                             way.pkgConfig ? (prefix / "lib/pkgconfig").c_str() : nullptr);
    ASSERT_TRUE(Build(build, way.arguments)) << last;
    servers->TrustTestAuthority(true);
    EXPECT_EQ(Fetch(build, "http://127.0.0.1/pattern/300000"), "200 300000") << last;
    EXPECT_EQ(Fetch(build, "https://127.0.0.1/status/404"), "404 10") << last;
    // A failure's reason reaches the caller: a server whose authority is not trusted.
    servers->TrustTestAuthority(false);
    EXPECT_EQ(Fetch(build, "https://127.0.0.1/hello"), "failed 12045") << last;
  }
  testsupport::SetEnvironment("PKG_CONFIG_PATH", nullptr);
}

}  // namespace
