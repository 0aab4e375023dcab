// Code-page conversions of imported and exported text: DOS code page 850
// to Windows-1252 (OemToAnsi) and back (AnsiToOem), and ISO-8859-2 bytes
// to Windows-1252 (Map8BitChar).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Converts the first `length` bytes of text (never beyond its end) from
// code page 850 to Windows-1252; `size` is the field's width and bounds the
// length too. Characters Windows-1252 lacks (box drawing, blocks, shades,
// the dotless i, ...) become a blank, except 0xF2 (double low line), which
// becomes "="; 0xF7, 0xF8 and 0xFF (cedilla, degree sign, no-break space)
// also become a blank. 1 when a byte of 128 or above was converted.
uint8_t OemToAnsi(std::size_t size, std::string& text, std::size_t length);

// Converts every byte of 128 or above from Windows-1252 to code page 850
// (the standard mapping, with the export's own replacements for the
// punctuation and symbols of 128 to 160 and for the cedilla 184). 1 when a
// byte was changed.
uint8_t AnsiToOem(std::string& text);

// An ISO-8859-2 byte as Windows-1252: below 160 unchanged; a character that
// ISO-8859-1 has at the same code keeps it; S and s with caron become 138
// and 154; the five spacing accents (162, 178, 183, 189, 255) become "?";
// every other letter becomes its base letter.
void Map8BitChar(uint8_t& c);
