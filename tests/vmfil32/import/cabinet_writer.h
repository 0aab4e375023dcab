// Filing cabinets written byte by byte from their layouts (the WinCIM,
// DOSCIM and CSNav files of one mail, forum message or thread, and the one
// file of CompuServe 3.x), for the cabinet readers' tests, the cabinet
// import benchmark and the fuzz targets. Numbers are little-endian, a
// string is a length byte and its characters; the bytes a reader passes
// over are written as zeros or as small made-up values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cabinet {

struct Bytes {
  std::string s;
  Bytes& u8(unsigned v) {
    s += static_cast<char>(v & 0xFF);
    return *this;
  }
  Bytes& u16(unsigned v) { return u8(v).u8(v >> 8); }
  Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Bytes& str(std::string_view t) {
    u8(static_cast<unsigned>(t.size()));
    s += t;
    return *this;
  }
  Bytes& zeros(std::size_t n) {
    s.append(n, '\0');
    return *this;
  }
  Bytes& raw(std::string_view t) {
    s += t;
    return *this;
  }
};

struct Party {
  std::string name, address;
};

// ---- WinCIM, DOSCIM and CSNav ---------------------------------------------

inline constexpr uint16_t kHeaderLength = 24;  // L: the block from the kind byte on

inline Bytes cimStart(uint8_t kind, uint16_t headerLength = kHeaderLength) {
  Bytes b;
  b.raw(std::string_view("VIS000\x1A", 7)).u16(headerLength).u8(kind);
  return b;
}

inline void recipients(Bytes& b, const std::vector<Party>& list, bool wide) {
  wide ? b.u16(static_cast<unsigned>(list.size())) : b.u8(static_cast<unsigned>(list.size()));
  for (const Party& p : list) b.str(p.name).str(p.address).u32(0x01020304);
}

struct CimMail {
  int hour = 14, minute = 30, second = 15, day = 12, month = 3, year = 1997;
  std::string subject = "Subject";
  Party from{"Jane Doe", "12345,678"};
  std::vector<Party> to, to2, cc, bc, cc2, bc2;  // to, cc, bc: 1-byte counts; the others 2-byte
  uint8_t flag = 0;  // 4: a file that is passed over
  int attachments = 0;
  std::string text = "Text";
};

inline std::string cimMail(const CimMail& m) {
  Bytes b = cimStart(1);
  b.zeros(16).str("folder").str("").str("x").str("index").zeros(2);
  b.u8(m.second).u8(m.minute).u8(m.hour).u8(m.day).u8(m.month).u8(m.year - 1970).zeros(6);
  b.str(m.subject).str(m.from.name).str(m.from.address);
  recipients(b, m.to, false);
  b.zeros(2);
  recipients(b, m.to2, true);
  b.zeros(2).u8(m.flag);
  recipients(b, m.cc, false);
  recipients(b, m.bc, false);
  b.str("reply-to").zeros(17).str("");
  b.u8(static_cast<unsigned>(m.attachments));
  for (int i = 0; i < m.attachments; ++i) b.u8(1).u32(1000 + i).str("file.zip").str("Archive").u8(2).zeros(4).str("C:\\CIS");
  b.zeros(1);
  recipients(b, m.cc2, true);
  recipients(b, m.bc2, true);
  return b.raw(m.text).s;
}

// A forum date: 4 bytes not used, day, month, year - 1970.
inline void forumDate(Bytes& b, int day, int month, int year) {
  b.u32(0xA5A5A5A5).u8(day).u8(month).u8(year - 1970);
}

struct CimForum {
  uint32_t number = 4711, reply = 0;
  int day = 3, month = 10, year = 1997;
  std::string subject = "Subject";
  Party from{"Jane Doe", "12345,678"}, to{"All", ""};
  uint8_t section = 7;
  std::string sectionName = "Printers", forum = "PRINTF";
  std::size_t blockRest = 5;  // bytes of the header block after its fields
  int blockLengthError = 0;   // added to the block length written
  std::string text = "Text";
};

inline std::string cimForum(const CimForum& f) {
  Bytes b = cimStart(2);
  b.zeros(kHeaderLength - 1u);
  Bytes block;
  forumDate(block, f.day, f.month, f.year);
  block.zeros(6).str(f.subject).str(f.from.name).str(f.from.address).zeros(1).str(f.to.name).str(f.to.address);
  block.zeros(4).zeros(f.blockRest);
  b.u16(static_cast<unsigned>(static_cast<int>(block.s.size()) + f.blockLengthError)).raw(block.s);
  b.zeros(2).u32(f.number).u32(f.reply).zeros(9).u8(f.section).str(f.sectionName).str(f.forum);
  b.zeros(1).u32(1).u32(2).u8(3).zeros(3);
  return b.raw(f.text).s;
}

struct CimThreadMessage {
  uint32_t number = 0, reply = 0;
  int day = 3, month = 10, year = 1997;
  Party from{"Jane Doe", "12345,678"}, to{"All", ""};
  std::string text;
};

struct CimThread {
  uint8_t section = 7;
  std::string forum = "PRINTF", sectionName = "Printers", subject = "Thread";
  std::vector<CimThreadMessage> messages;
};

inline std::string cimThread(const CimThread& t) {
  Bytes b = cimStart(3);
  b.zeros(kHeaderLength - 1u).zeros(2).u8(t.section).str(t.forum).zeros(4).str(t.sectionName);
  b.u8(2).zeros(2).zeros(2).str(t.subject).zeros(4);
  for (const CimThreadMessage& m : t.messages) {
    b.zeros(2).u32(m.number).u32(m.reply).zeros(9);
    forumDate(b, m.day, m.month, m.year);
    b.zeros(6).str(m.from.name).str(m.from.address).str(m.to.name).str(m.to.address).zeros(1);
    b.u16(static_cast<unsigned>(m.text.size())).raw(m.text);
  }
  return b.s;
}

// ---- CompuServe 3.x ---------------------------------------------------------

inline constexpr std::string_view kMarker = "~CS~FCR~";

struct Cs3Object {
  uint8_t flag = 0, type = 2;  // 2 forum message, 9 mail
  int hour = 9, minute = 41, second = 30, day = 14, month = 2, year = 1997;
  std::string subject = "Subject";
  Party from{"Jane Doe", "12345,678"};
  std::string sectionName = "Printers", forum = "PRINTF";
  // A forum message:
  uint8_t section = 7;
  Party to{"All", ""};
  uint32_t number = 4711, reply = 0;
  // A mail:
  std::vector<std::string> entries;  // the kept string of each entry before the recipients
  std::vector<Party> recipients;
  bool textLength = true;  // false: the object ends before the text length
  std::string text = "Text";
  std::string after;  // bytes after the text, still in the object
};

inline std::string cs3Object(const Cs3Object& o) {
  Bytes b;
  b.raw(kMarker).zeros(10).u8(o.flag).zeros(94).u8(o.type).zeros(4);
  b.u16(static_cast<unsigned>(o.hour << 11 | o.minute << 5 | o.second / 2));
  b.u16(static_cast<unsigned>((o.year - 1970) << 9 | o.month << 5 | o.day)).zeros(4);
  b.str(o.subject).str(o.from.name).str(o.from.address).str(o.sectionName).str(o.forum).str("").str("x");
  if (o.type == 9) {
    b.zeros(2).str("").u8(static_cast<unsigned>(o.entries.size())).zeros(1);
    for (const std::string& e : o.entries) b.u8(1).u32(77).str("part").str(e).u8(0);
    b.str("").zeros(12).str("").str("").zeros(3).u8(static_cast<unsigned>(o.recipients.size())).zeros(1);
    for (const Party& p : o.recipients) b.str(p.name).str(p.address).zeros(3);
  } else {
    b.zeros(2).str("").u8(o.section).zeros(4).str(o.to.name).str(o.to.address).zeros(4);
    b.u32(o.number).u32(o.reply).zeros(10);
  }
  if (o.textLength) b.u32(static_cast<uint32_t>(o.text.size())).raw(o.text);
  return b.raw(o.after).s;
}

// "FCAB", 8 bytes not used, then the objects as they stand.
inline std::string cs3Cabinet(const std::vector<std::string>& objects) {
  Bytes b;
  b.raw("FCAB").zeros(8);
  for (const std::string& o : objects) b.raw(o);
  return b.s;
}

}  // namespace cabinet
