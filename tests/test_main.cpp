// Test entry: a QApplication on the offscreen platform and a fresh program directory per process.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::string tmpl = (std::filesystem::temp_directory_path() / "vmtest-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 2;
  setenv("VELLAMOR_HOME", tmpl.c_str(), 1);
  QApplication app(argc, argv);
  int rc = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(tmpl, ec);
  return rc;
}
