// How a transaction ended.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "pal/host/text.hpp"

namespace pal {

/// None, a number or a text. 0, none and "SUCCESS" all mean success, and stay distinct.
class ResultCode {
 public:
  ResultCode() = default;
  ResultCode(int number) : number_(number) {}
  ResultCode(std::string text) : text_(std::move(text)) {}
  ResultCode(std::string_view text) : text_(text) {}
  ResultCode(const char* text) : text_(text) {}

  static ResultCode none() { return {}; }

  const std::optional<int>& number() const { return number_; }
  const Text& text() const { return text_; }
  bool isSuccess() const { return text_ ? *text_ == "SUCCESS" : number_.value_or(0) == 0; }

  bool operator==(const ResultCode&) const = default;

 private:
  std::optional<int> number_;
  Text text_;
};

// The result texts that more than one stack gives.
inline constexpr std::string_view kSuccess = "SUCCESS";
inline constexpr std::string_view kFailed = "FAILED";
inline constexpr std::string_view kTimeout = "TIMEOUT";
inline constexpr std::string_view kConnectionError = "ConnectionError";
inline constexpr std::string_view kMandatoryParameterMissing = "MANDATORY_PARAMETER_MISSING";
inline constexpr std::string_view kMandatoryFieldEmpty = "MANDATORY_FIELD_EMPTY";
inline constexpr std::string_view kNoSuchTransaction = "ENOENT: No such transaction";
inline constexpr std::string_view kMonitorCancelled = "EABORT: Monitor cancelled";

}  // namespace pal
