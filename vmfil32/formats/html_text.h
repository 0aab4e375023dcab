// HTML message bodies to plain text: tags removed, block tags as line and
// paragraph breaks, list items with bullets, link targets after the link
// text, white space collapsed, character entities and quoted-printable
// escapes decoded.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Converts the first `length` characters of text, without trailing blanks,
// in place; the result holds at most 64000 characters. Text before the
// first tag is dropped, and so is everything after the closing HTML tag;
// text after the last tag is kept. Only the tags A, B, BR, DD, DIV, DL, DT,
// H1-H6, HTML, I, LI, OL, P, PLAINTEXT, PRE, TD, TITLE, TR, U and UL act;
// the content of any other tag's element (SCRIPT and STYLE among them) is
// treated as text.
void HtmlToText(std::size_t length, std::string& text);

// Decodes the character entity whose name starts text, the up to n (at
// most 7) characters after an "&". Names end with ";" (the named entities
// of the Latin letters, GT, LT, AMP, REG, SHY, NBSP, COPY, QUOT and "#"
// with three digits); without a ";" "NBSP" and "#" with three digits are
// taken from the first four characters. The first letter of a name decides
// between capital and small letter; GT, LT, AMP, REG and SHY are taken in
// any case. On success c is the Windows-1252 character and used the number
// of characters after "&" that the entity took.
bool DecodeEntity(std::size_t n, std::string_view text, char& c, std::size_t& used);
