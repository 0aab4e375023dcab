// The help file against the sources: every topic that a window names has a
// page with text in the built help file, the viewer shows it, and the
// contents page links every one of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "runtime/text/cp1252.h"
#include "runtime/ui/help.h"

namespace {

namespace fs = std::filesystem;

// The topics the sources name: "~Name" literals, and the names without
// "~" that the person and topic lists give.
std::set<std::string> namedTopics() {
  std::set<std::string> topics = {"Message_classification", "Mail_Partners", "Forum_Members",
                                  "Newsgroup_Participants"};
  const std::regex literal(R"re("(~[A-Za-z][A-Za-z0-9_.]*)")re");
  for (const char* top : {"runtime", "vmfil32", "vellam32"})
    for (const auto& e : fs::recursive_directory_iterator(fs::path(VM_SOURCE_DIR) / top)) {
      if (!e.is_regular_file()) continue;
      const std::string ext = e.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      std::ifstream in(e.path());
      std::stringstream all;
      all << in.rdbuf();
      const std::string text = all.str();
      for (std::sregex_iterator m(text.begin(), text.end(), literal), end; m != end; ++m)
        topics.insert((*m)[1]);
    }
  return topics;
}

TEST(HelpFile, EveryTopicAWindowNamesHasItsPageAndAPlaceInTheContents) {
  rt::ui::HelpBook book;
  ASSERT_TRUE(book.load(VM_HELP_FILE));
  const std::set<std::string> topics = namedTopics();
  ASSERT_GT(topics.size(), 20u) << "the scan found the sources";
  rt::ui::HelpViewer viewer(&book);
  viewer.showContents();
  const QString contents = viewer.text();
  for (const std::string& name : topics) {
    SCOPED_TRACE(name);
    const rt::ui::HelpTopic* t = book.find(name);
    ASSERT_NE(t, nullptr);
    EXPECT_GT(t->text.size(), 80u);
    viewer.showTopic(name);
    EXPECT_EQ(viewer.title(), rt::toQt(t->title));
    EXPECT_TRUE(viewer.text().contains(rt::toQt(t->text.substr(0, 40))));
    EXPECT_TRUE(contents.contains(rt::toQt(t->title))) << "listed in the contents";
  }
}

TEST(HelpFile, TheContentsGroupTheirLinksUnderHeadings) {
  rt::ui::HelpBook book;
  book.parse(
      "== Contents\nGetting started\n~One\nMore\n~Two\nOther\n"
      "== ~One | First topic\nText one.\n== ~Two | Second topic\nText two.\n");
  rt::ui::HelpViewer viewer(&book);
  viewer.showContents();
  EXPECT_EQ(viewer.title().toStdString(), "Contents");
  EXPECT_EQ(viewer.text().toStdString(),
            "Contents\nGetting started\nFirst topic\nMore\nSecond topic\nOther");
  viewer.showTopic("~two");
  EXPECT_EQ(viewer.text().toStdString(), "Second topic\nText two.");

  rt::ui::HelpBook plain;
  plain.parse("== ~One | First topic\nText one.\n");
  rt::ui::HelpViewer all(&plain);
  all.showContents();
  EXPECT_EQ(all.text().toStdString(), "Contents\nFirst topic") << "without a contents page, every topic";
}

}  // namespace
