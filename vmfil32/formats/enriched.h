// Enriched text (text/enriched) to plain text.
#pragma once

#include <cstddef>
#include <string>

// Converts the first `length` characters of text, without trailing blanks,
// in place: formatting commands ("<bold>", "</bold>", ...) are dropped;
// "<<" makes the text from the second "<" to the next ">" literal; a "<"
// inside an unfinished command turns that command into text; the text
// between "<param>" and "</param>" is dropped; a ">" outside a command is
// text. An unfinished command at the end stays as text.
void EnrichedToText(std::size_t length, std::string& text);
