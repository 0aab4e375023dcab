// The text of the message a browse shows, cut into pages for its text
// control, which holds at most 24000 characters. A text of up to 24000
// characters is one page; a longer one is shown in two or three pages, each
// page but the last ending with the "more" marker and each page but the
// first beginning with the "continued" marker. For the page it builds the
// function reports which part of the whole text the page shows, so hit
// positions in the whole text can be turned into positions on the page.
//
// The loaded text and its page breaks are kept program-wide between calls
// (only one browse exists at a time): operation 1 loads a message, 2 to 4
// build pages of the message loaded last. MsgText must be open.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Operations of LoadMessageText.
enum TextPageOp : uint8_t {
  TextLoad = 1,   // load the message's text and build its first page
  TextPage1 = 2,
  TextPage2 = 3,
  TextPage3 = 4,  // only after TextPage2 of a three-page text
};

inline constexpr int32_t kTextPageLength = 24000;
inline constexpr std::string_view kPageEndMarker = " ..........<MORE>>";
inline constexpr std::string_view kPageStartMarker = "<CONTINUED>> \r\n";

// Operation 1 reads TXT by TXT_IdKey (a missing text is an empty one), puts
// "Subject: " + the subject + CR LF CR LF in front of it when the subject is
// not blank (in TXT_MsgText too, which the hit builders read; the record is
// not written), and builds page 1. It returns 0 when the text is one page
// (pages is left as it is) and 1 when it needs more (pages becomes 2 or 3).
// Operations 2 to 4 build page 1, 2 or 3 of the text loaded last and
// return 1; operation 3 reads pages to tell a two-page from a three-page
// text and does nothing for another value.
// Out: first and last, the whole-text positions (1-based) of the first and
// last text character on the page, and offset: whole-text position = page
// position + offset. The page is cut to bufferLength characters.
uint8_t LoadMessageText(uint8_t op, uint32_t messageId, uint8_t& pages, int32_t bufferLength,
                        int32_t& last, int32_t& first, int32_t& offset, std::string& page,
                        std::string_view subject);
