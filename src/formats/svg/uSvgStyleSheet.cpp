/*
 * Parses CSS text into rules and finds the value that wins for one property of one element. Add
 * strips comments, cuts the text into blocks and passes every selector of a comma list to AddRule,
 * which stores the rule in FRules and its index in FByKey under one key taken from the selector's
 * last part. Value looks up the keys an element can have, lets Matches test the rest of each
 * selector against the ancestors, and weighs the results against the style attribute and the
 * presentation attribute. Nothing is inherited here: a parent's declarations do not count for its
 * children.
 */
#include "formats/svg/uSvgStyleSheet.h"

#include <algorithm>
#include <cstring>

namespace lumar::formats {

namespace {

const char* const kSpaces = " \t\r\n\f";

std::string Trim(const std::string& Text) {
  const std::size_t first = Text.find_first_not_of(kSpaces);
  if (first == std::string::npos) return "";
  return Text.substr(first, Text.find_last_not_of(kSpaces) - first + 1);
}

// The test for '\0' is needed because strchr also finds the terminator of kSpaces.
bool IsSpace(char Ch) { return Ch != '\0' && std::strchr(kSpaces, Ch) != nullptr; }

// Bytes from 0x80 up count as name characters, which keeps UTF-8 names in one piece.
bool IsNameCharacter(char Ch) {
  return (Ch >= 'a' && Ch <= 'z') || (Ch >= 'A' && Ch <= 'Z') || (Ch >= '0' && Ch <= '9') || Ch == '-' || Ch == '_' ||
         static_cast<unsigned char>(Ch) >= 0x80;
}

std::string Lower(std::string Text) {
  std::transform(Text.begin(), Text.end(), Text.begin(), [](unsigned char Ch) { return std::tolower(Ch); });
  return Text;
}

// The text without comments and the HTML comment markers a sheet may be wrapped in.
std::string WithoutComments(const std::string& Text) {
  std::string out;
  out.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size();) {
    if (Text.compare(i, 2, "/*") == 0) {
      const std::size_t end = Text.find("*/", i + 2);
      if (end == std::string::npos) break;
      i = end + 2;
      out += ' ';
    } else if (Text.compare(i, 4, "<!--") == 0) {
      i += 4;
    } else if (Text.compare(i, 3, "-->") == 0) {
      i += 3;
    } else {
      out += Text[i++];
    }
  }
  return out;
}

// The end of the block whose "{" is at Open (one past its "}"), or the text's end.
std::size_t BlockEnd(const std::string& Text, std::size_t Open) {
  int depth = 0;
  char quote = 0;
  for (std::size_t i = Open; i < Text.size(); ++i) {
    const char ch = Text[i];
    if (quote) {
      if (ch == '\\') ++i;
      else if (ch == quote) quote = 0;
    } else if (ch == '"' || ch == '\'') {
      quote = ch;
    } else if (ch == '{') {
      ++depth;
    } else if (ch == '}' && --depth == 0) {
      return i + 1;
    }
  }
  return Text.size();
}

}  // namespace

// Splits at each ";" outside quotes and parentheses, so "fill:url(a;b);stroke:red" gives two
// declarations. Repeated properties are all kept in order, since Value lets the last one win.
// Names become lower case; values keep their case.
std::vector<TStyleDeclaration> ParseDeclarations(const std::string& Text) {
  std::vector<TStyleDeclaration> out;
  std::size_t start = 0;
  int depth = 0;
  char quote = 0;
  for (std::size_t i = 0; i <= Text.size(); ++i) {
    // One step past the end acts as a closing ";", so the last declaration needs none, even when a
    // parenthesis is still open.
    const char ch = i < Text.size() ? Text[i] : ';';
    if (quote) {
      if (ch == '\\') ++i;
      else if (ch == quote) quote = 0;
      if (i < Text.size()) continue;
    } else if (ch == '"' || ch == '\'') {
      quote = ch;
      continue;
    } else if (ch == '(') {
      ++depth;
      continue;
    } else if (ch == ')') {
      if (depth > 0) --depth;
      continue;
    }
    if (ch != ';' || (depth > 0 && i < Text.size())) continue;
    const std::string declaration = Text.substr(start, std::min(i, Text.size()) - start);
    start = i + 1;
    // Only the first colon separates, so a value may contain more of them.
    const std::size_t colon = declaration.find(':');
    if (colon == std::string::npos) continue;
    TStyleDeclaration item;
    item.Name = Lower(Trim(declaration.substr(0, colon)));
    item.Value = Trim(declaration.substr(colon + 1));
    const std::size_t bang = item.Value.rfind('!');
    if (bang != std::string::npos && Lower(Trim(item.Value.substr(bang + 1))) == "important") {
      item.Important = true;
      item.Value = Trim(item.Value.substr(0, bang));
    }
    if (!item.Name.empty()) out.push_back(std::move(item));
  }
  return out;
}

void TSvgStyleSheet::Add(const std::string& Text) {
  const std::string text = WithoutComments(Text);
  for (std::size_t i = 0; i < text.size();) {
    while (i < text.size() && IsSpace(text[i])) ++i;
    if (i >= text.size()) break;
    const std::size_t open = text.find('{', i);
    // At-rules are skipped whole, so rules inside an @media block never enter the sheet. "@import
    // url(a.css);" ends at its semicolon; where "{" comes first, the whole block is passed over.
    if (text[i] == '@') {
      // An at-rule ends at its first ";" or with its block.
      const std::size_t semicolon = text.find(';', i);
      if (open == std::string::npos || (semicolon != std::string::npos && semicolon < open))
        i = semicolon == std::string::npos ? text.size() : semicolon + 1;
      else
        i = BlockEnd(text, open);
      continue;
    }
    if (open == std::string::npos) break;
    const std::size_t end = BlockEnd(text, open);
    // A block that is never closed runs to the end of the text and has no brace to cut off.
    const std::size_t body_end = end > open + 1 && text[end - 1] == '}' ? end - 1 : end;
    const std::vector<TStyleDeclaration> declarations = ParseDeclarations(text.substr(open + 1, body_end - open - 1));
    const std::string selectors = text.substr(i, open - i);
    std::size_t from = 0;
    for (;;) {
      const std::size_t comma = selectors.find(',', from);
      // Each selector becomes a rule with its own specificity and a copy of the declarations; one
      // that AddRule rejects drops out without affecting the others.
      AddRule(selectors.substr(from, comma == std::string::npos ? std::string::npos : comma - from), declarations);
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
    i = end;
  }
}

// Splits a selector into compounds from left to right; ChildOf[k] tells whether ">" stands between
// Parts[k] and Parts[k + 1], so it has one entry fewer than Parts. "g > .a rect#b" gives three
// parts, ChildOf {true, false} and the counts 1 id, 1 class, 2 types. A selector with syntax not
// handled here is dropped entirely, because matching just a piece of it would style too many
// elements.
void TSvgStyleSheet::AddRule(const std::string& Selector, const std::vector<TStyleDeclaration>& Declarations) {
  TRule rule;
  std::uint32_t ids = 0, classes = 0, types = 0;
  bool child = false;
  const std::string text = Trim(Selector);
  if (text.empty() || Declarations.empty()) return;
  for (std::size_t i = 0; i < text.size();) {
    if (IsSpace(text[i]) || text[i] == '>') {
      while (i < text.size() && (IsSpace(text[i]) || text[i] == '>')) child |= text[i++] == '>';
      continue;
    }
    if (!rule.Parts.empty()) rule.ChildOf.push_back(child);
    else if (child) return;  // "> a"
    child = false;
    TCompound compound;
    auto name = [&]() {
      const std::size_t from = i;
      while (i < text.size() && IsNameCharacter(text[i])) ++i;
      return text.substr(from, i - from);
    };
    if (text[i] == '*') {
      ++i;
    } else if (IsNameCharacter(text[i])) {
      compound.Type = name();
      ++types;
    }
    while (i < text.size() && (text[i] == '#' || text[i] == '.')) {
      const char kind = text[i++];
      const std::string value = name();
      if (value.empty()) return;
      (kind == '#' ? compound.Ids : compound.Classes).push_back(value);
      ++(kind == '#' ? ids : classes);
    }
    // This return also guarantees progress: a character that none of the branches above consumed
    // would otherwise keep the loop at the same position.
    if (i < text.size() && !IsSpace(text[i]) && text[i] != '>') return;  // attributes, pseudo-classes, + and ~
    rule.Parts.push_back(std::move(compound));
  }
  if (rule.Parts.empty() || child) return;
  // Ten bits per count, capped at 1023 so that many classes cannot carry into the ids. One id, one
  // class and two types give 1048576 + 1024 + 2 = 1049602.
  rule.Specificity = std::min<std::uint32_t>(ids, 1023) << 20 | std::min<std::uint32_t>(classes, 1023) << 10 |
                     std::min<std::uint32_t>(types, 1023);
  rule.Order = FRules.size();
  rule.Declarations = Declarations;
  const TCompound& last = rule.Parts.back();
  // An element can match only if it has this id, class or type, so Value finds the rule under one
  // of the element's own keys. "rect.a.b" is filed under ".a" alone.
  const std::string key = !last.Ids.empty() ? "#" + last.Ids[0]
                        : !last.Classes.empty() ? "." + last.Classes[0]
                        : !last.Type.empty() ? last.Type
                                             : "*";
  FByKey[key].push_back(FRules.size());
  FRules.push_back(std::move(rule));
}

bool TSvgStyleSheet::MatchesCompound(const TCompound& Compound, const pugi::xml_node& Node,
                                     const TNameOf& LocalName) const {
  if (!Compound.Type.empty() && LocalName(Node) != Compound.Type) return false;
  for (const std::string& id : Compound.Ids)
    if (id != Node.attribute("id").value()) return false;
  if (Compound.Classes.empty()) return true;
  // Blanks around both the list and the name make the search hit whole words: ".a" does not match
  // class "ab".
  const std::string classes = std::string(" ") + Node.attribute("class").value() + " ";
  std::string spaced = classes;
  std::replace_if(spaced.begin(), spaced.end(), IsSpace, ' ');
  for (const std::string& name : Compound.Classes)
    if (spaced.find(" " + name + " ") == std::string::npos) return false;
  return true;
}

// Works from the last part of the selector up the tree. For a descendant it tries every ancestor,
// not just the nearest fit: with "g > .a rect" the closest ".a" may not sit in a g while one
// further up does. For a child only the parent is tried.
bool TSvgStyleSheet::Matches(const TRule& Rule, std::size_t Part, const pugi::xml_node& Node,
                             const TNameOf& LocalName) const {
  if (!MatchesCompound(Rule.Parts[Part], Node, LocalName)) return false;
  if (Part == 0) return true;
  for (pugi::xml_node up = Node.parent(); up && up.type() == pugi::node_element; up = up.parent()) {
    if (Matches(Rule, Part - 1, up, LocalName)) return true;
    if (Rule.ChildOf[Part - 1]) break;
  }
  return false;
}

// Precedence runs from the important style attribute through important sheet rules, the normal
// style attribute and normal sheet rules to the presentation attribute. Property must be in lower
// case to equal the parsed names.
std::string TSvgStyleSheet::Value(const pugi::xml_node& Node, const char* Property, const TNameOf& LocalName) const {
  // The style attribute: its last declaration of each importance.
  const TStyleDeclaration* inline_normal = nullptr;
  const TStyleDeclaration* inline_important = nullptr;
  // Declared outside the block below because the inline pointers refer to its elements until the
  // return.
  std::vector<TStyleDeclaration> own;
  const char* style = Node.attribute("style").value();
  if (style[0]) {
    own = ParseDeclarations(style);
    for (const TStyleDeclaration& declaration : own) {
      if (declaration.Name != Property) continue;
      (declaration.Important ? inline_important : inline_normal) = &declaration;
    }
  }
  if (inline_important) return inline_important->Value;

  // The sheets: the best declaration of each importance by specificity, then order.
  const TStyleDeclaration* sheet[2] = {nullptr, nullptr};  // normal, important
  std::uint64_t rank[2] = {0, 0};
  if (!FRules.empty()) {
    auto consider = [&](const std::string& Key) {
      const auto found = FByKey.find(Key);
      if (found == FByKey.end()) return;
      for (const std::size_t index : found->second) {
        const TRule& rule = FRules[index];
        const TStyleDeclaration* last[2] = {nullptr, nullptr};
        for (const TStyleDeclaration& declaration : rule.Declarations)
          if (declaration.Name == Property) last[declaration.Important] = &declaration;
        // Rules that do not set the property are passed over before the costlier walk up the
        // ancestors.
        if (!last[0] && !last[1]) continue;
        if (!Matches(rule, rule.Parts.size() - 1, Node, LocalName)) continue;
        // Specificity fills the upper 32 bits, so order decides only between equals. Adding 1 lets
        // even the first rule, with specificity 0, beat the initial rank of 0. As no two rules
        // share a rank, the sequence in which keys are considered does not affect the result.
        const std::uint64_t order = (std::uint64_t(rule.Specificity) << 32 | rule.Order) + 1;
        for (int important = 0; important < 2; ++important) {
          if (last[important] && order > rank[important]) {
            rank[important] = order;
            sheet[important] = last[important];
          }
        }
      }
    };
    const char* id = Node.attribute("id").value();
    if (id[0]) consider(std::string("#") + id);
    std::string classes = Node.attribute("class").value();
    std::replace_if(classes.begin(), classes.end(), IsSpace, ' ');
    std::vector<std::string> seen;
    for (std::size_t at = 0; at < classes.size();) {
      const std::size_t end = std::min(classes.find(' ', at), classes.size());
      const std::string name = classes.substr(at, end - at);
      // A class named twice is looked up once, which only saves work.
      if (!name.empty() && std::find(seen.begin(), seen.end(), name) == seen.end()) {
        seen.push_back(name);
        consider("." + name);
      }
      at = end + 1;
    }
    // For an element of another namespace this key is "", under which AddRule files nothing.
    consider(LocalName(Node));
    consider("*");
  }
  if (sheet[1]) return sheet[1]->Value;
  if (inline_normal) return inline_normal->Value;
  if (sheet[0]) return sheet[0]->Value;
  return Trim(Node.attribute(Property).value());
}

}  // namespace lumar::formats
