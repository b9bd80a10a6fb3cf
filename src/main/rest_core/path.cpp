#include "main/rest_core/path.hpp"

namespace pal::velmor_ostrel {
namespace {

bool isUnreserved(char c) { return isLetterOrDigit(c) || c == '_' || c == '-' || c == '.' || c == '~'; }

}  // namespace

std::string url_encode(const Association& assoc, std::string_view text) {
  const auto by_host = assoc.gateway().urlEncode(text);
  return by_host ? *by_host : percentEncode(text, isUnreserved);
}

Path::Path(std::string_view start) : pieces_{{.lead = std::string(start)}}, has_query_(contains(start, "?")) {}

Path& Path::fixed(std::string_view text) {
  pieces_.push_back({.lead = concat('/', text)});
  return *this;
}

Path& Path::segment(TextView value) {
  complete_ &= nonEmpty(value);
  pieces_.push_back({"/", concat(value)});
  return *this;
}

Path& Path::query(std::string_view key, TextView value) {
  if (value) pieces_.push_back({queryLead(key), std::string(*value)});
  return *this;
}

Path& Path::secretQuery(std::string_view key, TextView value) {
  if (value) secret_keys_.emplace_back(key);
  return query(key, value);
}

Path& Path::segmentList(std::span<const std::string> values) {
  complete_ &= values.size() > 1 || (!values.empty() && !values.front().empty());
  addList("/", values);
  return *this;
}

Path& Path::queryList(std::string_view key, std::span<const std::string> values) {
  if (!values.empty()) addList(queryLead(key), values);
  return *this;
}

std::string Path::encoded(const Association& assoc) const {
  std::string text;
  for (const auto& [lead, value] : pieces_) {
    text += lead;
    if (!value.empty()) text += url_encode(assoc, value);
  }
  return text;
}

std::string Path::queryLead(std::string_view key) {
  return concat(std::exchange(has_query_, true) ? '&' : '?', key, '=');
}

void Path::addList(std::string_view lead, std::span<const std::string> values) {
  for (const auto& value : values) pieces_.push_back({std::string(std::exchange(lead, ",")), value});
}

Text idParameter(const Element& parameters, std::initializer_list<std::string_view> names) {
  for (const auto name : names) {
    if (auto id = parameters.getChildText(name); nonEmpty(id)) return id;
  }
  return std::nullopt;
}

Text rest_path_userid(const Association& assoc) { return assoc.getChildText("identification", "provname"); }

Path userPath(const Association& assoc) { return Path("user").segment(rest_path_userid(assoc)); }

}  // namespace pal::velmor_ostrel
