#include <nlohmann/json.hpp>
#include <vector>

#include "pal/runtime/json.hpp"

namespace pal {
namespace {

// Every item repeats its array's name, so a long one would let a small text fill the memory.
constexpr std::size_t kLongestItemName = 1024;

// Builds the tree from the parser's events, with no JSON document in between.
class TreeBuilder {
 public:
  // One block of this size also makes glibc merge the small ones that the last tree has left. Without that, each long
  // list is more scattered in memory than the one before, and soon takes twice as long.
  explicit TreeBuilder(std::string_view root_name) : key_(root_name) { open_.reserve(kDeepestJsonNesting); }

  bool null() { return add({}, JsonKind::Null); }
  bool boolean(bool value) { return add(booleanText(value), JsonKind::Boolean); }
  bool number_integer(std::int64_t value) { return add(std::to_string(value), JsonKind::Number); }
  bool number_unsigned(std::uint64_t value) { return add(std::to_string(value), JsonKind::Number); }
  bool number_float(double, const std::string& text) { return add(text, JsonKind::Number); }
  bool string(const std::string& text) { return add(text, JsonKind::String); }
  static bool binary(const nlohmann::json::binary_t&) { return false; }

  bool key(const std::string& name) {
    key_ = name;
    return true;
  }

  bool start_object(std::size_t) { return open(JsonKind::Object, {}); }
  bool start_array(std::size_t) { return open(JsonKind::Array, concat(nextName(), "_element")); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool parse_error(std::size_t position, const std::string&, const std::exception&) {
    return refuse(concat("invalid JSON at byte ", position));
  }

  ParsedJson finish() && { return std::move(parsed_); }

 private:
  struct Container {
    Element element;
    std::string item_name;  // Empty for an object.
  };

  const std::string& nextName() const {
    return open_.empty() || open_.back().item_name.empty() ? key_ : open_.back().item_name;
  }

  // The items of an array share their name, since each is made after the one before.
  Element insert(std::string_view text, JsonKind kind) {
    if (++values_ > kMostJsonValues) {
      refuse(concat("JSON document of more than ", kMostJsonValues, " values"));
      parsed_.oversized = true;
      return {};
    }
    if (open_.empty()) return parsed_.element = Element(nextName(), text, kind);
    return open_.back().element.appendElement(nextName(), text, kind);
  }

  bool add(std::string_view text, JsonKind kind) { return static_cast<bool>(insert(text, kind)); }

  bool open(JsonKind kind, std::string item_name) {
    if (open_.size() == kDeepestJsonNesting) return refuse(concat("JSON nested beyond ", open_.size(), " levels"));
    if (item_name.size() > kLongestItemName) return refuse("JSON array with an overlong name");
    auto element = insert({}, kind);
    if (!element) return false;
    open_.push_back({std::move(element), std::move(item_name)});
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  bool refuse(std::string reason) {
    parsed_ = {.element = {}, .error = std::move(reason)};
    return false;
  }

  std::string key_;
  std::size_t values_ = 0;
  std::vector<Container> open_;
  ParsedJson parsed_;
};

}  // namespace

ParsedJson parseJson(std::string_view text, std::string_view root_name) {
  TreeBuilder builder(root_name);
  nlohmann::json::sax_parse(text.data(), text.data() + text.size(), &builder);
  return std::move(builder).finish();
}

}  // namespace pal
