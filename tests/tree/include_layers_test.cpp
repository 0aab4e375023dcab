// The include lines of the source tree against the layer table of
// docs/ARCHITECTURE.md: a file includes headers of its own layer or of
// layers below it, never above, and no two folders include each other
// through any chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = VM_SOURCE_DIR;

// Folder (relative to the root, "/" separated) -> layer number.
using LayerTable = std::map<std::string, int>;

// The rows of the table under "## Layers": | n | `folder`, `folder` | ... |
LayerTable readLayerTable(const fs::path& page) {
  std::ifstream in(page);
  LayerTable table;
  std::string line;
  bool inSection = false;
  const std::regex row(R"(^\|\s*(\d+)\s*\|([^|]*)\|)");
  const std::regex folder(R"(`([^`]+)`)");
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0) inSection = line == "## Layers";
    std::smatch m;
    if (!inSection || !std::regex_search(line, m, row)) continue;
    const int layer = std::stoi(m[1]);
    const std::string cells = m[2];
    for (std::sregex_iterator it(cells.begin(), cells.end(), folder), end; it != end; ++it)
      table[(*it)[1]] = layer;
  }
  return table;
}

// The listed folder that holds a path: the longest prefix; "" when none.
std::string folderOf(const LayerTable& table, const std::string& path) {
  std::string best;
  for (const auto& [folder, layer] : table)
    if (path.rfind(folder + "/", 0) == 0 && folder.size() > best.size()) best = folder;
  return best;
}

struct Include {
  std::string file;  // the including file, relative to the root
  int line = 0;
  std::string target;
};

std::vector<Include> projectIncludes(const std::vector<std::string>& tops) {
  std::vector<Include> found;
  const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  for (const std::string& top : tops) {
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / top)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      std::ifstream in(entry.path());
      std::string text;
      int n = 0;
      while (std::getline(in, text)) {
        ++n;
        std::smatch m;
        if (std::regex_search(text, m, include))
          found.push_back({fs::relative(entry.path(), kRoot).generic_string(), n, m[1]});
      }
    }
  }
  return found;
}

// Every problem of the includes against the table, one line each.
std::vector<std::string> layerFaults(const LayerTable& table, const std::vector<Include>& includes) {
  std::vector<std::string> faults;
  std::map<std::string, std::set<std::string>> uses;  // folder -> folders it includes
  for (const Include& inc : includes) {
    const std::string from = folderOf(table, inc.file);
    const std::string where = inc.file + ":" + std::to_string(inc.line) + ": ";
    if (from.empty()) {
      faults.push_back(where + "the file's folder is not in the layer table");
      continue;
    }
    if (inc.target.rfind("tests/", 0) == 0) {
      faults.push_back(where + "includes a test header \"" + inc.target + "\"");
      continue;
    }
    const std::string to = folderOf(table, inc.target);
    if (to.empty() || to == from) continue;  // a system or generated header, or its own folder
    if (table.at(to) > table.at(from))
      faults.push_back(where + "layer " + std::to_string(table.at(from)) + " (" + from +
                       ") includes layer " + std::to_string(table.at(to)) + " \"" + inc.target + "\"");
    uses[from].insert(to);
  }
  // A chain of folder includes that comes back to where it began.
  std::map<std::string, int> state;  // 1 on the path, 2 done
  std::vector<std::string> path;
  std::function<void(const std::string&)> visit = [&](const std::string& f) {
    state[f] = 1;
    path.push_back(f);
    for (const std::string& g : uses[f]) {
      if (state[g] == 1) {
        std::string cycle;
        for (auto it = std::find(path.begin(), path.end(), g); it != path.end(); ++it)
          cycle += *it + " -> ";
        faults.push_back("folders include one another: " + cycle + g);
      } else if (state[g] == 0) {
        visit(g);
      }
    }
    path.pop_back();
    state[f] = 2;
  };
  for (const auto& [folder, layer] : table)
    if (state[folder] == 0) visit(folder);
  return faults;
}

std::string joined(const std::vector<std::string>& lines) {
  std::ostringstream out;
  for (const std::string& l : lines) out << l << "\n";
  return out.str();
}

TEST(IncludeLayers, TheTableNamesEveryFolderOfTheSources) {
  const LayerTable table = readLayerTable(kRoot / "docs/ARCHITECTURE.md");
  ASSERT_FALSE(table.empty()) << "no \"## Layers\" table in docs/ARCHITECTURE.md";
  for (const auto& [folder, layer] : table) EXPECT_TRUE(fs::is_directory(kRoot / folder)) << folder;
  for (const char* top : {"runtime", "vmfil32", "vellam32"})
    for (const auto& entry : fs::directory_iterator(kRoot / top))
      if (entry.is_directory()) {
        const std::string dir = fs::relative(entry.path(), kRoot).generic_string();
        EXPECT_NE(folderOf(table, dir + "/x"), "") << dir << " is in no layer";
      }
}

TEST(IncludeLayers, NoFileIncludesAHigherLayerOrACycle) {
  const LayerTable table = readLayerTable(kRoot / "docs/ARCHITECTURE.md");
  ASSERT_FALSE(table.empty());
  const std::vector<std::string> faults =
      layerFaults(table, projectIncludes({"runtime", "vmfil32", "vellam32"}));
  EXPECT_TRUE(faults.empty()) << joined(faults);
}

// The rules themselves, on a small table and made-up includes.
TEST(IncludeLayers, RulesOnAMadeUpTree) {
  const LayerTable table = {{"low", 1}, {"mid/a", 2}, {"mid/b", 2}, {"top", 3}};
  struct Case {
    std::vector<Include> includes;
    size_t faults;
  };
  const Case cases[] = {
      {{{"top/x.cpp", 1, "low/y.h"}, {"mid/a/x.cpp", 2, "low/y.h"}, {"top/x.cpp", 3, "QString"}}, 0},
      {{{"low/x.cpp", 1, "top/y.h"}}, 1},                                    // upwards
      {{{"mid/a/x.cpp", 1, "mid/b/y.h"}}, 0},                                // beside
      {{{"mid/a/x.cpp", 1, "mid/b/y.h"}, {"mid/b/y.cpp", 1, "mid/a/x.h"}}, 1},  // a cycle
      {{{"other/x.cpp", 1, "low/y.h"}}, 1},                                  // unlisted folder
      {{{"top/x.cpp", 1, "tests/fixture.h"}}, 1},                            // a test header
  };
  for (const Case& c : cases) EXPECT_EQ(layerFaults(table, c.includes).size(), c.faults)
      << joined(layerFaults(table, c.includes));
}

}  // namespace
