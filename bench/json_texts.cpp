/*
 * Builds the long JSON texts for the parsing benchmarks, and the table that names them with their
 * goals. The table holds functions instead of texts, so a line of many megabytes exists only once
 * somebody calls its `text`. Most builders repeat one item and wrap the result as the parameter of
 * a makeCall line; the address book can also be had alone, as a REST answer.
 */
#include "json_texts.hpp"

#include <array>

#include "pal/host/text.hpp"

namespace pal::bench {
namespace {

std::string repeated(std::string_view item, std::string_view separator, std::int64_t count) {
  std::string text;
  // Room for one separator more than is needed, so the text never has to grow while it is filled.
  // Three zeros with commas reserve 6 bytes and use 5: 0,0,0.
  text.reserve(static_cast<std::size_t>(count) * (item.size() + separator.size()));
  for (std::int64_t index = 0; index < count; ++index) text.append(index > 0 ? separator : "").append(item);
  return text;
}

// `value` must be JSON already, as it is inserted unchanged.
std::string callLine(std::string_view value) {
  return concat(R"({"call":"makeCall","id":"c1","parameters":{"k":)", value, "}}");
}

// Byte for byte as Python's json.dumps writes it, with its spaces.
std::string longNamedZeros() {
  return concat(R"({"call": "makeCall", "id": "c1", "parameters": {")", std::string(1000, 'k'), R"(": [)",
                repeated("0", ", ", 500'000), "]}}");
}

std::string zeros() { return callLine(concat("[", repeated("0", ",", 5'000'000), "]")); }
std::string emptyObjects() { return callLine(concat("[", repeated("{}", ",", 3'300'000), "]")); }
std::string addressBook() { return callLine(addressBookText(100'000)); }
std::string manyZeros() { return callLine(concat("[", repeated("0", ",", 30'000'000), "]")); }
std::string largeAddressBook() { return callLine(addressBookText(300'000)); }

// The names are also the second part of the benchmark names that HeapReport looks up, so the two
// must change together.
constexpr auto kHeapLines = std::to_array<HeapLine>({
    {"longNamedZeros", "an array of 500,000 zeros under a 1,000-character name", longNamedZeros, 3, false},
    {"zeros", "an array of 5,000,000 zeros", zeros, 3, false},
    {"emptyObjects", "an array of 3,300,000 empty objects", emptyObjects, 3, false},
    {"addressBook", "100,000 address-book entries of 12 short members", addressBook, 1.5, false},
    {"manyZeros", "an array of 30,000,000 zeros", manyZeros, 0, true},
    {"largeAddressBook", "300,000 address-book entries of 12 short members", largeAddressBook, 0, false},
});

}  // namespace

std::string addressBookText(std::int64_t entries) {
  std::string text = R"({"resultCode":"SUCCESS","result":[)";
  for (std::int64_t id = 0; id < entries; ++id) {
    // Extensions run from 200 to 899 and then repeat, and the site alternates between 3 and 4:
    // entry 701 has extension 201 and site 4.
    text += concat(id > 0 ? "," : "", R"({"id":)", id, R"(,"bookType":"ENTERPRISE","firstName":"First)", id,
                   R"(","lastName":"Last)", id, R"(","company":"Example Limited","department":"Sales","email":"person)",
                   id, R"(@pbx.example","businessPhone":"+4930555)", id, R"(","extension":")", 200 + id % 700,
                   R"(","siteId":)", 3 + id % 2, R"(,"sitePrefix":"81","modifiedOn":1700000000000})");
  }
  return text + "]}";
}

// The table is static, so the span and references to its lines stay valid throughout the run.
std::span<const HeapLine> heapLines() { return kHeapLines; }

}  // namespace pal::bench
