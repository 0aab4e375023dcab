/*
 * Cuts the value of an address header into an address and a display name and puts them into the
 * sender or receiver fields of NHR. One splitter handles plain internet values, the other also
 * looks for a numeric user id when there is no "@". Both build their result through parts(), so
 * trimming, lower case and the length limit apply alike. For mail the sender has to be stored
 * before the receiver, because the receiver's branch reads the NHR.MAILTYPE that the sender's
 * branch sets.
 */
#include "vmfil32/formats/addresses.h"

#include "vmfil32/formats/textbits.h"
#include "vmfil32/store/import_files.h"

using vm::fmt::at;
using vm::fmt::isNumeric;
using vm::fmt::sub;
using vm::fmt::trimTrailing;
using vm::fmt::trim;
using vm::fmt::trimRight;

namespace {

constexpr std::size_t kFieldMax = 60;

// Strips the pair only when both ends match and something stands between them, so a value of just
// two quotes stays as it is.
std::string_view unwrap(std::string_view name, char open, char close) {
  if (name.size() > 2 && name.front() == open && name.back() == close) return name.substr(1, name.size() - 2);
  return name;
}

AddressParts parts(std::string_view address, std::string_view name) {
  // Trimming comes before the cut, so blanks around a value do not use up the 60 characters.
  AddressParts p{vm::fmt::lowerText(trim(address)), std::string(trim(name))};
  if (p.address.size() > kFieldMax) p.address.resize(kFieldMax);
  if (p.name.size() > kFieldMax) p.name.resize(kFieldMax);
  return p;
}

// A forum-service user id in a value without "@": the address and name, or
// false when the value holds no usable id.
bool userId(std::string_view v, AddressParts& out) {
  const std::size_t L = v.size();
  if (L < 4) return false;
  std::size_t k = 0;  // 1-based position of the separator
  // Positions are 1-based and the rightmost separator wins, the first and the last two characters
  // being left out: "Name 12345,678" has L = 14 and gives k = 11.
  for (std::size_t p = L - 2; p >= 2 && k == 0; --p)
    if (v[p - 1] == ',' || v[p - 1] == '.') k = p;
  if (k == 0) return false;
  std::string w(v);
  w[k - 1] = ',';
  if (at(w, k + 1) == ' ' && k + 1 < 58) w.erase(k, 1);
  const bool bracketed = w.back() == ']';
  // Taken from w after the erase, which may have made it one character shorter than v.
  const std::size_t e = bracketed ? w.size() - 1 : w.size();
  const std::string_view after = sub(w, k + 1, e);
  if (after.empty() || !isNumeric(after)) return false;
  // In "Name 12345,678" the blank at index 4 gives o = 5: positions 6 to 10 must be numeric, 6 to
  // 14 become the address and 1 to 4 the name.
  const std::size_t opener = std::string_view(w).substr(0, k - 1).rfind(bracketed ? '[' : ' ');
  if (opener != std::string_view::npos) {
    const std::size_t o = opener + 1;
    if (!isNumeric(sub(w, o + 1, k - 1))) return false;
    out = parts(sub(w, o + 1, e), sub(w, 1, o - 1));
    return true;
  }
  const std::size_t start = bracketed && w.front() == '[' ? 2 : 1;
  if (!isNumeric(sub(w, start, k - 1))) return false;
  out = parts(sub(w, start, e), "");
  return true;
}

AddressParts withoutAt(uint8_t role, std::string_view v) {
  AddressParts p;
  if (userId(v, p)) return p;
  if (role != RoleSender) return parts("", v);
  const std::size_t blank = v.rfind(' ');
  if (blank == std::string_view::npos) return parts(v, "");
  std::string_view address = v.substr(blank + 1);
  // "Joe GW:joe7" gives the address "joe7" and the name "Joe".
  if (const std::size_t colon = address.find(':'); colon != std::string_view::npos) address.remove_prefix(colon + 1);
  return parts(address, trimTrailing(v.substr(0, blank), "> "));
}

AddressParts withAt(std::string_view v) {
  const std::size_t atSign = v.find('@');
  // Looks only before the "@", so that a blank or "<" later in the value cannot decide the form.
  const std::size_t mark = v.substr(0, atSign).find_last_of("< ");
  std::string_view address, name;
  if (mark != std::string_view::npos && v[mark] == '<') {
    const std::string_view rest = v.substr(mark + 1);
    const std::size_t close = rest.substr(0, std::min(rest.size(), kFieldMax)).find('>');
    address = close == std::string_view::npos ? rest : rest.substr(0, close);
    if (mark == 0) {
      name = v.substr(1, atSign - 1);
    } else if (atSign >= mark + 2) {
      name = v.substr(0, mark);
    } else {
      name = v;
    }
  } else if (const std::size_t inet = v.find("INTERNET"); inet != std::string_view::npos) {
    std::size_t from = inet + 8;
    if (at(v, from + 1) == ':') ++from;
    address = vm::fmt::from(v, from + 1);
    // Ends the name at the blank before the keyword if there is one, otherwise at the keyword
    // itself.
    const std::size_t nameEnd = mark != std::string_view::npos && mark < inet ? mark : inet;
    name = inet < 2 ? std::string_view{} : trimTrailing(v.substr(0, nameEnd), "> ");
  } else if (mark != std::string_view::npos) {
    address = v.substr(mark + 1);
    name = v.substr(0, mark);
  } else {
    address = v;
    // A bare address lends its part before "@" as the name, where splitAddress would leave the
    // name empty.
    name = v.substr(0, atSign);
  }
  return parts(address, unwrap(trim(name), '"', '"'));
}

void store(uint8_t role, const AddressParts& p) {
  if (role == RoleSender) {
    NHR.S_CISADRESS = p.address;
    NHR.S_NAME = p.name;
  } else {
    NHR.R_CISADRESS = p.address;
    NHR.R_NAME = p.name;
  }
}

}  // namespace

AddressParts splitAddress(std::string_view value) {
  const std::string_view v = trim(value);
  const std::size_t atSign = v.find('@');
  if (atSign == std::string_view::npos) return parts(v, "");
  std::string_view address = v, name;
  // The "@" found above guarantees that v is not empty, which back() needs.
  if (v.back() == '>') {
    if (const std::size_t lt = v.rfind('<'); lt != std::string_view::npos) {
      address = v.substr(lt + 1, v.size() - lt - 2);
      name = v.substr(0, lt);
    }
  } else if (const std::size_t after = v.find(' ', atSign); after != std::string_view::npos) {
    address = v.substr(0, after);
    name = v.substr(after + 1);
  } else if (const std::size_t before = v.rfind(' ', atSign); before != std::string_view::npos) {
    address = v.substr(before + 1);
    name = v.substr(0, before);
  }
  name = trim(name);
  // Quotes go first, then parentheses, so a parenthesised name inside quotes loses both.
  name = unwrap(unwrap(name, '"', '"'), '(', ')');
  return parts(address, name);
}

AddressParts splitForumAddress(uint8_t role, std::string_view value) {
  const std::string_view v = trim(value);
  return v.find('@') == std::string_view::npos ? withoutAt(role, v) : withAt(v);
}

void SplitAddress(uint8_t role, std::string_view value) { store(role, splitAddress(value)); }

void SplitForumAddress(uint8_t role, uint8_t kind, std::string_view value, const HeaderContext& ctx) {
  const AddressParts p = splitForumAddress(role, value);
  if (kind != KindMail) {
    store(role, p);
    return;
  }
  if (role == RoleSender) {
    // Works on copies of both addresses; they are written back to NHR only after classify has
    // returned.
    std::string sender = p.address, receiver = NHR.R_CISADRESS.clip();
    NHR.MAILTYPE = ctx.classify(sender, receiver);
    NHR.S_CISADRESS = sender;
    NHR.R_CISADRESS = receiver;
    NHR.S_NAME = NHR.MAILTYPE == 2 ? std::string_view(ctx.ownerName) : std::string_view(p.name);
  } else if (NHR.MAILTYPE == 1) {
    NHR.R_CISADRESS = ctx.ownerAddressLower();
    NHR.R_NAME = ctx.ownerName;
  } else {
    store(role, p);
  }
}

std::string receiverValue(std::string_view to) {
  std::string_view v = trim(to);
  // The second trim removes the blank left before the suffix: "Joe (X)" gives "Joe".
  if (v.ends_with("(X)")) v = trimRight(v.substr(0, v.size() - 3));
  return std::string(v);
}
