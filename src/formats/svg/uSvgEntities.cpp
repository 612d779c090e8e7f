/*
 * Finds the DOCTYPE in the prolog, collects its entity declarations into a map and rebuilds the
 * text after it with the references replaced. Run fixes the order: FindDoctype gives the start,
 * ReadDoctype fills FEntities and sets FDeclares, and Expand then reads the map for everything
 * behind the declaration. Positions are byte offsets into FText, and npos stands for "not found"
 * or "does not end". FText is not modified until Expand moves the finished copy over it, so an
 * exception leaves the caller's text as it was.
 */
#include "formats/svg/uSvgEntities.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "formats/svg/uSvgGeometry.h"

namespace lumar::formats {

namespace {

bool IsSpace(char Ch) { return Ch == ' ' || Ch == '\t' || Ch == '\r' || Ch == '\n'; }

// XML name characters, every byte of a multi-byte UTF-8 character counted as a letter.
bool IsNameStart(char Ch) {
  // Plain char may be signed; without the cast the bytes of multi-byte characters could be
  // negative and fail the test against 0x80.
  const unsigned char c = static_cast<unsigned char>(Ch);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}
bool IsNameChar(char Ch) { return IsNameStart(Ch) || (Ch >= '0' && Ch <= '9') || Ch == '-' || Ch == '.'; }

bool Predefined(std::string_view Name) {
  return Name == "amp" || Name == "lt" || Name == "gt" || Name == "quot" || Name == "apos";
}

class TExpander {
 public:
  TExpander(std::string& Text, std::size_t MaxBytes) : FText(Text), FMaxBytes(MaxBytes) {}

  bool Run();

 private:
  // At may equal the size, which compares as false, but must not exceed it: compare then throws
  // std::out_of_range.
  bool StartsAt(std::size_t At, std::string_view What) const { return FText.compare(At, What.size(), What) == 0; }
  void SkipSpaces(std::size_t& At) const {
    while (At < FText.size() && IsSpace(FText[At])) ++At;
  }
  // Reads the name at At and moves At past it; with no name there, the result is empty and At
  // stays put.
  std::string Name(std::size_t& At) const;
  // Past the quoted literal at At; npos when there is none or it does not end.
  std::size_t SkipLiteral(std::size_t At) const;
  std::size_t FindDoctype() const;
  // Reads the DOCTYPE at At into FEntities; returns where the document after it starts, or npos
  // when it does not end (the XML reader then reports it).
  std::size_t ReadDoctype(std::size_t At);
  void ReadEntity(std::size_t& At);
  [[noreturn]] void Refuse(std::size_t At, const std::string& Reason) const;
  void Expand(std::size_t From);
  // Appends the references' values in Text[From, To), in an attribute value or in text.
  void AppendWithReferences(std::string& Out, std::size_t From, std::size_t To, bool Attribute) const;
  void CheckSize(const std::string& Out) const;

  std::string& FText;
  std::size_t FMaxBytes;
  // Set by a declaration of a predefined name too, so it can be true while FEntities is empty.
  bool FDeclares = false;
  std::map<std::string, std::string, std::less<>> FEntities;
};

[[noreturn]] void TExpander::Refuse(std::size_t At, const std::string& Reason) const {
  const std::size_t end = std::min(At, FText.size());
  const std::ptrdiff_t line = 1 + std::count(FText.begin(), FText.begin() + static_cast<std::ptrdiff_t>(end), '\n');
  throw ESvgError("SVG dosyasındaki DOCTYPE (satır " + std::to_string(line) + "): " + Reason + ".");
}

std::string TExpander::Name(std::size_t& At) const {
  const std::size_t start = At;
  if (At < FText.size() && IsNameStart(FText[At])) {
    ++At;
    while (At < FText.size() && IsNameChar(FText[At])) ++At;
  }
  return FText.substr(start, At - start);
}

std::size_t TExpander::SkipLiteral(std::size_t At) const {
  if (At >= FText.size() || (FText[At] != '"' && FText[At] != '\'')) return std::string::npos;
  // The literal ends at the same kind of quote that opened it; the other kind is content. For "ab"
  // with its opening quote at offset 5, the closing one is at 8 and the result is 9.
  const std::size_t end = FText.find(FText[At], At + 1);
  return end == std::string::npos ? end : end + 1;
}

// Where "<!DOCTYPE" starts: after the optional byte order mark, white space, the declaration,
// comments and processing instructions; npos when the prolog has none.
std::size_t TExpander::FindDoctype() const {
  std::size_t at = StartsAt(0, "\xEF\xBB\xBF") ? 3 : 0;
  for (;;) {
    SkipSpaces(at);
    if (StartsAt(at, "<!DOCTYPE")) return at;
    std::string_view end;
    if (StartsAt(at, "<?"))
      end = "?>";
    else if (StartsAt(at, "<!--"))
      end = "-->";
    else
      return std::string::npos;
    // Searching two bytes in keeps the question mark of "<?" from also counting as the one in
    // "?>".
    at = FText.find(end, at + 2);
    if (at == std::string::npos) return at;
    at += end.size();
  }
}

std::size_t TExpander::ReadDoctype(std::size_t At) {
  const std::size_t npos = std::string::npos;
  std::size_t at = At + 9;
  SkipSpaces(at);
  // The root's name is only stepped over; its value is not needed here.
  Name(at);
  SkipSpaces(at);
  if (StartsAt(at, "SYSTEM") || StartsAt(at, "PUBLIC")) {
    const bool is_public = StartsAt(at, "PUBLIC");
    // Both keywords are six characters long.
    at += 6;
    SkipSpaces(at);
    at = SkipLiteral(at);
    if (at == npos) return npos;
    SkipSpaces(at);
    // PUBLIC is normally followed by two literals, but a lone public id directly before ">" or "["
    // is accepted as well.
    if (is_public && at < FText.size() && FText[at] != '>' && FText[at] != '[') {
      at = SkipLiteral(at);
      if (at == npos) return npos;
      SkipSpaces(at);
    }
  }
  if (at < FText.size() && FText[at] == '[') {
    ++at;
    for (;;) {
      SkipSpaces(at);
      if (at >= FText.size()) return npos;
      if (FText[at] == ']') {
        ++at;
        break;
      }
      // Skipped as a whole, since a comment or instruction may contain "]", ">" or even "<!ENTITY"
      // that must not be taken for markup of the subset. Both this test and the one for "<!ENTITY"
      // have to come before the general "<" branch.
      if (StartsAt(at, "<!--") || StartsAt(at, "<?")) {
        const std::string_view end = FText[at + 1] == '?' ? "?>" : "-->";
        at = FText.find(end, at + 2);
        if (at == npos) return npos;
        at += end.size();
      } else if (StartsAt(at, "<!ENTITY")) {
        ReadEntity(at);
      } else if (FText[at] == '%') {
        Refuse(at, "parametre varlıkları (%) kabul edilmiyor");
      } else if (FText[at] == '<') {
        // <!ELEMENT, <!ATTLIST, <!NOTATION: to their end, over quoted literals.
        ++at;
        // A ">" inside a literal does not end the declaration: in <!ATTLIST a b CDATA "x>y"> the
        // scan jumps over "x>y" and stops at the last character.
        while (at < FText.size() && FText[at] != '>') {
          if (FText[at] == '"' || FText[at] == '\'') {
            at = SkipLiteral(at);
            if (at == npos) return npos;
          } else {
            ++at;
          }
        }
        if (at >= FText.size()) return npos;
        ++at;
      } else {
        ++at;  // left to the XML reader, as before
      }
    }
    SkipSpaces(at);
  }
  if (at >= FText.size() || FText[at] != '>') return npos;
  return at + 1;
}

// Works on a local position and moves At past the ">" only when the whole declaration has been
// accepted. The start is kept so that each refusal names the line where the declaration begins.
void TExpander::ReadEntity(std::size_t& At) {
  const std::size_t start = At;
  std::size_t at = At + 8;
  const std::size_t before = at;
  SkipSpaces(at);
  // White space after the keyword is required, so "<!ENTITYname" is refused.
  const bool spaced = at > before;
  if (at < FText.size() && FText[at] == '%') Refuse(start, "parametre varlıkları (<!ENTITY % …>) kabul edilmiyor");
  std::string name = Name(at);
  if (!spaced || name.empty()) Refuse(start, "varlık tanımı bozuk");
  FDeclares = true;
  SkipSpaces(at);
  if (StartsAt(at, "SYSTEM") || StartsAt(at, "PUBLIC"))
    Refuse(start, "dış varlıklar (SYSTEM, PUBLIC) kabul edilmiyor: \"" + name + "\"");
  const std::size_t end = SkipLiteral(at);
  if (end == std::string::npos) Refuse(start, "varlık tanımı bozuk: \"" + name + "\"");
  // SkipLiteral's result lies behind the closing quote, hence the two subtracted. With the opening
  // quote at 20 and the value abc, end is 25 and the value is the 3 bytes from 21.
  std::string value = FText.substr(at + 1, end - at - 2);
  // Without "&" in the values, one pass is enough: an inserted value never has to be scanned
  // again, and values cannot multiply each other.
  if (value.find('&') != std::string::npos)
    Refuse(start, "başka varlıklara başvuran varlıklar (iç içe varlıklar) kabul edilmiyor: \"" + name + "\"");
  if (value.find('%') != std::string::npos)
    Refuse(start, "parametre varlıklarına başvuran varlıklar kabul edilmiyor: \"" + name + "\"");
  if (value.find('<') != std::string::npos)
    Refuse(start, "işaretleme içeren varlıklar kabul edilmiyor: \"" + name + "\"");
  at = end;
  SkipSpaces(at);
  if (at >= FText.size() || FText[at] != '>') Refuse(start, "varlık tanımı bozuk: \"" + name + "\"");
  At = at + 1;
  // Line ends as XML reads them: CR LF and a lone CR are LF.
  std::string normal;
  normal.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    // "a", CR, LF, "b" becomes "a", LF, "b"; the LF of a pair is skipped so that it is not counted
    // twice.
    if (value[i] == '\r') {
      normal += '\n';
      if (i + 1 < value.size() && value[i + 1] == '\n') ++i;
    } else {
      normal += value[i];
    }
  }
  // emplace does not replace an existing entry, which is what makes the first declaration win.
  // Predefined names are not stored, so their references later pass through unreplaced.
  if (!Predefined(name)) FEntities.emplace(std::move(name), std::move(normal));
}

// Run after each replaced reference, so that a text with many references stops soon after crossing
// the limit instead of being built to its full size first.
void TExpander::CheckSize(const std::string& Out) const {
  if (Out.size() > FMaxBytes)
    throw ESvgError("SVG dosyasındaki varlıklar açılınca metin çok büyüyor: en fazla " +
                    std::to_string(FMaxBytes >> 20) + " MB okunur.");
}

void TExpander::AppendWithReferences(std::string& Out, std::size_t From, std::size_t To, bool Attribute) const {
  std::size_t at = From;
  while (at < To) {
    // Within [at, To) only: a search to the file's end for each piece of text would take
    // quadratic time.
    const std::size_t found_at = std::string_view(FText).substr(at, To - at).find('&');
    const std::size_t amp = found_at == std::string::npos ? found_at : at + found_at;
    if (amp == std::string::npos) {
      Out.append(FText, at, To - at);
      break;
    }
    Out.append(FText, at, amp - at);
    std::size_t end = amp + 1;
    const std::string name = Name(end);
    // A reference counts only when its semicolon lies before To. Otherwise, or for an unknown
    // name, just the "&" is copied and scanning resumes behind it, so "&lt;" and "&#10;" come out
    // unchanged.
    const auto found = end < To && FText[end] == ';' ? FEntities.find(name) : FEntities.end();
    if (found == FEntities.end()) {
      Out += '&';
      at = amp + 1;
      continue;
    }
    // Both kinds of quote are escaped in attributes because the delimiter in use is not known
    // here; a raw one could end the attribute early.
    for (const char ch : found->second) {
      if (Attribute && (ch == '\n' || ch == '\t'))
        Out += ' ';
      else if (Attribute && ch == '"')
        Out += "&quot;";
      else if (Attribute && ch == '\'')
        Out += "&apos;";
      else if (!Attribute && ch == '\n')
        Out += "&#10;";
      else
        Out += ch;
    }
    CheckSize(Out);
    at = end + 1;
  }
}

void TExpander::Expand(std::size_t From) {
  const std::size_t n = FText.size();
  const std::size_t npos = std::string::npos;
  std::string out;
  out.reserve(n);
  // Everything through the DOCTYPE's ">" is copied untouched, so its declarations are not expanded
  // themselves.
  out.append(FText, 0, From);
  std::size_t at = From;
  while (at < n) {
    const std::size_t open = FText.find('<', at);
    const std::size_t text_end = open == npos ? n : open;
    AppendWithReferences(out, at, text_end, false);
    if (open == npos) break;
    at = open;
    // Comments, CDATA sections and processing instructions as they are.
    std::string_view close;
    if (StartsAt(at, "<!--"))
      close = "-->";
    else if (StartsAt(at, "<![CDATA["))
      close = "]]>";
    else if (StartsAt(at, "<?"))
      close = "?>";
    if (!close.empty()) {
      const std::size_t end = FText.find(close, at + 2);
      // A section without an end is copied up to the end of the text, which leaves the complaint
      // to the XML reader.
      const std::size_t stop = end == npos ? n : end + close.size();
      out.append(FText, at, stop - at);
      at = stop;
      continue;
    }
    // A tag: references only inside its quoted attribute values.
    std::size_t i = at + 1;
    // Here at is the first byte not yet copied and i the scan position. For <a b="&x;"> with x
    // declared as u, the loop copies <a b=" and then u; the closing quote and ">" follow after the
    // loop.
    while (i < n && FText[i] != '>') {
      if (FText[i] != '"' && FText[i] != '\'') {
        ++i;
        continue;
      }
      const std::size_t quote_end = FText.find(FText[i], i + 1);
      const std::size_t value_end = quote_end == npos ? n : quote_end;
      out.append(FText, at, i + 1 - at);
      AppendWithReferences(out, i + 1, value_end, true);
      at = value_end;  // the closing quote goes with the rest of the tag
      i = value_end + 1;
    }
    const std::size_t stop = i < n ? i + 1 : n;
    out.append(FText, at, stop - at);
    at = stop;
  }
  CheckSize(out);
  FText = std::move(out);
}

bool TExpander::Run() {
  const std::size_t doctype = FindDoctype();
  if (doctype == std::string::npos) return false;
  const std::size_t after = ReadDoctype(doctype);
  if (!FDeclares) return false;
  // Tested after FDeclares on purpose: a broken DOCTYPE that declared no entity goes to the XML
  // reader unchanged.
  if (after == std::string::npos) Refuse(doctype, "tanım bozuk ya da bitmiyor");
  if (!FEntities.empty()) Expand(after);
  return true;
}

}  // namespace

bool ExpandSvgEntities(std::string& Text, std::size_t MaxBytes) { return TExpander(Text, MaxBytes).Run(); }

}  // namespace lumar::formats
