#pragma once

// The CSS style sheets of an SVG file (its <style> elements) and the cascade that gives an
// element its specified value of a property, as SVG and CSS define it. From the highest
// precedence down:
//   1. the style attribute's !important declarations,
//   2. the sheets' !important declarations,
//   3. the style attribute's other declarations,
//   4. the sheets' other declarations,
//   5. the presentation attribute (fill="…"), which counts as a rule of specificity 0 placed
//      before every sheet.
// Among sheet declarations of one importance the higher specificity wins, then the later
// rule. Selectors: type (path, or * for any), #id and .class, compounded (path.a.b#c), in
// lists (a, b) and joined by descendant (a b) or child (a > b) combinators. A selector with
// anything else (attributes, pseudo-classes, sibling combinators) matches nothing; at-rules
// (@media, @import, @font-face) are left out.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace lumar::formats {

// One declaration of a style attribute or a rule: name lower case, value trimmed and without
// its "!important", which sets Important.
struct TStyleDeclaration {
  std::string Name;
  std::string Value;
  bool Important = false;
};

// "name: value; …" in order; parentheses and quotes may hold semicolons (url(data:…;…)).
std::vector<TStyleDeclaration> ParseDeclarations(const std::string& Text);

class TSvgStyleSheet {
 public:
  // An element's name without its SVG prefix ("" for elements of other namespaces).
  using TNameOf = std::function<std::string(const pugi::xml_node&)>;

  // Adds the rules of one sheet, after those added before.
  void Add(const std::string& Text);
  bool Empty() const { return FRules.empty(); }

  // The cascaded value of Property for Node (the five levels above), "" when nothing
  // declares it.
  std::string Value(const pugi::xml_node& Node, const char* Property, const TNameOf& LocalName) const;

 private:
  struct TCompound {
    std::string Type;  // "" for any element
    std::vector<std::string> Ids;
    std::vector<std::string> Classes;
  };
  struct TRule {
    std::vector<TCompound> Parts;  // left to right
    std::vector<bool> ChildOf;     // ChildOf[i]: Parts[i + 1] must be a child of Parts[i], not any descendant
    std::uint32_t Specificity = 0;  // ids << 20 | classes << 10 | types
    std::size_t Order = 0;
    std::vector<TStyleDeclaration> Declarations;
  };

  void AddRule(const std::string& Selector, const std::vector<TStyleDeclaration>& Declarations);
  bool Matches(const TRule& Rule, std::size_t Part, const pugi::xml_node& Node, const TNameOf& LocalName) const;
  bool MatchesCompound(const TCompound& Compound, const pugi::xml_node& Node, const TNameOf& LocalName) const;

  std::vector<TRule> FRules;
  // Rules by the key of their last compound: "#id", ".class", the type, or "*"; so an element
  // is tested only against rules that can match it.
  std::map<std::string, std::vector<std::size_t>> FByKey;
};

}  // namespace lumar::formats
