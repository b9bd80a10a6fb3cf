// The path of a REST request, built so that no value can change its shape.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// By the host's encoder when it has one.
std::string url_encode(const Association& assoc, std::string_view text);

/// Path("acdQueue").segment(id).fixed("agents").query("limit", limit) is "acdQueue/7/agents?limit=5".
class Path {
 public:
  /// The system's own text, which is not encoded and may span several segments.
  explicit Path(std::string_view start);
  Path& fixed(std::string_view text);

  /// An absent or empty value would name another resource, so a request with one is never sent.
  Path& segment(TextView value);

  /// Skipped when the value is absent.
  Path& query(std::string_view key, TextView value);
  /// The same for a secret whose key does not say that it is one.
  Path& secretQuery(std::string_view key, TextView value);
  Path& query(std::string_view key, Number auto value) { return query(key, concat(value)); }

  /// Several values with plain commas between them.
  Path& segmentList(std::span<const std::string> values);
  Path& queryList(std::string_view key, std::span<const std::string> values);

  bool complete() const { return complete_; }
  std::span<const std::string> secretKeys() const { return secret_keys_; }
  std::string encoded(const Association& assoc) const;

 private:
  struct Piece {
    std::string lead;   // As it stands.
    std::string value;  // To be encoded.
  };

  std::string queryLead(std::string_view key);
  void addList(std::string_view lead, std::span<const std::string> values);

  std::vector<Piece> pieces_;
  std::vector<std::string> secret_keys_;
  bool has_query_ = false;
  bool complete_ = true;
};

/// The text of the first of these parameters that has one. An empty id names nothing.
Text idParameter(const Element& parameters, std::initializer_list<std::string_view> names);

/// The segment that names the account's own user: its provisioning name.
Text rest_path_userid(const Association& assoc);

/// "user/" and that segment.
Path userPath(const Association& assoc);

}  // namespace pal::velmor_ostrel
