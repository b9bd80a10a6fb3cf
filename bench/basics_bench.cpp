// The element tree and the number conversion, each beside a library that does the same.
#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include <pugixml.hpp>

#include "bench_account.hpp"
#include "main/dialling/canonical.hpp"

namespace pal::bench {
namespace {

// Both views come from string literals, so a null character follows each text. pugixmlTree relies
// on that when it passes `data()` to functions that take C strings; a view cut from a longer text
// would be read past its end.
struct Field {
  std::string_view name;
  std::string_view text;
};

constexpr auto kCallEventFields = std::to_array<Field>({
    {"id", "3"},
    {"acc_id", "1"},
    {"call_id", "8f2c41d0-77aa-4b1e-9c55-0d3e6a1b2c4f"},
    {"acc_uri", "sip:201@pbx.example"},
    {"remote_uri", "sip:+49301234567@pbx.example"},
    {"remote_display_name", "Bob Meyer"},
    {"local_uri", "sip:201@pbx.example"},
    {"role", "UAC"},
    {"state", "CONFIRMED"},
    {"last_status", "200"},
    {"last_status_text", "OK"},
    {"media_status", "ACTIVE"},
    {"transport", "TLS"},
    {"audio_protocol", "RTP/SAVP"},
    {"total_duration", "12.345"},
});
// The lookups run from remote_display_name to total_duration and pass over the first five of the
// 15 fields. The span's length is part of its type, so a table of fewer than ten fields does not
// compile.
constexpr auto kLookedUp = std::span(kCallEventFields).last<10>();

void elementTree(benchmark::State& state) {
  for ([[maybe_unused]] const auto iteration : state) {
    const auto event = newElement("CallStateEvent");
    for (const auto& [name, text] : kCallEventFields) event.appendText(name, text);
    for (const auto& field : kLookedUp) benchmark::DoNotOptimize(event.getChild(field.name).textView());
  }
}
BENCHMARK(elementTree);

void pugixmlTree(benchmark::State& state) {
  for ([[maybe_unused]] const auto iteration : state) {
    pugi::xml_document document;
    auto event = document.append_child("CallStateEvent");
    for (const auto& [name, text] : kCallEventFields) event.append_child(name.data()).text().set(text.data());
    for (const auto& field : kLookedUp) benchmark::DoNotOptimize(event.child_value(field.name.data()));
  }
}
BENCHMARK(pugixmlTree);

void canonicalNumber(benchmark::State& state) {
  const Account account;
  const auto& assoc = account.runtime.association();
  for ([[maybe_unused]] const auto iteration : state) benchmark::DoNotOptimize(to_canonical(assoc, "030/1234567"));
  // Checked after the loop, so that the comparison is not timed. The slash goes and the national
  // prefix 0 gives way to +49, so 030/1234567 becomes +49301234567, within a SIP address of the
  // account's domain.
  expect(state, to_canonical(assoc, "030/1234567") == "sip:+49301234567@pbx.example");
}
BENCHMARK(canonicalNumber);

void libphonenumberNumber(benchmark::State& state) {
  using i18n::phonenumbers::PhoneNumberUtil;
  const auto& util = *PhoneNumberUtil::GetInstance();
  for ([[maybe_unused]] const auto iteration : state) {
    i18n::phonenumbers::PhoneNumber number;
    std::string formatted;
    // The region DE supplies the country code that the text lacks. E164 then writes +49301234567,
    // without the SIP address that to_canonical puts around it.
    util.Parse("030/1234567", "DE", &number);
    util.Format(number, PhoneNumberUtil::E164, &formatted);
    benchmark::DoNotOptimize(formatted);
  }
}
BENCHMARK(libphonenumberNumber);

}  // namespace
}  // namespace pal::bench
