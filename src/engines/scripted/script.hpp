// What the scripted engines share: the record of their calls, the returns laid out for them, and what they lack.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pal/host/transaction.hpp"

namespace pal::scripted {

inline constexpr std::string_view kPjsip = "pjsip";
inline constexpr std::string_view kSipcsta = "sipcsta";
inline constexpr std::string_view kVelmorOstrel = "velmor_ostrel";
inline constexpr std::string_view kDnsResolver = "dns_resolver";
inline constexpr std::string_view kVexlor = "vexlor";
inline constexpr std::string_view kPal = "pal";

/// One call of a primitive that does something.
struct EngineCall {
  std::string id;
  std::string_view engine;
  std::string_view primitive;
  Element argument;     ///< A snapshot. For a `submit`, the whole request.
  bool invite = false;  ///< A CSTA request that opens the session.
  int returned = 0;
};

using Recorder = std::function<void(const EngineCall&)>;
using Names = std::set<std::string, std::less<>>;

/// The names, such as "pjsip.register", whose returns can be laid out.
bool isScriptable(std::string_view name);

/// The engines and optional primitives that can be left out.
std::vector<std::string> omissibleNames();

class Script {
 public:
  Script(Recorder recorder, Names omitted) : recorder_(std::move(recorder)), omitted_(std::move(omitted)) {}

  bool has(std::string_view engine) const { return !omitted_.contains(engine); }
  bool has(std::string_view engine, std::string_view primitive) const;

  /// What the next calls of a primitive return, in place of what was laid out before.
  void setReturns(std::string_view name, std::deque<int> codes);

  /// Records the call and gives its return: the next one laid out, else the call's own.
  int play(EngineCall call);
  int play(std::string_view engine, std::string_view primitive, const Transaction& transaction,
           const Element& argument = {}, int usual_return = 0);

 private:
  Recorder recorder_;
  Names omitted_;
  std::map<std::string, std::deque<int>, std::less<>> returns_;
};

}  // namespace pal::scripted
