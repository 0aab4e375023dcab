#include "vmfil32/formats/enriched.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EnrichedToText, DropsCommandsAndParameters) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"<bold>word</bold> rest", "word rest"},
      {"a <<literal> b", "a <literal> b"},          // "<<" makes the text up to ">" literal
      {"x <<no end", "x <no end"},
      {"<color><param>red</param>Red</color> text", "Red text"},
      {"<x-color><PARAM>1,2</PARAM>c</x-color>", "c"},
      {"a <bo<bold>b</bold>", "a <bob"},             // a "<" inside a command makes it text
      {"a > b", "a > b"},
      {"tail <unfinished", "tail <unfinished"},
      {"<param>hidden <<lit> more", ""},             // nothing is copied inside a parameter
      {"plain   ", "plain"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    EnrichedToText(text.size(), text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

TEST(EnrichedToText, ConvertsOnlyTheGivenLength) {
  std::string text = "<bold>ab</bold>cd";
  EnrichedToText(9, text);  // "<bold>ab<"
  EXPECT_EQ(text, "ab<");
}

}  // namespace
